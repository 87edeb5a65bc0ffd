/*
 * Finds built-in text procedures by name. The constructor fills the table and sorts it, and Find
 * runs a binary search over it, so both must compare names in the same case-insensitive way.
 * Callers share one const table through Instance.
 */
#include "core/text/TextProcRegistry.h"

#include "core/text/yTextProc.h"

#include <algorithm>

TextProcRegistry::TextProcRegistry()
    : FEntries{{QStringLiteral("GetTbDescText"), &GetTbDescText},
               {QStringLiteral("GetMxPageText"), &GetMxPageText},
               {QStringLiteral("GetDmImageText"), &GetDmImageText},
               {QStringLiteral("GetMail"), &GetMail},
               {QStringLiteral("GetMailEx"), &GetMailEx},
               {QStringLiteral("CheckMail"), &CheckMail},
               {QStringLiteral("CheckUrl"), &CheckUrl},
               {QStringLiteral("GetRefUrl"), &GetRefUrl},
               {QStringLiteral("GetListText"), &GetListText},
               {QStringLiteral("DecodeEntities"), &DecodeEntitiesText}}
{
    // The list above may stand in any order: CheckMail, written sixth, ends up first.
    std::sort(FEntries.begin(), FEntries.end(), [](const Entry &a, const Entry &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
}

const TextProcRegistry &TextProcRegistry::Instance()
{
    // Built once, also when two parser threads ask first at the same time.
    static const TextProcRegistry registry;
    return registry;
}

TyaTextProc TextProcRegistry::Find(QStringView name) const
{
    const auto it = std::lower_bound(FEntries.begin(), FEntries.end(), name, [](const Entry &entry, QStringView key) {
        return QStringView(entry.name).compare(key, Qt::CaseInsensitive) < 0;
    });
    // lower_bound gives the first name not less than the key, which can be another name: "GetMai"
    // lands on GetMail and must yield nullptr.
    if (it == FEntries.end() || QStringView(it->name).compare(name, Qt::CaseInsensitive) != 0)
        return nullptr;
    return it->proc;
}

QStringList TextProcRegistry::Names() const
{
    QStringList names;
    names.reserve(qsizetype(FEntries.size()));
    // Names come out in sorted order, spelled as registered.
    for (const Entry &entry : FEntries)
        names.append(entry.name);
    return names;
}
