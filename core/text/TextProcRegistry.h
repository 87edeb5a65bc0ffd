#pragma once
// Name -> procedure table of the built-in text procedures, sorted by name
// ignoring case. Built once on first use, never changed afterwards, so
// look-ups take no lock.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

using TyaTextProc = QString (*)(const QString &text, const QString &param);

class TextProcRegistry
{
public:
    static const TextProcRegistry &Instance();

    // The procedure called name (ignoring case), or nullptr.
    TyaTextProc Find(QStringView name) const;
    QStringList Names() const;

private:
    TextProcRegistry();

    struct Entry {
        QString name;
        TyaTextProc proc;
    };
    std::vector<Entry> FEntries;
};
