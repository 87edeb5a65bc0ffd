#pragma once
// Writer of item lists: as for item pages, but every record of the page
// adds its own line to each file, in record order.

#include "core/output/TyaHtmlWriter.h"

class TyaHtmlListWriter : public TyaHtmlWriter
{
public:
    TyaHtmlListWriter(TyaWriterSource source, QString ruleFile, std::vector<const TyaStringList *> records);

protected:
    std::vector<const TyaStringList *> Records() const override;

private:
    std::vector<const TyaStringList *> FRecords;
};
