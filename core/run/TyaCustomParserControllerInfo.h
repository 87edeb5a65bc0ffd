#pragma once
// Options of one step controller that outlive a single parse.

class TyaCustomParserControllerInfo
{
public:
    virtual ~TyaCustomParserControllerInfo() = default;

    // Failed items count as done and are not queued again.
    bool IgnoreFailed = false;
};
