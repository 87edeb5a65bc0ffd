#pragma once
// The rule editor's own keys in section [Editor] of settings.ini (read when
// the window is made, written when it goes), plus [Default] Language, read
// only. The rest of the shared file is left as it is.

#include <QString>

class TyaEditorSettings
{
public:
    // Reads every key with its default; a missing file gives the defaults.
    void Read();
    // Writes the [Editor] keys (one rewrite of the file).
    bool Write() const;

    static QString FileName(); // <program folder>/settings.ini

    int RuleListWidth = -1;   // 0 or less: the built-in size
    int ParamListWidth = -1;
    int HtmlAreaHeight = -1;
    int ParamInfoHeight = -1;
    bool RuleListShow = true;
    bool ParamListShow = true;
    bool HtmlAreaShow = true;
    bool BackupFile = true;
    QString LastUrl;
    int HtmlFontSize = 11;
    int EditorFontSize = 11;
    // The window's place and size (-1: the built-in ones).
    int Left = -1;
    int Top = -1;
    int Width = -1;
    int Height = -1;
    bool Maximized = false;

    QString Language; // [Default] Language
};
