#pragma once
// Runs one test of the current test executable again inside a private
// session bus (dbus-run-session) with gnome-keyring-daemon unlocked by a
// known password, HOME and the XDG folders in a temporary folder. The test
// body checks inKeyringSession() to know which side it runs on.

#include <QString>

struct KeyringSessionResult {
    bool started = false;   // false: skip, with why
    int exitCode = -1;
    QString output;
};

inline constexpr int kKeyringSkipCode = 77;

bool inKeyringSession();
// testName: "Suite.Test" of this executable.
KeyringSessionResult runInKeyringSession(const QString &testName);
