#pragma once
// The category commands of the category tree's menu: Add Category, Delete,
// Rename.

#include <QObject>

class TfrmMain;

class TyaCategoryCommands : public QObject
{
    Q_OBJECT
public:
    explicit TyaCategoryCommands(TfrmMain *window);

private:
    TfrmMain *FWindow;
};
