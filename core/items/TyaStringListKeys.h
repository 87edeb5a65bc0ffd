#pragma once
// The texts of a list's items as keys (trimmed, case-folded), kept up to
// date by reading only the items added since the last look: a list that
// grows by a page's items at a time is checked for texts it holds without
// reading it whole each time. A list that shrank, or was emptied and filled
// again, is read afresh.

#include <QSet>
#include <QString>

class TyaStringList;

class TyaStringListKeys
{
public:
    static QString KeyOf(const QString &text);

    // Takes in the items added to list since the last call.
    void Sync(const TyaStringList &list);
    bool Contains(const QString &key) const { return FKeys.contains(key); }
    // Answers false when the key was there already.
    bool Insert(const QString &key);
    void Clear();

private:
    QSet<QString> FKeys;
    const TyaStringList *FList = nullptr;
    quint64 FReshapes = 0;
    int FCovered = 0;
};
