#pragma once
// Installs one downloaded package archive into "Rules" in two steps, both
// meant for a worker thread:
//  1. Prepare: unpack the archive securely into a private work folder
//     inside "Rules" and lay its entries out against "Rules": folders at the
//     archive's top are package folders; loose files at the top belong to the
//     package itself. Installed packages other than this one that the archive
//     would change are listed, for the user to confirm.
//  2. Install: put every file in place through the staged replacement (old
//     files are kept until all new ones are in, restored on any failure).
// Nothing in "Rules" changes before Install. The archive may unpack only
// what the rule-package limits of the settings allow; Cancel (from any
// thread) ends Prepare early and keeps Install from changing anything.

#include "companions/TyaSafeExtract.h"
#include "companions/TyaStagedReplace.h"

#include <atomic>
#include <QString>
#include <QStringList>

#include <memory>

namespace rulefetch {

class TyaPackageInstaller
{
public:
    TyaPackageInstaller(const QString &archiveFile, const QString &packageName);

    bool Prepare();
    // Folder names of installed packages other than this one the archive writes into.
    QStringList OtherPackages() const { return FOtherPackages; }
    bool Install();
    void Cancel() { FCancel = true; }
    bool Cancelled() const { return FCancel; }

    QString PackageName() const { return FPackageName; }
    QString Error() const { return FError; }

    // Work folders of a run that ended half-way are undone at start.
    static void RecoverLeftovers();
    static QString WorkPrefix() { return QStringLiteral(".rulefetch-"); }

private:
    bool Layout();

    QString FArchive;
    QString FPackageName;
    QString FError;
    QStringList FOtherPackages;
    TyaExtractLimits FLimits;
    std::atomic<bool> FCancel{false};
    std::unique_ptr<TyaStagedReplace> FReplace;
};

} // namespace rulefetch
