#pragma once
// The read time-out of a request: the longest pause without a byte moving
// once the request is under way (the connection's own time-out covers the
// time before). Fed from libcurl's pre-request and progress callbacks, in
// milliseconds.

#include <curl/curl.h>

#include <chrono>

class TyaReadTimeOut
{
public:
    TyaReadTimeOut() = default;
    explicit TyaReadTimeOut(int ms) : FMs(ms) {}

    // The request is about to be sent: the clock starts.
    void Arm();
    // Something arrived (a header line or body bytes).
    void Activity() { FLast = std::chrono::steady_clock::now(); }
    // From the progress callback: true (and TimedOut from then on) when
    // nothing moved for the time-out.
    bool Expired(curl_off_t downloaded, curl_off_t uploaded);
    bool TimedOut() const { return FTimedOut; }

private:
    int FMs = 0;
    bool FArmed = false;
    bool FTimedOut = false;
    curl_off_t FDownloaded = 0;
    curl_off_t FUploaded = 0;
    std::chrono::steady_clock::time_point FLast = std::chrono::steady_clock::now();
};
