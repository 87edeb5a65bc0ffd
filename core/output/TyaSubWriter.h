#pragma once
// Writer of paging steps: the page URLs go to "Pages.csv" (or the step's
// SaveFile).

#include "core/output/TyaResultWriter.h"

class TyaSubWriter : public TyaResultWriter
{
public:
    using TyaResultWriter::TyaResultWriter;

protected:
    QString DefaultFileName() const override;
};
