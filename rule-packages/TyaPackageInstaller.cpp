#include "rule-packages/TyaPackageInstaller.h"

#include "companions/yArchiveLimits.h"
#include "companions/yCompanionText.h"
#include "rule-packages/yRulePackages.h"

#include "shared/yLanguageText.h"

#include <QDir>
#include <QFileInfo>

namespace rulefetch {

TyaPackageInstaller::TyaPackageInstaller(const QString &archiveFile, const QString &packageName)
    : FArchive(archiveFile)
    , FPackageName(packageName)
    , FLimits(yReadArchiveLimits(QStringLiteral("RulePackage"), kRulePackageLimits))
{
    FLimits.Cancel = &FCancel;
}

void TyaPackageInstaller::RecoverLeftovers()
{
    // Without a rules folder there is nothing to undo.
    if (QFileInfo(yRulesDir()).isDir())
        TyaStagedReplace::RecoverAll(yRulesDir(), WorkPrefix());
}

bool TyaPackageInstaller::Prepare()
{
    FError.clear();
    FOtherPackages.clear();
    if (!yValidPackageName(FPackageName)) {
        FError = yLanguageFormat(QStringLiteral("rsBadPackageName"),
                                 QStringLiteral("The package name \"%s\" cannot be used as a folder name."), {FPackageName});
        return false;
    }
    const QString rules = yRulesDir();
    if (!QDir().mkpath(rules)) {
        FError = yLanguageFormat(QStringLiteral("rsArchiveWriteFailed"), QStringLiteral("Unpacking failed: %s"), {rules});
        return false;
    }
    FReplace = std::make_unique<TyaStagedReplace>(rules, WorkPrefix());
    if (!FReplace->IsValid()) {
        FError = yLanguageFormat(QStringLiteral("rsArchiveWriteFailed"), QStringLiteral("Unpacking failed: %s"), {rules});
        return false;
    }
    const TyaExtractResult extracted = TyaSafeExtract::Extract(FArchive, FReplace->NewDir(), FLimits);
    if (!extracted.ok) {
        FError = extracted.error;
        return false;
    }
    return Layout();
}

bool TyaPackageInstaller::Layout()
{
    const QString stage = FReplace->NewDir();
    QDir top(stage);
    // Hidden and system entries are listed too; left out, they would stay at the top and miss the
    // sorting below.
    const QFileInfoList entries = top.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // The package's own folder: the installed one (any letter case), else its name.
    const QString ownFolder = QFileInfo(yPackageDir(FPackageName)).fileName();
    auto fail = [this](const QString &detail) {
        FError = yLanguageFormat(QStringLiteral("rsArchiveWriteFailed"), QStringLiteral("Unpacking failed: %s"), {detail});
        return false;
    };
    QStringList looseFiles;
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        // A link to a folder also counts as a loose entry, so it is moved as a link and not taken
        // for a package folder.
        if (!entry.isDir() || entry.isSymLink()) {
            looseFiles.append(name);
            continue;
        }
        // If the package is installed as "foo" and the archive holds "Foo", the folder is renamed
        // to "foo", so it matches the existing one.
        if (name.compare(FPackageName, Qt::CaseInsensitive) == 0) {
            if (name != ownFolder && !top.rename(name, ownFolder))
                return fail(name);
            continue;
        }
        const QString installed = QFileInfo(yPackageDir(name)).fileName();
        // Only folders already installed are listed; a new one needs no question and keeps its
        // name.
        if (QFileInfo(yRulesDir() + installed).isDir()) {
            FOtherPackages.append(installed);
            if (installed != name && !top.rename(name, installed))
                return fail(name);
        }
    }
    if (looseFiles.isEmpty())
        return true;
    // Loose files would land in "Rules" itself; they belong to this package.
    if (!top.exists(ownFolder) && !top.mkdir(ownFolder))
        return fail(ownFolder);
    // "readme.txt" becomes "foo/readme.txt". A loose file named like the folder itself cannot be
    // moved into it, and rename does not overwrite an existing file, so both cases fail.
    for (const QString &name : looseFiles)
        if (name == ownFolder || !top.rename(name, ownFolder + QLatin1Char('/') + name))
            return fail(name);
    return true;
}

bool TyaPackageInstaller::Install()
{
    if (FCancel) {
        FError = yGetLanguageText(QStringLiteral("rsArchiveStopped"), QStringLiteral("Unpacking was stopped."));
        return false;
    }
    if (!FReplace || !FReplace->IsValid()) {
        FError = yLanguageFormat(QStringLiteral("rsArchiveWriteFailed"), QStringLiteral("Unpacking failed: %s"), {FArchive});
        return false;
    }
    if (!FReplace->Apply()) {
        FError = FReplace->Error();
        return false;
    }
    return true;
}

} // namespace rulefetch
