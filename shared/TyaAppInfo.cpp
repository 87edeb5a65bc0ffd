/*
 * Holds the program's names, version and language, starting from built-in defaults that App.xml
 * then overrides. The constructor fills the defaults and calls Read, which takes the language from
 * one child element and the version data from the child named like the program. SetLanguage relies
 * on the language list, which is built from ".en" files when first needed and then kept. The
 * folder searched depends on FLanguage, so the language in force at that moment decides where the
 * list comes from.
 */
#include "shared/TyaAppInfo.h"

#include "shared/TyaIniFile.h"
#include "shared/yAppPaths.h"
#include "shared/yPathCase.h"
#include "shared/yVendorInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

namespace {

const QString kAppXml = QStringLiteral("App.xml");

QString attributeText(const pugi::xml_node &node, const char *name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

// The first direct child whose name equals the wanted one ignoring case.
pugi::xml_node childIgnoringCase(const pugi::xml_node &parent, const QString &wanted)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element
            && QString::fromUtf8(child.name()).compare(wanted, Qt::CaseInsensitive) == 0)
            return child;
    }
    return {};
}

} // namespace

TyaAppInfo::TyaAppInfo() : TyaAppInfo(QFileInfo(yAppExeFile()).completeBaseName()) {}

TyaAppInfo::TyaAppInfo(const QString &programName)
    : FName(programName),
      FDisplayName(QStringLiteral("Trawlex")),
      FDisplayVer(QStringLiteral("3.0")),
      FAppCode(QStringLiteral("trawlex")),
      FLanguage(QStringLiteral("English")),
      FLanguageEx(QStringLiteral("English")),
      FHomePage(kVendorHomePage),
      FSupportURL(kVendorSupportUrl),
      FMail(kVendorSupportMail),
      FForumUrl(kVendorForumUrl)
{
    // Derived classes get this class's Read here, as with any constructor.
    TyaAppInfo::Read();
}

TyaAppInfo::~TyaAppInfo() = default;

QString TyaAppInfo::LanguageDir() const
{
    if (FLanguage.isEmpty())
        return yDataDir();
    return yDataDir() + QStringLiteral("Languages/");
}

void TyaAppInfo::LoadLanguageList()
{
    // An existing list is emptied rather than replaced, so a reference from LanguageList() stays
    // valid across a reload, while TyaLanguageInfo pointers taken from it do not.
    if (!FLanguageList)
        FLanguageList.emplace();
    FLanguageList->Clear();
    const QDir dir(LanguageDir());
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Readable | QDir::Hidden,
                                                  QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : files) {
        if (info.fileName().size() <= 3 || !info.fileName().endsWith(QLatin1String(".en"), Qt::CaseInsensitive))
            continue;
        const auto ini = TyaIniFile::open(info.filePath());
        const QString name = ini->readString(u"Language", u"Name");
        // Files arrive sorted by name ignoring case, so when two of them name the same language
        // the first supplies the display name.
        if (name.isEmpty() || FLanguageList->IndexOfName(name) >= 0)
            continue;
        FLanguageList->Append(name)->DisplayName = ini->readString(u"Language", u"DisplayName");
    }
}

TyaLanguageList &TyaAppInfo::LanguageList()
{
    if (!FLanguageList)
        LoadLanguageList();
    return *FLanguageList;
}

void TyaAppInfo::SetLanguage(const QString &name)
{
    if (name == FLanguage)
        return;
    // Set before the list is asked for, because a list built on the next line takes its folder
    // from the new name. A name the list does not know leaves FLanguageEx unchanged.
    FLanguage = name;
    if (const TyaLanguageInfo *info = LanguageList().Languages(name))
        FLanguageEx = info->DisplayName;
}

bool TyaAppInfo::Read()
{
    const QString path = yResolvePathIgnoringCase(yDataDir() + kAppXml);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), size_t(bytes.size())))
        return false;
    const pugi::xml_node root = doc.document_element();
    if (!root)
        return false;

    if (const pugi::xml_node language = childIgnoringCase(root, QStringLiteral("Language"))) {
        SetLanguage(attributeText(language, "Name"));
        // Must follow SetLanguage, so that the display name in App.xml replaces the one from the
        // list; without the attribute it becomes empty.
        FLanguageEx = attributeText(language, "DisplayName");
    }
    if (const pugi::xml_node program = childIgnoringCase(root, FName)) {
        FDisplayName = attributeText(program, "DisplayName");
        qint64 version = 0;
        // The number is parsed in 64 bits and range-checked before it is narrowed: "250" gives
        // 250, while 3000000000 or a text that is no integer gives 100.
        FVersion = TyaIniFile::parseInteger(attributeText(program, "Version"), version)
                           && version >= INT32_MIN && version <= INT32_MAX
                       ? int(version)
                       : 100;
        FDisplayVer = attributeText(program, "VerStr");
        FSetVer = attributeText(program, "SetVer");
    }
    return true;
}

bool TyaAppInfo::NeedUpdate() const
{
    // FNewestVer stays 0 until a version is announced, so 300 against 0 needs no update, but 300
    // against 310 does.
    return FVersion > 0 && FNewestVer > 0 && FVersion < FNewestVer;
}

void TyaAppInfo::SetNewestVer(int version, const QString &text)
{
    FNewestVer = version;
    FNewstVerStr = text;
}

TyaAppInfo *yGetAppInfo()
{
    static TyaAppInfo info;
    return &info;
}
