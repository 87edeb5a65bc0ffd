#pragma once
// Where the running program lives. Every file that belongs "beside the
// executable" (settings.ini, Rules, Languages, App.xml, plugins, ...) is
// found through yAppDir().

#include <QString>

// Folder of the running executable, with a trailing "/".
QString yAppDir();

// Full path of the running executable.
QString yAppExeFile();

// Points yAppDir() at another folder (tests, embedding). An empty path
// restores the executable's folder.
void ySetAppDir(const QString &dir);

// Adds a trailing "/" unless the text is empty or already ends with one.
QString yDirWithSlash(const QString &path);
