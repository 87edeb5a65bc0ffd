/*
 * Loads the editor's layout, fonts and window position from settings.ini into public fields and
 * writes them back. Read uses the present field values as defaults, so on a fresh object a missing
 * key gives the initial value from the class. Write must use the same key names as Read, or a
 * value would be saved and never found again.
 */
#include "Editor/TyaEditorSettings.h"

#include "shared/TyaIniFile.h"
#include "shared/yAppPaths.h"

namespace {

const QString kSection = QStringLiteral("Editor");

// Font sizes outside this range would make the editors unusable.
int fontSize(int value, int def)
{
    // A value out of range is replaced, not clamped: with def 11, 4 and 96 are kept, while 3 and
    // 97 both give 11.
    return value >= 4 && value <= 96 ? value : def;
}

} // namespace

QString TyaEditorSettings::FileName()
{
    return yConfigDir() + QStringLiteral("settings.ini");
}

void TyaEditorSettings::Read()
{
    const auto ini = TyaIniFile::open(FileName());
    RuleListWidth = ini->readInteger(kSection, u"RuleListWidth", RuleListWidth);
    ParamListWidth = ini->readInteger(kSection, u"ParamListWidth", ParamListWidth);
    HtmlAreaHeight = ini->readInteger(kSection, u"HtmlAreaHeight", HtmlAreaHeight);
    ParamInfoHeight = ini->readInteger(kSection, u"ParamInfoHeight", ParamInfoHeight);
    RuleListShow = ini->readBool(kSection, u"RuleListShow", RuleListShow);
    ParamListShow = ini->readBool(kSection, u"ParamListShow", ParamListShow);
    HtmlAreaShow = ini->readBool(kSection, u"HtmlAreaShow", HtmlAreaShow);
    BackupFile = ini->readBool(kSection, u"BackupFile", BackupFile);
    LastUrl = ini->readString(kSection, u"LastUrl", LastUrl);
    // The field serves twice as default: for a missing key and for a size out of range.
    HtmlFontSize = fontSize(ini->readInteger(kSection, u"HtmlFontSize", HtmlFontSize), HtmlFontSize);
    EditorFontSize = fontSize(ini->readInteger(kSection, u"EditorFontSize", EditorFontSize), EditorFontSize);
    Left = ini->readInteger(kSection, u"Left", Left);
    Top = ini->readInteger(kSection, u"Top", Top);
    Width = ini->readInteger(kSection, u"Width", Width);
    Height = ini->readInteger(kSection, u"Height", Height);
    Maximized = ini->readBool(kSection, u"Maximized", Maximized);
    // Comes from another section and has no entry in Write, so a change to this field is not
    // saved.
    Language = ini->readString(u"Default", u"Language", Language);
}

bool TyaEditorSettings::Write() const
{
    auto integer = [](const char *key, int value) {
        return TyaIniValue{kSection, QString::fromLatin1(key), QString::number(value)};
    };
    auto boolean = [](const char *key, bool value) {
        return TyaIniValue{kSection, QString::fromLatin1(key), value ? QStringLiteral("1") : QStringLiteral("0")};
    };
    // A new setting needs a line here and one in Read. Sizes go out unchecked; the range is
    // applied at the next Read.
    return yWriteIniValues(FileName(), {
        integer("RuleListWidth", RuleListWidth),
        integer("ParamListWidth", ParamListWidth),
        integer("HtmlAreaHeight", HtmlAreaHeight),
        integer("ParamInfoHeight", ParamInfoHeight),
        boolean("RuleListShow", RuleListShow),
        boolean("ParamListShow", ParamListShow),
        boolean("HtmlAreaShow", HtmlAreaShow),
        boolean("BackupFile", BackupFile),
        TyaIniValue{kSection, QStringLiteral("LastUrl"), LastUrl},
        integer("HtmlFontSize", HtmlFontSize),
        integer("EditorFontSize", EditorFontSize),
        integer("Left", Left),
        integer("Top", Top),
        integer("Width", Width),
        integer("Height", Height),
        boolean("Maximized", Maximized),
    });
}
