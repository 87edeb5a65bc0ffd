/*
 * Offers once to move stored passwords into the desktop keyring. The choice is read first, so a
 * stored answer or an absent keyring ends the call before any file is touched. Two helpers look
 * for passwords not yet replaced by references in the site list and the proxy text; the database
 * logins answer for themselves. The new choice is stored before the lists are saved again, so
 * those saves already run under it.
 */
#include "yAskSecretStore.h"

#include "core/download/TyaSiteManager.h"
#include "core/output/TyaDbLogins.h"
#include "core/net/TyaProxyItem.h"
#include "core/net/TyaProxyManager.h"
#include "gui/yLang.h"
#include "gui/yMessageBox.h"
#include "shared/TyaSecretStore.h"
#include "shared/yTextCodec.h"

namespace {

bool siteListHasPasswords(const TyaSiteManager &sites)
{
    // An entry whose password already has a reference does not count, so a list moved earlier
    // raises no question.
    for (int i = 0; i < sites.Count(); ++i)
        if (!sites.Item(i)->Password.isEmpty() && sites.Item(i)->PasswordReference.isEmpty())
            return true;
    return false;
}

bool proxyTextHasPasswords(const QString &text)
{
    for (const QString &line : ySplitLines(text)) {
        const QString password = TyaProxyItem::FromText(line).ProxyPassword();
        if (!password.isEmpty() && !TyaSecretStore::IsReference(password))
            return true;
    }
    return false;
}

} // namespace

bool yAskSecretStore(QWidget *parent, TyaSiteManager &sites)
{
    if (!yGetSecretStoreChoice().isEmpty() || !yGetSecretStore()->KeyringAvailable())
        return false;
    const QString proxyFile = TyaProxyManager::DefaultFile();
    TyaDecodedText proxyText;
    // The read result is tested first: an unreadable proxy file counts as having no passwords and
    // is not rewritten below, since that step depends on this flag too.
    const bool proxies = yReadTextFile(proxyFile, proxyText) && proxyTextHasPasswords(proxyText.text);
    const bool databases = TyaDbLogins::HasPasswordsInFile();
    if (!proxies && !databases && !siteListHasPasswords(sites)) {
        // Nothing to move: new passwords go to the keyring from now on.
        ySetSecretStoreChoice(QStringLiteral("keyring"));
        return false;
    }
    const bool move = yConfirm(parent, yLang("rsKeyringQuestion",
                                             "A desktop keyring is running. Move the passwords of the site logins, "
                                             "the proxy list, databases and projects out of their files into the keyring? The "
                                             "files then keep references only. (Asked once; the choice is kept as "
                                             "SecretStore in settings.ini.)"));
    ySetSecretStoreChoice(move ? QStringLiteral("keyring") : QStringLiteral("file"));
    if (move) {
        sites.SaveToFile(TyaSiteManager::DefaultFileName());
        if (proxies)
            TyaProxyManager::SaveTextToFile(proxyFile, proxyText.text);
        QString ignored;  // a file that cannot be written keeps its passwords, as before
        if (databases)
            TyaDbLogins::SaveAgain(&ignored);
    }
    return true;
}
