#pragma once
// The site-login list ("SiteList.csv" beside the executable): one line per
// site with the fields URL, UseAuthentication, UserName, Password, Disabled.
// The file holds passwords, so it is written readable by its owner only;
// with the desktop keyring in use it holds references to them instead
// (read back as the passwords).

#include "core/download/TyaSiteItem.h"

#include <QStringList>

#include <memory>
#include <vector>

class TyaSiteManager
{
public:
    TyaSiteManager();
    ~TyaSiteManager();

    TyaSiteItem *AddItem();
    void DeleteItem(int index);
    void Clear() { FSiteItems.clear(); }
    int Count() const { return int(FSiteItems.size()); }
    TyaSiteItem *Item(int index) const { return FSiteItems[size_t(index)].get(); }

    // What an entry covers. An entry names a host (a leading "www." does not
    // count), optionally a scheme ("https://host": that scheme only) and a
    // port ("host:8080"); without a port it covers the default port of each
    // scheme it covers (http 80, https 443, ftp 21). An entry with a path
    // covers nothing.
    struct Scope {
        bool Valid = false;
        QString Scheme;  // empty: http, https and ftp
        QString Host;    // lower case, no "www."
        int Port = -1;   // -1: the scheme's default
    };
    static Scope ScopeOf(const QString &entryUrl);
    static bool Covers(const Scope &scope, const QString &url);
    // For the user: what the entry will match ("http://host:80, ...").
    static QString DescribeScope(const QString &entryUrl);

    // The first enabled entry that covers the URL (scheme, host and port);
    // -1 when none.
    int IndexOfURL(const QString &url) const;
    TyaSiteItem *FindItem(const QString &url) const;
    // A failure message with a note added when the server refused the login
    // (HTTP 401, FTP 530) and an enabled entry names the URL's host for
    // another port or scheme; the message as it is otherwise.
    QString WithLoginHint(const QString &url, const QString &message) const;

    void LoadFromStrings(const QStringList &lines, bool appendMode);
    void SaveToStrings(QStringList &lines) const;
    // A missing file gives an empty list.
    void LoadFromFile(const QString &fileName, bool appendMode = false);
    // Mode 0600 from the first byte; false when the file cannot be written.
    bool SaveToFile(const QString &fileName) const;

    static QString DefaultFileName();  // "SiteList.csv" beside the executable

private:
    std::vector<std::unique_ptr<TyaSiteItem>> FSiteItems;
};
