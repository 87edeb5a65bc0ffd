#pragma once
// Free TCP ports on the loopback interface for servers the tests start.

// A port nobody listens on right now (the kernel's choice); 0 on failure.
// Another process may take it before it is used, so callers retry.
int freeLoopbackPort();

// Waits until something accepts connections on 127.0.0.1:port, at most
// timeoutMs; answers whether it did.
bool waitForLoopbackPort(int port, int timeoutMs);
