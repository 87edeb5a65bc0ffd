/*
 * Finds the installed language files and has the helper load the chosen one. Both Load overloads
 * end in ReloadLanguage, which completes the stored name to a path, resolves its letter case and
 * passes it on. The lookups by name or index all go through Languages(), which scans the folder on
 * the first call and reuses that result afterwards.
 */
#include "shared/TyaLanguageMaster.h"

#include "shared/yAppPaths.h"
#include "shared/yPathCase.h"

#include <QDir>
#include <QFileInfo>

// A null helper is replaced here, so FHelper can be dereferenced without a check everywhere else.
TyaLanguageMaster::TyaLanguageMaster(std::unique_ptr<TyaLanguageHelper> helper)
    : FHelper(helper ? std::move(helper) : std::make_unique<TyaLanguageHelper>())
{
}

TyaLanguageMaster::~TyaLanguageMaster() = default;

QString TyaLanguageMaster::GetLanguageFileExt() const
{
    return QStringLiteral(".en");
}

QString TyaLanguageMaster::GetLanguageDir() const
{
    return yDataDir() + QStringLiteral("Languages/");
}

QString TyaLanguageMaster::GetLanguageFileName()
{
    if (FName.trimmed().isEmpty())
        FName = QStringLiteral("English");
    // "German" becomes "German.en", while a name that already has a suffix or ends in a dot is
    // kept.
    if (QFileInfo(FName).suffix().isEmpty() && !FName.endsWith(QLatin1Char('.')))
        FName += GetLanguageFileExt();
    return GetLanguageDir() + FName;
}

bool TyaLanguageMaster::ReloadLanguage()
{
    // When no such file exists, FName still keeps the requested name although the old texts stay
    // in force.
    const QString file = yResolvePathIgnoringCase(GetLanguageFileName());
    if (!QFileInfo(file).isFile())
        return false;
    return FHelper->LoadFromFile(file);
}

bool TyaLanguageMaster::Load(const QString &name)
{
    FName = name;
    return ReloadLanguage();
}

bool TyaLanguageMaster::Load(int index)
{
    const TyaLanguageItem *item = GetItem(index);
    return item ? Load(item->FName) : false;
}

void TyaLanguageMaster::EnsureCatalogue() const
{
    if (FCatalogueBuilt)
        return;
    // Nothing resets this flag, so language files added after the first lookup do not appear in
    // this object's catalogue.
    FCatalogueBuilt = true;
    FLanguages.Clear();
    const QString ext = GetLanguageFileExt();
    const QDir dir(GetLanguageDir());
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Readable | QDir::Hidden,
                                                  QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : files) {
        const QString fileName = info.fileName();
        if (fileName.size() <= ext.size() || !fileName.endsWith(ext, Qt::CaseInsensitive))
            continue;
        TyaLanguageItem item;
        item.FFileName = info.filePath();
        // Cut by length, since the extension was matched ignoring case: "German.EN" also gives
        // "German".
        item.FName = fileName.left(fileName.size() - ext.size());
        item.FTitle = FHelper->GetTitleByFileName(item.FFileName);
        FLanguages.Add(item);
    }
}

const TyaLanguages &TyaLanguageMaster::Languages() const
{
    EnsureCatalogue();
    return FLanguages;
}

int TyaLanguageMaster::LanguageCount() const
{
    return Languages().Count();
}

int TyaLanguageMaster::IndexOfName(const QString &name) const
{
    return Languages().IndexOfName(name);
}

QString TyaLanguageMaster::GetTitleByName(const QString &name) const
{
    // An unknown name gives index -1, for which GetItem answers nullptr, so the title comes back
    // empty.
    const TyaLanguageItem *item = GetItem(IndexOfName(name));
    return item ? item->FTitle : QString();
}

const TyaLanguageItem *TyaLanguageMaster::GetItem(int index) const
{
    return Languages().Item(index);
}

bool TyaLanguageMaster::CheckIndex(int index) const
{
    return GetItem(index) != nullptr;
}

TyaLanguageMaster *yGetLanguageMaster()
{
    static TyaLanguageMaster master;
    return &master;
}
