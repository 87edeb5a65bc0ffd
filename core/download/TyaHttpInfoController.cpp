/*
 * Looks a content type up in two tables: FHttpFileInfo is asked only when FCommonHttpFileInfo has
 * no extension for it.
 */
#include "core/download/TyaHttpInfoController.h"

TyaHttpInfoController::TyaHttpInfoController() = default;

QString TyaHttpInfoController::GetFileExtByContentType(const QString &contentType) const
{
    const QString ext = FCommonHttpFileInfo.GetFileExtByContentType(contentType);
    return ext.isEmpty() ? FHttpFileInfo.GetFileExtByContentType(contentType) : ext;
}

TyaHttpInfoController *yGetHttpInfo()
{
    static TyaHttpInfoController info;
    return &info;
}
