#pragma once
// The file tabs of the editor. Tab 0 ("Default") always exists; every tab
// has its own editor and, once a file was opened in it, the file's path
// (FFileList: entry i belongs to tab i). A file keeps the encoding and line
// breaks it had when it was read.

#include "shared/yTextCodec.h"

#include <QList>
#include <QStringList>
#include <QTabWidget>

class QAction;
class TyaCodeEditor;

class TyaFileTabs : public QTabWidget
{
    Q_OBJECT
public:
    enum class OpenResult { Loaded, Activated, Missing };

    explicit TyaFileTabs(QWidget *parent = nullptr);

    // Font size and context menu of every editor, present and future.
    void SetEditorFontSize(int points);
    int EditorFontSize() const { return FFontSize; }
    void SetEditorActions(const QList<QAction *> &actions);

    // Opens path in a tab called name: activates the tab that has it, or
    // reuses tab 0 while it has no file, or adds a tab. A file that does
    // not exist gives an empty editor (and Missing).
    OpenResult OpenFile(const QString &name, const QString &path);

    TyaCodeEditor *ActiveEditor() const;
    TyaCodeEditor *EditorAt(int index) const;
    QString ActivePath() const;
    QString PathAt(int index) const;
    int CurFileIndex() const { return currentIndex(); }
    // Paths of the tabs, "" for tab 0 while it has none.
    QStringList FileList() const;

    // Saving: with backup, the file on disk is copied to <path>.bak first.
    // A tab without a path saves nothing. Answers false on a write failure.
    bool SaveActive(bool backup);
    // Reads the active file again; a file gone closes its tab.
    void ReloadActive();
    void CloseTab(int index);
    // The tabs of path are called name from now on.
    void RenameFile(const QString &path, const QString &name);
    void CloseActive();
    void CloseAll();

Q_SIGNALS:
    void FilesDropped(const QStringList &paths);
    void EditorFocused(TyaCodeEditor *editor);

private:
    void UpdateCaptions();
    struct FileTab {
        QString Name;
        QString Path;
        TyaCodeEditor *Editor = nullptr;
        TyaTextEncoding Encoding = TyaTextEncoding::Utf8;
    };

    TyaCodeEditor *MakeEditor();
    int AddTab(const QString &name);
    // Loads the file into the tab; false when it does not exist.
    bool LoadInto(int index);
    void UpdateCaption(int index);
    int IndexOfEditor(const TyaCodeEditor *editor) const;

    QList<FileTab> FTabs;
    QList<QAction *> FEditorActions;
    int FFontSize = 11;
};
