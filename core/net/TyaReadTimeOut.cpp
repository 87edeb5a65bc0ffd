/*
 * Restarts its clock whenever the byte totals change and gives a verdict only once armed. No
 * method clears FTimedOut, so an expiry stands.
 */
#include "core/net/TyaReadTimeOut.h"

void TyaReadTimeOut::Arm()
{
    FArmed = true;
    Activity();
}

bool TyaReadTimeOut::Expired(curl_off_t downloaded, curl_off_t uploaded)
{
    const auto now = std::chrono::steady_clock::now();
    if (downloaded != FDownloaded || uploaded != FUploaded) {
        FDownloaded = downloaded;
        FUploaded = uploaded;
        FLast = now;
    }
    // A time-out of 0 or less switches the check off.
    if (FArmed && FMs > 0 && now - FLast > std::chrono::milliseconds(FMs))
        FTimedOut = true;
    return FTimedOut;
}
