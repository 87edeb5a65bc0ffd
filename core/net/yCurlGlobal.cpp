#include "core/net/yCurlGlobal.h"

#include <curl/curl.h>

#include <mutex>

void yCurlGlobalInit()
{
    static std::once_flag once;
    // Never cleaned up: handles may still be freed by other threads' exit
    // handlers, and the process ends soon after anyway.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
