#pragma once
// A rule as the editor holds it, written for a run over a page: one file
// in a private temporary folder (readable by the user alone), where
// "%CurrentDir%" (any case) is replaced by the folder of the rule's own
// file, as a run would read it there.

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TyaTempRule
{
public:
    // fileName: the name of the file in the private folder.
    explicit TyaTempRule(const QString &fileName);

    // Writes the text; false when the folder or file cannot be made.
    bool Write(const QString &ruleText, const QString &rulePath);
    // The file's path ("" before the first write).
    QString File() const { return FFile; }

    static QString Text(const QString &ruleText, const QString &rulePath);

private:
    QString FFileName;
    std::unique_ptr<QTemporaryDir> FDir;
    QString FFile;
};
