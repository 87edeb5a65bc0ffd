#pragma once
// Writer of content steps: the content results go to "Contents.csv" (or the
// step's SaveFile); the links collected beside them are not written.

#include "core/output/TyaResultWriter.h"

class TyaContentWriter : public TyaResultWriter
{
public:
    using TyaResultWriter::TyaResultWriter;

protected:
    QString DefaultFileName() const override;
};
