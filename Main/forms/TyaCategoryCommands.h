#pragma once
// The category commands of the category tree's menu: Add Category, Delete,
// Rename.

#include <QObject>

#include <functional>

class TfrmMain;

class TyaCategoryCommands : public QObject
{
    Q_OBJECT
public:
    explicit TyaCategoryCommands(TfrmMain *window);

    void AddCategory();
    void DeleteCategory();
    void RenameCategory();

    // The name box (tests answer it directly): false when cancelled.
    std::function<bool(QString &name)> AskName;

private:
    TfrmMain *FWindow;
};
