#pragma once
// The language catalogue and the switch between languages. One per process
// (yGetLanguageMaster), used on the window thread; the texts themselves are
// read from any thread through yGetLanguageText.

#include "shared/TyaLanguageHelper.h"
#include "shared/TyaLanguages.h"

#include <QString>

#include <memory>

class TyaLanguageMaster
{
public:
    // A helper of a derived kind may be passed in; none gives the plain one.
    explicit TyaLanguageMaster(std::unique_ptr<TyaLanguageHelper> helper = nullptr);
    virtual ~TyaLanguageMaster();
    TyaLanguageMaster(const TyaLanguageMaster &) = delete;
    TyaLanguageMaster &operator=(const TyaLanguageMaster &) = delete;

    virtual QString GetLanguageFileExt() const;   // ".en"
    virtual QString GetLanguageDir() const;       // "Languages/" beside the executable
    // Loads the file named by GetLanguageFileName when it exists (its name
    // may differ in letter case); otherwise the texts in force stay. Answers
    // whether a file was loaded.
    virtual bool ReloadLanguage();

    // Sets the language name and reloads.
    bool Load(const QString &name);
    // The same with the name of catalogue entry index; an invalid index does nothing.
    bool Load(int index);

    // Normalises the language name first: empty becomes "English", a name
    // without extension gets ".en" appended (the name itself changes).
    QString GetLanguageFileName();

    int IndexOfName(const QString &name) const;     // ignoring case, -1 when none
    QString GetTitleByName(const QString &name) const;
    const TyaLanguageItem *GetItem(int index) const; // nullptr when none
    bool CheckIndex(int index) const;

    QString LanguageName() const { return FName; }
    int LanguageCount() const;
    const TyaLanguages &Languages() const;

    QString ResSectionName() const { return FHelper->ResSectionName(); }
    void SetResSectionName(const QString &name) { FHelper->SetResSectionName(name); }
    TyaLanguageHelper &Helper() { return *FHelper; }

private:
    // Built once, on first use (so a derived language folder is honoured).
    void EnsureCatalogue() const;

    std::unique_ptr<TyaLanguageHelper> FHelper;
    QString FName;
    mutable TyaLanguages FLanguages;
    mutable bool FCatalogueBuilt = false;
};

// The process-wide master, made on first use (thread-safe) and freed at exit.
TyaLanguageMaster *yGetLanguageMaster();
