#pragma once
// The process-wide URL information: the known URL schemes and the URL
// normalisation used before anything is downloaded. Reached through
// yGetUrlInfo(); its data is filled by the constructor and only read later.

#include <QString>
#include <QStringList>
#include <QStringView>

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
};

// Created on first use (safe when two threads get there at once), freed at exit.
TyaUrlInfo *yGetUrlInfo();
