#pragma once
// Reads language files: the texts of their [Res] section into the language
// text table, and their title for the options dialog.

#include <QString>
#include <QStringList>

class TyaLanguageHelper
{
public:
    TyaLanguageHelper() = default;
    virtual ~TyaLanguageHelper() = default;

    // Replaces the language text table by the file's text section. A file
    // that cannot be read leaves the table as it was and answers false.
    virtual bool LoadFromFile(const QString &fileName);
    // The trimmed [Language] Title of the file, or the file name without
    // extension when that is empty.
    virtual QString GetTitleByFileName(const QString &fileName);

    QString ResSectionName() const { return FResSectionName; }
    void SetResSectionName(const QString &name) { FResSectionName = name; }

    // The lines of a language file that belong to the text section.
    // Lines are trimmed; ";;" starts a comment; any "[...]" line ends the
    // section and a line equal to "[<section>]" (ignoring case) starts or
    // resumes it; empty lines inside it are kept.
    static QStringList CollectSectionLines(const QStringList &fileLines, const QString &section);

protected:
    QString FResSectionName = QStringLiteral("Res");
};
