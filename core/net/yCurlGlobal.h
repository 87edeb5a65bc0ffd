#pragma once
// libcurl's process-wide initialisation, done once before the first handle.

// Safe to call from any thread, any number of times.
void yCurlGlobalInit();
