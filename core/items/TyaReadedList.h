#pragma once
// A sorted set of texts compared ignoring case: the pages a step (or a
// whole run) has read. Texts are kept as first added.

#include <QMap>
#include <QString>
#include <QStringList>

class TyaReadedList
{
public:
    // False when the text (ignoring case) is there already.
    bool Add(const QString &text);
    bool Contains(const QString &text) const;
    void Remove(const QString &text) { FTexts.remove(Key(text)); }
    int Count() const { return int(FTexts.size()); }
    void Clear() { FTexts.clear(); }
    // In sorted order.
    QStringList Strings() const;
    // Replaces the content (a project being read).
    void SetStrings(const QStringList &texts);

private:
    static QString Key(const QString &text) { return text.toCaseFolded(); }
    QMap<QString, QString> FTexts;  // folded -> as added
};
