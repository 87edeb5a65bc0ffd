#pragma once
// Writer of list pages: list results go to the next step only, so nothing
// is written.

#include "core/output/TyaCustomWriter.h"

class TyaListWriter : public TyaCustomWriter
{
public:
    using TyaCustomWriter::TyaCustomWriter;
    bool Write() override;
};
