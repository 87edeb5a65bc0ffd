#pragma once
// Which extension goes with a content type: the preferred table first, then
// the full one. Both tables are built when the object is made, so lookups
// from transfer threads need no lock.

#include "core/download/TyaCommonHttpFileInfo.h"
#include "core/download/TyaHttpFileInfo.h"

class TyaHttpInfoController
{
public:
    TyaHttpInfoController();
    QString GetFileExtByContentType(const QString &contentType) const;

    const TyaHttpFileInfo &HttpFileInfo() const { return FHttpFileInfo; }
    const TyaCommonHttpFileInfo &CommonHttpFileInfo() const { return FCommonHttpFileInfo; }

private:
    TyaHttpFileInfo FHttpFileInfo;
    TyaCommonHttpFileInfo FCommonHttpFileInfo;
};

// Created on first use (thread-safe), freed at exit.
TyaHttpInfoController *yGetHttpInfo();
