#pragma once
// "Site Login": the site-login list with Add, Edit (also a double click),
// Delete (also the Delete key) and Close. Every change is saved to the
// list's file at once.

#include <QDialog>

class QTreeView;
class TyaSiteListModel;
class TyaSiteManager;

class TfrmSiteManger : public QDialog
{
    Q_OBJECT
public:
    // fileName: where the list is saved ("SiteList.csv" beside the program).
    TfrmSiteManger(TyaSiteManager &sites, const QString &fileName, QWidget *parent = nullptr);

    void Add();
    void Edit();
    void Delete();

    QTreeView *View() const { return FView; }

private:
    void Save();

    TyaSiteManager &FSites;
    QString FFileName;
    TyaSiteListModel *FModel;
    QTreeView *FView;
};
