#pragma once
// The languages of the application information: an owned list of names,
// each carrying its TyaLanguageInfo; names compare ignoring case.

#include "shared/TyaLanguageInfo.h"

#include <QString>

#include <memory>
#include <vector>

class TyaLanguageList
{
public:
    // Adds an entry (duplicates are the caller's concern) and answers its
    // info, which stays valid until the entry is deleted or the list cleared.
    TyaLanguageInfo *Append(const QString &name);
    void Clear();
    void Delete(int index);                      // an invalid index does nothing
    int Count() const;
    int IndexOfName(const QString &name) const;  // -1 when none
    TyaLanguageInfo *Languages(const QString &name) const; // nullptr when none
    QString Name(int index) const;               // empty when out of range

private:
    struct Entry {
        QString name;
        std::unique_ptr<TyaLanguageInfo> info;
    };
    std::vector<Entry> FList;
};
