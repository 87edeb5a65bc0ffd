#pragma once
// The page fetch of the editor's HTML area: the engine's fetch object with
// the editor's differences - no proxy, a redirect only records its target
// (the Referer host stays) - and a switch that aborts a request under way.

#include "core/net/TyaIdHttp.h"

#include <atomic>

class TyaEditorHttp : public TyaIdHttp
{
public:
    // cancel may be null; when it becomes true the request under way ends
    // with an error.
    TyaEditorHttp(const QString &url, const std::atomic<bool> *cancel);

protected:
    void CreateHttp(bool AWithRedirectHook) override;

private:
    const std::atomic<bool> *FCancel;
};
