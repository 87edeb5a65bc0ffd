#pragma once
// The properties of one download: URL and credentials (page General), Save
// To, File Name and Referer (page More). OK writes them back; Add Download
// hands a temporary item made of the fields to the caller and stays open.

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QTabWidget;
class TyaDownloadItem;

class TfrmItemProperties : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmItemProperties(TyaDownloadItem &item, QWidget *parent = nullptr);

    // The seven fields into an item (the URL through its setter).
    void StoreTo(TyaDownloadItem &item) const;
    void accept() override;

    // Add Download: the temporary item (the caller copies what it needs).
    std::function<void(const TyaDownloadItem &item)> OnAddDownload;

    QLineEdit *UrlEdit() const { return FUrl; }
    QLineEdit *PasswordEdit() const { return FPassword; }
    QLineEdit *SaveToEdit() const { return FSaveTo; }
    QLineEdit *FileNameEdit() const { return FFileName; }

private:
    void AddDownload();

    TyaDownloadItem &FItem;
    QTabWidget *FPages;
    QLineEdit *FUrl;
    QCheckBox *FUseAuthentication;
    QLineEdit *FUserName;
    QLineEdit *FPassword;
    QLineEdit *FSaveTo;
    QLineEdit *FFileName;
    QLineEdit *FReferer;
};
