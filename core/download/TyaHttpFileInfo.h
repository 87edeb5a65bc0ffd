#pragma once
// The full extension/content-type table (342 rows over 320 extensions).
#include "core/download/TyaCustomHttpFileInfo.h"

class TyaHttpFileInfo : public TyaCustomHttpFileInfo
{
public:
    TyaHttpFileInfo() { Create(); }

protected:
    void InitFileInfo() override;
};
