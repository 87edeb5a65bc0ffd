/*
 * Keeps the open rule files, one editor per tab, and handles loading, saving, captions and
 * closing. FTabs runs parallel to the widget's own tabs, so an index means the same in both, and
 * code that adds or removes a tab must change both. Tab 0 is made in the constructor and never
 * removed; with an empty path it is the blank tab that OpenFile fills first. LoadInto is the one
 * place where text enters an editor.
 */
#include "Editor/TyaFileTabs.h"

#include "Editor/TyaCodeEditor.h"
#include "Editor/yEditorLang.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TyaFileTabs::TyaFileTabs(QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("FileTabs"));
    setDocumentMode(true);
    // Dragging a tab would reorder the widget's tabs but not FTabs, and the shared index would
    // break.
    setMovable(false);
    AddTab(yLang("rsDefault", "Default"));
}

TyaCodeEditor *TyaFileTabs::MakeEditor()
{
    auto *editor = new TyaCodeEditor(TyaCodeEditor::Language::Ini, this);
    editor->SetFontSize(FFontSize);
    editor->addActions(FEditorActions);
    connect(editor, &TyaCodeEditor::FilesDropped, this, &TyaFileTabs::FilesDropped);
    connect(editor, &TyaCodeEditor::FocusGained, this, [this, editor] { Q_EMIT EditorFocused(editor); });
    connect(editor, &QsciScintilla::modificationChanged, this, [this, editor] {
        // The index is looked up at each signal, because closing a tab shifts those after it. It
        // is -1 for an editor that is not in FTabs.
        const int index = IndexOfEditor(editor);
        if (index >= 0)
            UpdateCaption(index);
    });
    return editor;
}

int TyaFileTabs::AddTab(const QString &name)
{
    FileTab tab;
    tab.Name = name;
    tab.Editor = MakeEditor();
    tab.Editor->setAccessibleName(name);
    // Appended before addTab, which can emit currentChanged, so a listener already finds the
    // entry.
    FTabs.append(tab);
    return addTab(tab.Editor, name);
}

void TyaFileTabs::SetEditorFontSize(int points)
{
    FFontSize = points;
    for (const FileTab &tab : FTabs)
        tab.Editor->SetFontSize(points);
}

void TyaFileTabs::SetEditorActions(const QList<QAction *> &actions)
{
    // Kept for editors made later; MakeEditor adds the same list to them.
    FEditorActions = actions;
    for (const FileTab &tab : FTabs) {
        for (QAction *old : tab.Editor->actions())
            tab.Editor->removeAction(old);
        tab.Editor->addActions(actions);
    }
}

int TyaFileTabs::IndexOfEditor(const TyaCodeEditor *editor) const
{
    for (int i = 0; i < FTabs.size(); ++i)
        if (FTabs[i].Editor == editor)
            return i;
    return -1;
}

TyaCodeEditor *TyaFileTabs::EditorAt(int index) const
{
    return index >= 0 && index < FTabs.size() ? FTabs[index].Editor : nullptr;
}

TyaCodeEditor *TyaFileTabs::ActiveEditor() const
{
    return EditorAt(currentIndex());
}

QString TyaFileTabs::PathAt(int index) const
{
    return index >= 0 && index < FTabs.size() ? FTabs[index].Path : QString();
}

QString TyaFileTabs::ActivePath() const
{
    return PathAt(currentIndex());
}

QStringList TyaFileTabs::FileList() const
{
    QStringList list;
    for (const FileTab &tab : FTabs)
        list.append(tab.Path);
    return list;
}

TyaFileTabs::OpenResult TyaFileTabs::OpenFile(const QString &name, const QString &path)
{
    if (!path.isEmpty()) {
        for (int i = 0; i < FTabs.size(); ++i) {
            if (FTabs[i].Path == path) {
                setCurrentIndex(i);
                return OpenResult::Activated;
            }
        }
    }
    // The blank first tab is reused; once it has a file, a new tab is added.
    int index = 0;
    if (!FTabs[0].Path.isEmpty())
        index = AddTab(name);
    FTabs[index].Name = name;
    FTabs[index].Path = path;
    FTabs[index].Editor->setAccessibleName(name);
    // A file that cannot be read still gets its tab and path, with empty text, and SaveActive
    // would write to that path. The tab is filled before it is made current, so listeners find it
    // complete.
    const bool loaded = LoadInto(index);
    UpdateCaptions();
    setCurrentIndex(index);
    return loaded ? OpenResult::Loaded : OpenResult::Missing;
}

bool TyaFileTabs::LoadInto(int index)
{
    FileTab &tab = FTabs[index];
    TyaDecodedText decoded;
    const bool loaded = !tab.Path.isEmpty() && QFileInfo(tab.Path).isFile() && yReadTextFile(tab.Path, decoded);
    if (!loaded)
        decoded = TyaDecodedText();
    // SaveActive writes the file back in this encoding. For the line breaks, one CRLF in the text
    // is enough to choose Windows; an existing file without any gets Unix, and an unreadable one
    // Windows.
    tab.Encoding = decoded.encoding;
    // New lines typed follow the breaks the file has.
    tab.Editor->setEolMode(decoded.text.contains(QLatin1String("\r\n")) || !loaded ? QsciScintilla::EolWindows
                                                                                    : QsciScintilla::EolUnix);
    tab.Editor->setText(decoded.text);
    tab.Editor->setModified(false);
    // Undo starts afresh and cannot step back into the text the tab held before.
    tab.Editor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    UpdateCaption(index);
    return loaded;
}

void TyaFileTabs::UpdateCaption(int index)
{
    const FileTab &tab = FTabs[index];
    // Steps of the same name in two packages: the folder tells them apart.
    QString name = tab.Name;
    // With a/step.ini and b/step.ini open, both named step.ini, the captions become "a/step.ini"
    // and "b/step.ini". Opening or closing one changes the other's caption, hence UpdateCaptions
    // after such changes.
    for (int i = 0; i < FTabs.size(); ++i)
        if (i != index && !tab.Path.isEmpty() && FTabs[i].Name.compare(tab.Name, Qt::CaseInsensitive) == 0 &&
            FTabs[i].Path != tab.Path) {
            name = QFileInfo(tab.Path).dir().dirName() + QLatin1Char('/') + tab.Name;
            break;
        }
    setTabText(index, tab.Editor->isModified() ? name + QLatin1Char('*') : name);
    setTabToolTip(index, tab.Path);
}

void TyaFileTabs::UpdateCaptions()
{
    for (int i = 0; i < FTabs.size(); ++i)
        UpdateCaption(i);
}

void TyaFileTabs::RenameFile(const QString &path, const QString &name)
{
    for (int i = 0; i < FTabs.size(); ++i)
        if (FTabs[i].Path == path) {
            FTabs[i].Name = name;
            FTabs[i].Editor->setAccessibleName(name);
        }
    UpdateCaptions();
}

bool TyaFileTabs::SaveActive(bool backup)
{
    const int index = currentIndex();
    // A tab without a file counts as success; false means that the write failed.
    if (index < 0 || FTabs[index].Path.isEmpty())
        return true;
    FileTab &tab = FTabs[index];
    if (backup && QFileInfo(tab.Path).isFile()) {
        const QString bak = tab.Path + QStringLiteral(".bak");
        // QFile::copy does not overwrite, so the previous backup has to go first. The copy is made
        // before the write, so it holds the file as it was on disk.
        QFile::remove(bak);
        QFile::copy(tab.Path, bak);
    }
    if (!yWriteTextFile(tab.Path, tab.Editor->text(), tab.Encoding))
        return false;
    tab.Editor->setModified(false);
    return true;
}

void TyaFileTabs::ReloadActive()
{
    const int index = currentIndex();
    if (index < 0)
        return;
    // A file that has gone from the disk closes its tab, or blanks it when it is the first.
    if (!FTabs[index].Path.isEmpty() && !QFileInfo(FTabs[index].Path).isFile()) {
        CloseTab(index);
        return;
    }
    if (!FTabs[index].Path.isEmpty())
        LoadInto(index);
}

// Does not ask about unsaved text, so callers must settle that first.
void TyaFileTabs::CloseTab(int index)
{
    if (index < 0 || index >= FTabs.size())
        return;
    if (index == 0) {
        // The first tab stays; it only forgets its file.
        FTabs[0].Name = yLang("rsDefault", "Default");
        FTabs[0].Path.clear();
        // With the path cleared this loads nothing, which empties the text and the undo history.
        LoadInto(0);
        return;
    }
    TyaCodeEditor *editor = FTabs[index].Editor;
    // The entry goes before removeTab, whose currentChanged may lead listeners to look up tabs by
    // the new indexes. removeTab does not delete the editor, and deleteLater allows for a call
    // coming from one of its own events.
    FTabs.removeAt(index);
    removeTab(index);
    editor->deleteLater();
    UpdateCaptions();
}

void TyaFileTabs::CloseActive()
{
    if (currentIndex() > 0)
        CloseTab(currentIndex());
}

void TyaFileTabs::CloseAll()
{
    // Runs from the end so that the indexes still to be closed do not shift; tab 0 keeps its file.
    for (int i = int(FTabs.size()) - 1; i >= 1; --i)
        CloseTab(i);
}
