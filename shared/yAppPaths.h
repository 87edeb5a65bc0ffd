#pragma once
// Where the running program finds and keeps its files: the one place that
// builds a path from the executable's folder. Two layouts, decided once at
// start:
// - portable: a marker file "trawlex.portable" in the executable's writable
//   folder; every kind of folder below is that folder, as a copied folder or
//   the build tree expect;
// - installed: read-only data under the prefix the programs were built for
//   (share/trawlex, lib/trawlex, libexec/trawlex), and everything written in
//   the user's XDG folders ($XDG_CONFIG_HOME/trawlex, $XDG_DATA_HOME/trawlex,
//   the XDG download folder).
// ySetAppDir (tests, --app-dir) points the writable kinds at one folder; in
// the portable layout the read-only kinds follow it too.
// Every folder is answered with a trailing "/". Any thread.

#include <QString>
#include <QStringList>

enum class TyaAppLayout { yalPortable, yalInstalled };

// Name of the marker file that makes the executable's folder portable.
inline constexpr char kPortableMarker[] = "trawlex.portable";

TyaAppLayout yAppLayout();
bool yIsInstalledLayout();

// Portable: the executable's folder or the one set by ySetAppDir. Installed:
// the config folder, so that a file not yet given its kind below still lands
// somewhere writable. Code that needs a kind of folder uses the functions below.
QString yAppDir();

// Full path of the running executable.
QString yAppExeFile();

// Points the writable folders (and, portable, every folder) at another
// folder (tests, --app-dir). An empty path restores the layout's own.
void ySetAppDir(const QString &dir);

// settings.ini, SiteList.csv, ProxyList.txt and the proxy tester's lists.
QString yConfigDir();
// What the programs write besides settings: logs.txt, default.trw, the
// user's rule packages.
QString yUserDataDir();
// Read-only data that ships: Languages, App.xml, Docs, the installed Rules.
QString yDataDir();
// Base of a relative output folder (the OutputPath setting, default "Output").
QString yOutputBaseDir();
// Rule packages the user adds (rule-package downloader, rule editor).
QString yUserRulesDir();
// Every folder of rule packages, the user's first (a package there wins over
// an installed one of the same name). One folder when portable.
QStringList yRulesDirs();
// A path relative to the program's files ("Rules/Demo/Rules.ini"): the
// user's copy when it exists, else the installed one, else the user's path;
// letter case is matched as yResolvePathIgnoringCase does.
QString yFindAppFile(const QString &relative);
// Plug-ins ("plugins/").
QString yPluginDir();
// A companion program (ruleforge, rulefetch, upmend, proxsift) by name.
QString yProgramFile(const QString &name);
// A private shared library (libparsprobe.so) by file name.
QString yLibraryFile(const QString &name);

// Adds a trailing "/" unless the text is empty or already ends with one.
QString yDirWithSlash(const QString &path);

// Tests only: forces a layout and, when installRoot is given, puts the
// installed folders below it (bin/, share/, lib/, libexec/) instead of the
// prefix; yResetAppLayoutForTest goes back to what was decided at start.
void ySetAppLayoutForTest(TyaAppLayout layout, const QString &installRoot = QString());
void yResetAppLayoutForTest();
