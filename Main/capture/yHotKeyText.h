#pragma once
// Hot-key texts such as "Ctrl+Shift+F9": built from their parts, taken
// apart, and the keys offered for them.

#include <QString>
#include <QStringList>

struct TyaHotKeyParts {
    bool Ctrl = false;
    bool Shift = false;
    bool Alt = false;
    bool Win = false;
    QString Key;
};

// The set parts in the order Ctrl, Shift, Alt, Win, then the key, joined
// with "+"; a key that is empty after trimming is left out.
QString GetHotKeyStr(bool ctrl, bool shift, bool alt, bool win, const QString &key);
// Split at "+" (blanks before a part skipped): "Ctrl", "Shift", "Alt", "Win"
// (any case) set their flag, any other part is the key (the last one wins).
TyaHotKeyParts SeparateKeyStr(const QString &text);
// A-Z, 0-9, F1-F12, as the keyboard names them.
void GetValidKeys(QStringList &list);
// The shortcut texts offered for URL Capture.
QStringList yShortCutTexts();
