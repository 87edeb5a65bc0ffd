#pragma once
// The start-up adjustment of the system's TCP parameters.

// Linux needs no change for the many short connections the engine makes
// (and an ordinary user could not make one): the call only says so in the
// developer trace, unless DisableTcpipParams switches it off. Never throws.
void UpdateTCPParams();
