/*
 * Moves the program's settings between settings.ini and the fields of one shared object. A single
 * table pairs each key of [Default] with a field, and Read and Write both walk it, so a key cannot
 * be read under one name and written under another. The object holds only defaults until Read is
 * called, and changes stay in memory until Write. Change is a separate step that calls the
 * registered hook; neither Read nor Write calls it. SetAutoStart also alters the system start
 * entry at once, without waiting for Write.
 */
#include "shared/TyaSysSettings.h"

#include "shared/yTrimText.h"

#include "shared/TyaIniFile.h"
#include "shared/yAppPaths.h"
#include "shared/yAutoStart.h"
#include "shared/yLanguageText.h"

#include <variant>

namespace {
const QString kDefault = QStringLiteral("Default");
const QString kRecentFiles = QStringLiteral("RecentFiles");
} // namespace

// The keys of [Default] in the order they are written, each tied to its field.
struct TyaSysSettingsKeys {
    using Field = std::variant<bool TyaSysSettings::*, int TyaSysSettings::*,
                               qint64 TyaSysSettings::*, QString TyaSysSettings::*>;
    // The name points at a string literal, so it stays valid for the whole run. The field is a
    // member pointer, which lets one table serve both the object being read and the defaults.
    struct Key {
        const char16_t *name;
        Field field;
    };

    // A new setting needs a field with its default in the class and a row here; without the row it
    // is neither read nor written. Its type must be one of the four in Field. Rows are written in
    // this order.
    static const std::vector<Key> &all()
    {
        using S = TyaSysSettings;
        static const std::vector<Key> keys = {
            {u"ShowDownloads", &S::ShowDownloads},
            {u"ShowCategories", &S::ShowCategories},
            {u"ParseAndDownload", &S::ParseAndDownload},
            {u"DownloadAfterParse", &S::DownloadAfterParse},
            {u"ShowStartURLs", &S::ShowStartURLs},
            {u"ShowToolbar", &S::ShowToolbar},
            {u"LeftAreaWidth", &S::LeftAreaWidth},
            {u"RightTopAreaHeight", &S::RightTopAreaHeight},
            {u"MainLeft", &S::MainLeft},
            {u"MainTop", &S::MainTop},
            {u"MainWidth", &S::MainWidth},
            {u"MainHeight", &S::MainHeight},
            {u"LastFile", &S::LastFile},
            {u"RuleFile", &S::RuleFile},
            {u"OutputPath", &S::OutputPath},
            {u"ItemDisplayMode", &S::ItemDisplayMode},
            {u"Language", &S::Language},
            {u"SaveWindowState", &S::SaveWindowState},
            {u"FontSize", &S::FontSize},
            {u"DisplayMode", &S::DisplayMode},
            {u"FontName", &S::FontName},
            {u"AutoStart", &S::FAutoStart},
            {u"FixedOutputPath", &S::FixedOutputPath},
            {u"DisplayNo", &S::DisplayNo},
            {u"DisplayFileName", &S::DisplayFileName},
            {u"DisplaySaveTo", &S::DisplaySaveTo},
            {u"DisplayFileSize", &S::DisplayFileSize},
            {u"DisplayDownloadTime", &S::DisplayDownloadTime},
            {u"DisplayFileTime", &S::DisplayFileTime},
            {u"DisplayProgress", &S::DisplayProgress},
            {u"RepaintInterval", &S::RepaintInterval},
            {u"DisplayDownloadSpeed", &S::DisplayDownloadSpeed},
            {u"MaxState", &S::MaxState},
            {u"CheckUnique", &S::CheckUnique},
            {u"UseProxyList", &S::UseProxyList},
            {u"AutoSaveFile", &S::AutoSaveFile},
            {u"CheckUpdate", &S::CheckUpdate},
            {u"UserAgent", &S::UserAgent},
            {u"PerGetBytes", &S::PerGetBytes},
            {u"ResponseTimeOut", &S::ResponseTimeOut},
            {u"AutoRetryCount", &S::AutoRetryCount},
            {u"UTF8Encoding", &S::UTF8Encoding},
            {u"URLCaptureShortCut", &S::URLCaptureShortCut},
            {u"URLCaptureDelay", &S::URLCaptureDelay},
            {u"AddressBarName", &S::AddressBarName},
            {u"RestoreMainHotKeyStr", &S::RestoreMainHotKeyStr},
            // Download limits, after the keys of old.
            {u"SpeedLimit", &S::SpeedLimit},
            {u"ItemSpeedLimit", &S::ItemSpeedLimit},
            {u"PerHostConnections", &S::PerHostConnections},
            {u"AutoSaveInterval", &S::AutoSaveInterval},
        };
        return keys;
    }
};

TyaSysSettings::TyaSysSettings() = default;

// Asked for again on each read and write, so a folder set by ySetAppDir counts from then on.
QString TyaSysSettings::GetIniFileName()
{
    return yConfigDir() + QStringLiteral("settings.ini");
}

void TyaSysSettings::Read()
{
    const auto ini = TyaIniFile::open(GetIniFileName());
    if (!ini->exists())
        return;
    // Fallbacks come from a fresh object, not from the current fields. With FontSize at 12 in
    // memory and no FontSize key in the file, Read sets it back to 9.
    static const TyaSysSettings defaults;
    for (const auto &key : TyaSysSettingsKeys::all()) {
        const QString name = QString::fromUtf16(key.name);
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(this->*member)>;
                // The choice is made at compile time because each reader fits only its own field
                // type; with a plain if, all branches would have to compile for every type.
                if constexpr (std::is_same_v<T, bool>)
                    this->*member = ini->readBool(kDefault, name, defaults.*member);
                else if constexpr (std::is_same_v<T, int>)
                    this->*member = ini->readInteger(kDefault, name, defaults.*member);
                else if constexpr (std::is_same_v<T, qint64>)
                    this->*member = ini->readInt64(kDefault, name, defaults.*member);
                else
                    this->*member = ini->readString(kDefault, name, defaults.*member);
            },
            key.field);
    }
    // Entries are added behind those already in RecentFiles, and the limit of nine is not applied
    // here.
    if (ini->sectionExists(kRecentFiles))
        for (const QString &name : ini->keyNames(kRecentFiles))
            RecentFiles.append(ini->readString(kRecentFiles, name));
}

// Every key of the table is written, also when its field still has the default, so a saved file
// pins today's defaults.
bool TyaSysSettings::Write() const
{
    // One rewrite of the file for all keys; other programs' keys stay.
    QList<TyaIniValue> values;
    for (const auto &key : TyaSysSettingsKeys::all()) {
        const QString text = std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(this->*member)>;
                // All branches must give a QString, since std::visit needs one result type. Flags
                // become 1 or 0 and numbers plain decimal text, such as -1 for a MainLeft that was
                // never set.
                if constexpr (std::is_same_v<T, bool>)
                    return this->*member ? QStringLiteral("1") : QStringLiteral("0");
                else if constexpr (std::is_same_v<T, QString>)
                    return this->*member;
                else
                    return QString::number(this->*member);
            },
            key.field);
        values.append({kDefault, QString::fromUtf16(key.name), text});
    }
    // The newest project becomes File0. Entries past the ninth stay in memory but are not written.
    for (int i = 0; i < RecentFiles.size() && i < kMaxRecentFiles; ++i)
        values.append({kRecentFiles, QStringLiteral("File%1").arg(i), RecentFiles[i]});
    return yWriteIniValues(GetIniFileName(), values);
}

void TyaSysSettings::Change()
{
    // Having no listener is normal, and the call then does nothing.
    if (FOnChange)
        FOnChange(*this, FOnChangeContext);
}

// There is one listener: a second call replaces the first and a null hook detaches it. The context
// is handed back untouched and is not owned here, so it must live as long as the hook is set.
void TyaSysSettings::SetOnChange(TyaSettingsChangeHook hook, void *context)
{
    FOnChange = hook;
    FOnChangeContext = context;
}

void TyaSysSettings::AddRecentFile(const QString &fileName)
{
    // Trimmed before the comparison, so that stray spaces cannot make a second entry of the same
    // project.
    const QString name = yTrimText(fileName);
    for (qsizetype i = 0; i < RecentFiles.size(); ++i) {
        // The new spelling replaces the old one: with A.trw, b.trw and c.trw in the list, adding
        // "B.trw " gives B.trw, A.trw, c.trw.
        if (RecentFiles[i].compare(name, Qt::CaseInsensitive) == 0) {
            RecentFiles.removeAt(i);
            break;
        }
    }
    RecentFiles.prepend(name);
    // One name came in, so one removal brings a list that was within the limit back to nine.
    if (RecentFiles.size() > kMaxRecentFiles)
        RecentFiles.removeLast();
}

QString TyaSysSettings::GetAddressBarName() const
{
    if (!AddressBarName.isEmpty())
        return AddressBarName;
    // The text is looked up on each call and not stored in the field, so an empty AddressBarName
    // stays empty in the file.
    return yGetLanguageText(QStringLiteral("rsAddressName"), QStringLiteral("Address"));
}

bool TyaSysSettings::AutoStartEntryExists()
{
    return yAutoStartExists();
}

bool TyaSysSettings::SetAutoStart(bool value)
{
    // Compared with the real start entry, not with FAutoStart, because the entry can be changed
    // outside the program.
    if (value == yAutoStartExists())
        return true;
    FAutoStart = value;
    return yWriteAutoStart(value, yAppExeFile());
}

// Creation is guarded by the language, but the fields have no lock of their own. Callers must not
// delete the pointer.
TyaSysSettings *yGetSysSettings()
{
    static TyaSysSettings settings;
    return &settings;
}
