#pragma once
// Text procedures exported by plug-in libraries ("plugins/<Name>.so" beside
// the executable). A value procedure takes and returns a NUL-terminated
// UTF-16 text owned by the plug-in; a check procedure returns a one-byte
// Boolean. The result is copied at once.
//
// Rule files come from the network, so what they name is checked before
// anything is loaded: the plug-in name must be a plain name (letters,
// digits, "_", "-") and the procedure a plain identifier defined by that
// library itself (never one of the libraries it links against). Libraries
// stay loaded once found; a library whose file is gone is not called.

#include <QString>
#include <QStringView>

bool yIsPlainPluginName(QStringView name);

// Answers whether the library and its export were found and called.
bool yCallPluginTextProc(const QString &plugin, const QString &proc, const QString &text, QString &result);
bool yCallPluginCheckProc(const QString &plugin, const QString &proc, const QString &text, bool &result);

// Path of the plug-in library file for a (plain) name: "plugins" beside the
// running executable, whatever folder the program's files are read from.
QString yPluginFile(const QString &plugin);
// A plain name whose library file is not there.
bool yPluginFileMissing(const QString &plugin);
