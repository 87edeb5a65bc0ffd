#pragma once
// What a program knows about itself: display name, version, the vendor's
// addresses and the language named by "App.xml" beside the executable.
// One per process (yGetAppInfo), used on the window thread.

#include "shared/TyaLanguageList.h"

#include <QString>

#include <optional>

class TyaAppInfo
{
public:
    // The program's element name is the executable's file name without
    // extension ("trawlex" for the main program). Reads App.xml.
    TyaAppInfo();
    // The same for another element name (companion programs, tests).
    explicit TyaAppInfo(const QString &programName);
    virtual ~TyaAppInfo();
    TyaAppInfo(const TyaAppInfo &) = delete;
    TyaAppInfo &operator=(const TyaAppInfo &) = delete;

    // Rebuilds the list from the [Language] Name/DisplayName of every ".en"
    // file in LanguageDir (empty and repeated names skipped).
    virtual void LoadLanguageList();
    // Reads "App.xml" from the executable's folder. A missing or malformed
    // file leaves every value as it is and answers false.
    virtual bool Read();
    // "Languages/" beside the executable while a language is named,
    // otherwise the executable's folder.
    virtual QString LanguageDir() const;

    // A newer version is known and this one has a number.
    bool NeedUpdate() const;

    // Built on first use.
    TyaLanguageList &LanguageList();

    // The language rule: the same name (exactly) changes nothing; otherwise
    // the name is taken and, when the language list knows it, its display name.
    void SetLanguage(const QString &name);

    QString Name() const { return FName; }
    QString DisplayName() const { return FDisplayName; }
    int Version() const { return FVersion; }
    QString DisplayVer() const { return FDisplayVer; }
    QString SetVer() const { return FSetVer; }
    QString BuildVer() const { return FBuildVer; }
    QString AppCode() const { return FAppCode; }
    QString Language() const { return FLanguage; }
    QString LanguageEx() const { return FLanguageEx; }
    QString HomePage() const { return FHomePage; }
    QString SupportURL() const { return FSupportURL; }
    QString Mail() const { return FMail; }
    QString ForumUrl() const { return FForumUrl; }
    int NewestVer() const { return FNewestVer; }
    QString NewstVerStr() const { return FNewstVerStr; }

    // Set by the main program when the vendor announces a newer version.
    void SetNewestVer(int version, const QString &text);
    void SetBuildVer(const QString &text) { FBuildVer = text; }

private:
    QString FName;
    QString FDisplayName;
    int FVersion = 100;
    QString FDisplayVer;
    QString FSetVer;
    QString FBuildVer;
    QString FAppCode;
    QString FLanguage;
    QString FLanguageEx;
    std::optional<TyaLanguageList> FLanguageList;
    QString FHomePage;
    QString FSupportURL;
    QString FMail;
    QString FForumUrl;
    int FNewestVer = 0;
    QString FNewstVerStr;
};

// The process-wide object, made on first use (thread-safe) and freed at exit.
TyaAppInfo *yGetAppInfo();
