#pragma once
// The parts of an upgrade that run downloaded code's files into place; each
// step is meant for a worker thread and touches no window.
//  - a private work folder inside the installation folder (same file
//    system, so the final renames are atomic) receives the download;
//  - Verify accepts the archive only when the SHA-256 published beside the
//    update address matches it, or, when none is published, when it came
//    over HTTPS (certificate checked) without leaving HTTPS;
//  - Unpack extracts it securely into the work folder, within the upgrade
//    limits of the settings (size, ratio, entries); Cancel ends it early;
//  - Install replaces the installation's files through staging and renames,
//    keeps the old ones until every new one is in place and checked, and
//    restores them on any failure.

#include "companions/TyaStagedReplace.h"

#include <QString>

#include <atomic>
#include <memory>

namespace upmend {

class TyaUpgradeInstaller
{
public:
    explicit TyaUpgradeInstaller(const QString &installDir);

    bool IsValid() const { return FReplace->IsValid(); }
    // Where the download goes (created on construction).
    QString DownloadDir() const;
    TyaStagedReplace &Replace() { return *FReplace; }

    // transportSecure: the archive came over HTTPS only.
    bool Verify(const QString &archive, const QString &updateUrl, bool transportSecure);
    bool Unpack(const QString &archive);
    bool Install();
    void Cancel() { FCancel = true; }

    QString Error() const { return FError; }
    // A line for the log about how the archive was checked.
    QString Verified() const { return FVerified; }

    static QString WorkPrefix() { return QStringLiteral(".upmend-"); }
    // Undoes replacements a process left half-way in the installation folder.
    static int RecoverLeftovers(const QString &installDir);

private:
    std::unique_ptr<TyaStagedReplace> FReplace;
    QString FError;
    QString FVerified;
    std::atomic<bool> FCancel{false};
};

} // namespace upmend
