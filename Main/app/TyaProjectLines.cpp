/*
 * Wraps a list in a getter and a setter that keep only its pointer, so the list must outlive them;
 * null gives an unassigned pair.
 */
#include "Main/app/TyaProjectLines.h"

#include "core/items/TyaReadedList.h"

TyaProjectLines TyaProjectLines::Of(QStringList *list)
{
    if (!list)
        return {};
    return {[list] { return *list; }, [list](const QStringList &lines) { *list = lines; }};
}

TyaProjectLines TyaProjectLines::Of(TyaReadedList *list)
{
    if (!list)
        return {};
    return {[list] { return list->Strings(); }, [list](const QStringList &lines) { list->SetStrings(lines); }};
}
