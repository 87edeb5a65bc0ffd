#pragma once
// The process-wide URL information: the known URL schemes and the URL
// normalisation used before anything is downloaded. Reached through
// yGetUrlInfo(); its data is filled by the constructor and only read later.

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QMutex>

#include <memory>
#include <vector>

#include "core/download/TyaFileTypes.h"

class TyaUrlInfo
{
public:
    TyaUrlInfo();
    virtual ~TyaUrlInfo();
    TyaUrlInfo(const TyaUrlInfo &) = delete;
    TyaUrlInfo &operator=(const TyaUrlInfo &) = delete;

    // Trims url, encodes its spaces and makes it absolute (host may be empty).
    void CheckUrl(QString &url, const QString &host) const;

    static QString GetComineUrl(const QString &host, const QString &url);
    static bool IsHttpUrl(const QString &url);
    static bool IsFirstPage(const QString &url);

    // True when scheme is one of FUrlSchemes, ignoring case.
    bool IsKnownScheme(QStringView scheme) const;
    const QStringList &UrlSchemes() const { return FUrlSchemes; }

protected:
    QStringList FUrlSchemes;

public:
    // The ten file-type categories of the download engine, in the order
    // Mail, Url, Image, Audio, Video, HTML, Archive, Docs, Executables, Graphic.
    int Count() const { return int(FList.size()); }
    TyaFileTypes *Items(int index) const;
    TyaFileTypes *FindFileTypes(const QString &name) const;  // by Name, ignoring case
    bool IsKnownFileExt(const QString &ext) const;
    // A URL with a path that names a known kind of file other than a page.
    bool IsFinalPage(const QString &url) const;
    // Creates the folder of fileName and its parents under the lock; false
    // for a bare file name or when the folder cannot be made.
    bool CheckForceFileDir(const QString &fileName);
    void Lock() { FLock.lock(); }
    void UnLock() { FLock.unlock(); }

protected:
    static std::vector<std::unique_ptr<TyaFileTypes>> CreateFileTypes();
    std::vector<std::unique_ptr<TyaFileTypes>> FList = CreateFileTypes();
    QMutex FLock;
};

// Created on first use (safe when two threads get there at once), freed at exit.
TyaUrlInfo *yGetUrlInfo();
