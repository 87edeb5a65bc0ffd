#pragma once
// Writer of URL pages: appends the results to "Urls.csv" (or the step's
// SaveFile) in the output folder.

#include "core/output/TyaResultWriter.h"

class TyaUrlWriter : public TyaResultWriter
{
public:
    using TyaResultWriter::TyaResultWriter;

protected:
    QString DefaultFileName() const override;
};
