#pragma once
// The installed rule packages: "Rules" beside the executable, one folder per
// package holding its "Rules.ini".

#include <QString>

namespace rulefetch {

class TyaRuleItem;

// "Rules/" beside the executable (an existing folder of another letter case
// is found too).
QString yRulesDir();
// The package's folder below yRulesDir() as it exists, or as named when it
// does not.
QString yPackageDir(const QString &name);
// [Options] Ver of the package's Rules.ini; 1 when missing or no number.
int yInstalledVersion(const QString &name);
// The package can be installed or updated: no Rules.ini yet, or an offered
// version above 0 and above the installed one.
bool yPackageUpdated(const TyaRuleItem &item);
// A name that can serve as one folder name below "Rules".
bool yValidPackageName(const QString &name);
// The part of a URL after its last "/" or ":".
QString yUrlFileName(const QString &url);

} // namespace rulefetch
