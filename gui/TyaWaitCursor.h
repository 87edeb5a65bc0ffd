#pragma once
// The hourglass while a long operation runs on the window thread; restored
// when the object goes.

class TyaWaitCursor
{
public:
    TyaWaitCursor();
    ~TyaWaitCursor();
    TyaWaitCursor(const TyaWaitCursor &) = delete;
    TyaWaitCursor &operator=(const TyaWaitCursor &) = delete;
};
