#pragma once
// The site-login list ("SiteList.csv" beside the executable): one line per
// site with the fields URL, UseAuthentication, UserName, Password, Disabled.
// The file holds passwords, so it is written readable by its owner only.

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

    // The first enabled entry whose site key equals the URL's domain
    // (no scheme, no "www."), ignoring case; -1 when none.
    int IndexOfURL(const QString &url) const;
    TyaSiteItem *FindItem(const QString &url) const;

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
