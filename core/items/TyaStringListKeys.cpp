#include "core/items/TyaStringListKeys.h"

#include "core/items/TyaStringList.h"
#include "core/text/yTrimText.h"

QString TyaStringListKeys::KeyOf(const QString &text)
{
    // A text that is its own key shares its characters with it: a big list
    // of links is kept once, not twice.
    const QStringView trimmed = yTrimView(text);
    return trimmed.size() == text.size() ? text.toCaseFolded() : trimmed.toString().toCaseFolded();
}

void TyaStringListKeys::Sync(const TyaStringList &list)
{
    // Another list, a reshape or a smaller count makes the covered positions meaningless, so
    // everything is read again.
    const int count = list.Count();
    // The items already read must still stand where they stood.
    if (&list != FList || list.Reshapes() != FReshapes || count < FCovered) {
        FKeys.clear();
        FCovered = 0;
        FList = &list;
        FReshapes = list.Reshapes();
    }
    for (int i = FCovered; i < count; ++i)
        FKeys.insert(KeyOf(list.Items(i)->Text));
    FCovered = count;
}

bool TyaStringListKeys::Insert(const QString &key)
{
    const qsizetype before = FKeys.size();
    FKeys.insert(key);
    return FKeys.size() != before;
}

void TyaStringListKeys::Clear()
{
    FKeys.clear();
    FCovered = 0;
    // No list has a null address, so the next Sync starts afresh.
    FList = nullptr;
}
