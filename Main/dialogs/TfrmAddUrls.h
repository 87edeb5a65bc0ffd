#pragma once
// Add URLs: one URL (or a line of the download list's text form) per line,
// typed or loaded from a text file.

#include <QDialog>

class QPlainTextEdit;

class TfrmAddUrls : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddUrls(QWidget *parent = nullptr);

    // The lines that are not blank.
    QStringList Lines() const;
    QPlainTextEdit *Edit() const { return FEdit; }
    // Replaces the text with the file's lines; false when it cannot be read.
    bool LoadFile(const QString &fileName);

private:
    void Load();

    QPlainTextEdit *FEdit;
};
