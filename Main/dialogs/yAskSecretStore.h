#pragma once
// The window's one-time question about the desktop keyring, at its first
// show (UI thread). When a keyring answers and no choice is stored yet:
// with passwords in the site list, proxy list or database login files, the
// user is asked whether to move them into the keyring (yes: the files are
// rewritten with references now, projects at their next save); with none, the keyring is
// chosen without asking. The answer goes to "[Default] SecretStore".

class QWidget;
class TyaSiteManager;

// Answers whether it asked.
bool yAskSecretStore(QWidget *parent, TyaSiteManager &sites);
