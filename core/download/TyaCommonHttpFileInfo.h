#pragma once
// The preferred extension for the content types servers send most often;
// asked before the full table.
#include "core/download/TyaCustomHttpFileInfo.h"

class TyaCommonHttpFileInfo : public TyaCustomHttpFileInfo
{
public:
    TyaCommonHttpFileInfo() { Create(); }

protected:
    void InitFileInfo() override;
};
