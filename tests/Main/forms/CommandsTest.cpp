// The file, list and category commands of the main window: each main path
// and its cancel, the Replace rules, the folders Empty Output Folder refuses.
#include "MainWindowFixture.h"

#include "Main/app/TyaProjectLock.h"
#include "Main/dialogs/TfrmReplace.h"
#include "Main/forms/TyaCategoryCommands.h"
#include "Main/forms/TyaFileCommands.h"
#include "Main/forms/TyaListCommands.h"
#include "Main/forms/TyaToolCommands.h"
#include "Main/forms/yDownloadReplace.h"
#include "Main/models/TyaCategoryModel.h"
#include "core/download/TyaDownloadItem.h"
#include "core/run/TyaCustomCtrlsHelper.h"
#include "core/run/TyaCustomParserController.h"
#include "core/run/TyaMainParserController.h"
#include "shared/yAppPaths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace maintest;
using guitest::answerDialog;
using guitest::answerInput;

namespace {

// Reads through the download model, so the result is the rows on show in their present order. A
// focused category or a sort changes it, while DownloadItemCount() still counts the controller's
// whole list.
QStringList shownUrls(const TfrmMain &w)
{
    QStringList urls;
    for (int r = 0; r < w.DownloadModel()->rowCount(); ++r)
        urls << w.DownloadModel()->ItemAt(r)->Url();
    return urls;
}

// Replaces the selection with whole rows, given as model row numbers, so a caller has to reckon
// with the filter and the deletions made before. An empty list just clears the selection.
void selectRows(TfrmMain &w, const QList<int> &rows)
{
    w.DownloadView()->clearSelection();
    for (int row : rows)
        w.DownloadView()->selectionModel()->select(w.DownloadModel()->index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The guard is needed because first() must not be called on an empty list. NoUpdate moves the
    // current row and leaves the rows selected above as they are.
    if (!rows.isEmpty())
        w.DownloadView()->selectionModel()->setCurrentIndex(w.DownloadModel()->index(rows.first(), 0),
                                                            QItemSelectionModel::NoUpdate);
}

// An empty array stands for a file that cannot be opened as well as for an empty one, so a caller
// that needs the difference checks that the file exists first.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each case builds a fresh item with the same four values, changes one field through
// yReplaceInItem() and compares that field. A new rule needs just one more row in the table.
TEST(Commands, ReplaceRules)
{
    struct Case {
        TyaReplaceField field;
        const char *find;
        const char *replace;
        bool ignoreCase;
        const char *expected;   // the field afterwards
    };
    // An empty find text replaces the whole field, and "[Add]" appends to it. "[Ext]" swaps the
    // extension, looking at the last path part: "dir.x/name" has its dot in the folder, so ".png"
    // is appended. "[UExt]" and "[UFile]" are filled from the item's url, here ".zip" and
    // "file.zip". "/e" turns a space into %20 and "/D" turns it back.
    const Case cases[] = {
        {yrfFileName, "[Ext]", ".png", false, "a.jpg->a.png"},
        {yrfFileName, "[ext]", ".png", false, "dir.x/name->dir.x/name.png"},
        {yrfFileName, "", "[UExt]", false, "a.jpg->.zip"},
        {yrfFileName, "[Add]", "_1", false, "a.jpg->a.jpg_1"},
        {yrfUrl, "", "[UFile]", false, "->file.zip"},
        {yrfUrl, "", "/e", false, "http://h/dir/a b.zip->http://h/dir/a%20b.zip"},
        {yrfUrl, "", "/D", false, "http://h/dir/a%20b.zip->http://h/dir/a b.zip"},
        {yrfUrl, "[Add]", "?x=1", false, "http://h/dir/file.zip->http://h/dir/file.zip?x=1"},
        {yrfUrl, "DIR", "d2", true, "http://h/dir/file.zip->http://h/d2/file.zip"},
        {yrfUrl, "DIR", "d2", false, "http://h/dir/file.zip->http://h/dir/file.zip"},
        {yrfSaveTo, "", "sub", false, "old->sub"},
        {yrfSaveTo, "[Add]", "/2", false, "old->old/2"},
        {yrfReferer, "h/", "x/", false, "http://h/ref->http://x/ref"},
    };
    for (const Case &c : cases) {
        const QStringList expected = QString::fromUtf8(c.expected).split(QStringLiteral("->"));
        TyaDownloadItem item;
        item.SetUrl(QStringLiteral("http://h/dir/file.zip"));
        item.FFileName = QStringLiteral("a.jpg");
        item.FSaveTo = QStringLiteral("old");
        item.FReferer = QStringLiteral("http://h/ref");
        // Points into the item, so the comparison after the call reads the changed value. The url
        // has no pointer here, because it is set and read through SetUrl() and Url(); nullptr
        // marks that case.
        QString *field = c.field == yrfFileName ? &item.FFileName
                         : c.field == yrfSaveTo ? &item.FSaveTo
                         : c.field == yrfReferer ? &item.FReferer
                                                 : nullptr;
        if (!expected[0].isEmpty()) {
            if (field) {
                *field = expected[0];
            } else {
                item.SetUrl(expected[0]);
            }
        }
        yReplaceInItem(item, c.field, QString::fromUtf8(c.find), QString::fromUtf8(c.replace), c.ignoreCase);
        EXPECT_EQ(field ? *field : item.Url(), expected[1]) << c.expected;
        // Only the chosen field changes.
        if (c.field != yrfSaveTo) {
            EXPECT_EQ(item.FSaveTo, QStringLiteral("old")) << c.expected;
        }
    }
}

// Checks the folder rule by itself first, then the command built on it: Cancel keeps the files, OK
// moves them to the trash, and a refused folder gives a notice in place of the question.
TEST(Commands, EmptyOutputFolderRefusesDangerousFoldersAndTrashesTheRest)
{
    MainWindowFixture f;
    QTemporaryDir trash;
    // The desktop trash lies under XDG_DATA_HOME, so this keeps the test's files out of the user's
    // own trash and lets the test look for them in Trash/files. It has to be set before anything
    // is emptied.
    qputenv("XDG_DATA_HOME", trash.path().toLocal8Bit());
    // cleanPath() drops a trailing slash. With one left on, absolutePath() in the table below
    // would give the program folder itself and not the folder above it.
    const QString appDir = QDir::cleanPath(yAppDir());
    struct Case {
        QString folder;
        bool allowed;
    };
    const Case cases[] = {
        {QStringLiteral("/"), false},
        {QDir::homePath(), false},
        {appDir, false},
        {QFileInfo(appDir).absolutePath(), false},    // above the program
        {appDir + QStringLiteral("/out"), true},
        {appDir + QStringLiteral("/missing"), false},
    };
    // The folder must exist before the loop, since a missing one is refused, as the "/missing"
    // case shows.
    QDir().mkpath(appDir + QStringLiteral("/out"));
    for (const Case &c : cases)
        EXPECT_EQ(TyaFileCommands::MayEmptyFolder(c.folder), c.allowed) << c.folder.toStdString();

    TfrmMain &w = f.open();
    f.app.dir().writeText(QStringLiteral("out/a.txt"), QStringLiteral("a"));
    f.app.dir().writeText(QStringLiteral("out/sub/b.txt"), QStringLiteral("b"));
    QString question;
    // The answer is arranged before the command runs, because a modal box holds up the call until
    // it is closed. The same order is kept for the other boxes in these tests.
    answerBox(QMessageBox::Cancel, &question);
    w.Files().EmptyOutputFolder();
    // f.output ends with a slash; without it the check holds whether or not the question prints
    // one.
    EXPECT_TRUE(question.contains(QDir::cleanPath(f.output))) << question.toStdString();
    EXPECT_TRUE(QFileInfo::exists(f.output + QStringLiteral("a.txt")));
    answerBox(QMessageBox::Ok);
    w.Files().EmptyOutputFolder();
    // AllEntries makes folders count too, so a leftover "sub" would fail the check even with b.txt
    // gone.
    EXPECT_TRUE(QDir(f.output).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFileInfo::exists(trash.path() + QStringLiteral("/Trash/files/a.txt")));

    // The program's own folder as output folder: refused with a notice.
    w.FileController()->OutputPath = appDir;
    QString notice;
    answerBox(QMessageBox::Ok, &notice);
    w.Files().EmptyOutputFolder();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("This folder is not emptied:"))) << notice.toStdString();
    // The settings file written by the fixture lies in the program folder, so it shows that
    // nothing was removed there.
    EXPECT_TRUE(QFileInfo::exists(appDir + QStringLiteral("/settings.ini")));
    // The environment belongs to the whole process. Left set, it would point later tests at a
    // temporary folder that is deleted when this one ends.
    qunsetenv("XDG_DATA_HOME");
}

// One window goes through the project files in turn: first, Job1, first again, copy, and at last a
// path that cannot be written. Each step starts from the project the step before left open, so the
// order matters.
TEST(Commands, NewOpenReopenSaveAs)
{
    MainWindowFixture f;
    const QString first = f.app.path() + QStringLiteral("first.trwx");
    TfrmMain &w = f.open(first);
    w.StartUrlsEdit()->setPlainText(QStringLiteral("http://127.0.0.1:9/first.html"));
    w.Files().Save();
    ASSERT_TRUE(QFileInfo::exists(first));

    // New: cancelled, then a name; the project gets its own output folder.
    w.Files().ChooseSaveFile = [](const QString &, const QString &) { return QString(); };
    // An empty path from ChooseSaveFile counts as a cancel, so the project in use stays open.
    w.Files().New();
    EXPECT_EQ(w.FileController()->FileName(), first);
    const QString job = f.app.path() + QStringLiteral("Job1.trw");
    // Takes the place of the file dialog. The name is captured by value because the window belongs
    // to f, which is destroyed after the local string.
    w.Files().ChooseSaveFile = [job](const QString &, const QString &title) {
        EXPECT_EQ(title, QStringLiteral("Create new data file"));
        return job;
    };
    w.Files().New();
    EXPECT_EQ(w.FileController()->FileName(), job);
    // The folder is named after the project file without its extension: Job1.trw gives "Job1", a
    // relative path.
    EXPECT_EQ(w.FileController()->OutputPath, QStringLiteral("Job1"));
    EXPECT_TRUE(w.StartUrlsEdit()->toPlainText().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(job));
    EXPECT_EQ(yGetSysSettings()->RecentFiles.value(0), job);

    // Open the first again (the new one is saved on the way).
    w.Files().OpenByName(first);
    EXPECT_EQ(w.FileController()->FileName(), first);
    EXPECT_EQ(w.StartUrlsEdit()->toPlainText(), QStringLiteral("http://127.0.0.1:9/first.html"));
    // The latest project comes first, so opening the first file again moves it ahead of Job1.
    // mid(0, 2) leaves older entries out of the comparison.
    EXPECT_EQ(yGetSysSettings()->RecentFiles.mid(0, 2), (QStringList{first, job}));

    // Reopening a file deleted meanwhile changes nothing.
    QFile::remove(job);
    w.Files().OpenByName(job);
    EXPECT_EQ(w.FileController()->FileName(), first);
    // Had the missing file been taken as opened, job would now stand in front of first.
    EXPECT_EQ(yGetSysSettings()->RecentFiles.mid(0, 2), (QStringList{first, job}));

    // Save As writes the new file and makes it the project.
    const QString copy = f.app.path() + QStringLiteral("copy.trwx");
    // Also checks the name the command proposes: if it is not the open project's, the empty path
    // cancels the command and the file name check below fails.
    w.Files().ChooseSaveFile = [copy](const QString &current, const QString &) {
        return current.endsWith(QStringLiteral("first.trwx")) ? copy : QString();
    };
    w.Files().SaveAs();
    EXPECT_EQ(w.FileController()->FileName(), copy);
    EXPECT_TRUE(QFileInfo::exists(copy));

    // A save that fails is shown to the user.
    w.FileController()->SetFileName(f.app.path() + QStringLiteral("no/such/folder/x.trwx"));
    // The project's folder does not exist, so the file cannot be created and Save() has to report
    // it.
    QString notice;
    answerBox(QMessageBox::Ok, &notice);
    w.Files().Save();
    EXPECT_TRUE(notice.startsWith(QStringLiteral("Cannot save the file:"))) << notice.toStdString();
}

// Random bytes as a binary project and a broken XML one: refused with a
// notice at start-up and never saved over, neither automatically nor by
// Save (which asks for a new name).
TEST(Commands, AProjectThatCannotBeReadIsNeverSavedOver)
{
    QByteArray garbage(5000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {{"broken.trwx", "<root><options"}, {"x.trw", garbage}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowFixture f;
        const QString broken = f.app.dir().write(QString::fromLatin1(c.name), c.bytes);
        QString notice;
        answerBox(QMessageBox::Ok, &notice);
        TfrmMain &w = f.open(broken);
        EXPECT_TRUE(waitFor([&] { return !notice.isEmpty(); }, 5000));
        EXPECT_EQ(notice, QStringLiteral("Invalid file format!"));
        EXPECT_TRUE(w.Files().LoadFailed());
        w.Files().AutoSave();
        w.Files().SaveOnExit();
        EXPECT_EQ(fileBytes(broken), c.bytes);
        QString asked;
        const QString other = f.app.path() + QStringLiteral("other.trw");
        w.Files().ChooseSaveFile = [&](const QString &current, const QString &) {
            asked = current;
            return other;
        };
        w.Files().Save();
        EXPECT_EQ(asked, broken) << "Save asks for a new name";
        EXPECT_EQ(w.FileController()->FileName(), other);
        EXPECT_FALSE(w.Files().LoadFailed());
        EXPECT_EQ(fileBytes(broken), c.bytes);
        EXPECT_TRUE(QFileInfo::exists(other));
    }
}

// Ctrl+O on a file of random bytes named x.trw: refused, the open project
// stays as it was, and neither file is written.
TEST(Commands, OpeningAFileThatIsNotAProjectKeepsTheOpenOne)
{
    MainWindowFixture f;
    const QString job = f.app.path() + QStringLiteral("job.trw");
    TfrmMain &w = f.open(job);
    w.StartUrlsEdit()->setPlainText(QStringLiteral("http://127.0.0.1:9/job.html"));
    w.Files().Save();
    const QByteArray saved = fileBytes(job);
    ASSERT_FALSE(saved.isEmpty());
    QByteArray garbage(5000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 31 + 7) % 256);
    garbage.replace(0, 4, QByteArray("\x81\x79\0\0", 4));  // even with the right signature
    const QString x = f.app.dir().write(QStringLiteral("x.trw"), garbage);
    w.Files().ChooseOpenFile = [x](const QString &) { return x; };
    QString notice;
    answerBox(QMessageBox::Ok, &notice);
    w.Actions().Open->trigger();
    EXPECT_EQ(notice, QStringLiteral("Invalid file format!"));
    EXPECT_EQ(w.FileController()->FileName(), job);
    EXPECT_EQ(w.StartUrlsEdit()->toPlainText(), QStringLiteral("http://127.0.0.1:9/job.html"));
    EXPECT_FALSE(w.Files().LoadFailed());
    EXPECT_EQ(fileBytes(x), garbage);
    EXPECT_EQ(fileBytes(job), saved);
}

// A project another program has open (a runner holds its lock) is neither
// opened nor, at start-up, read or saved over; the notice names the holder.
TEST(Commands, AProjectInUseElsewhereIsRefused)
{
    MainWindowFixture f;
    const QString busy = f.app.path() + QStringLiteral("busy.trw");
    {
        QStringList starts{QStringLiteral("http://127.0.0.1:9/busy.html")};
        TyaFileController project;
        project.StartUrls = TyaProjectLines::Of(&starts);
        project.SetFileName(busy);
        ASSERT_TRUE(project.Write());
    }
    const QByteArray before = fileBytes(busy);
    TyaProjectLock holder;
    ASSERT_TRUE(holder.Lock(busy));
    const QString named = QStringLiteral("is in use by process %1").arg(QCoreApplication::applicationPid());

    QString notice;
    answerBox(QMessageBox::Ok, &notice);
    TfrmMain &w = f.open(busy);
    EXPECT_TRUE(waitFor([&] { return !notice.isEmpty(); }, 5000));
    EXPECT_TRUE(notice.contains(named)) << notice.toStdString();
    EXPECT_TRUE(w.Files().LoadFailed());
    w.Files().SaveOnExit();
    EXPECT_EQ(fileBytes(busy), before);

    // Open of it from another project: refused, the open one stays.
    const QString mine = f.app.path() + QStringLiteral("mine.trw");
    w.Files().ChooseSaveFile = [mine](const QString &, const QString &) { return mine; };
    w.Files().Save();
    ASSERT_EQ(w.FileController()->FileName(), mine);
    notice.clear();
    answerBox(QMessageBox::Ok, &notice);
    w.Files().OpenByName(busy);
    EXPECT_TRUE(notice.contains(named)) << notice.toStdString();
    EXPECT_EQ(w.FileController()->FileName(), mine);
    EXPECT_EQ(fileBytes(busy), before);

    // Let go: it opens.
    holder.Unlock();
    w.Files().OpenByName(busy);
    EXPECT_EQ(w.FileController()->FileName(), busy);
}

// One list is carried through all the commands, so row numbers and counts rest on the steps
// before: three added lines, one added copy, one deletion, then Clear All on the remaining three.
TEST(Commands, ListCommandsAndTheirCancels)
{
    MainWindowFixture f;
    TfrmMain &w = f.open();
    // A line is either a bare url or a quoted record separated by commas. The bare ones get their
    // referer from their own url; the record brings its state along and comes out finished.
    w.Lists().AddLines({QStringLiteral("http://h/a.zip"), QStringLiteral("http://h/b.zip"),
                        QStringLiteral("\"http://h/c.zip\",\"c.zip\",\"sub\",\"0\",\"\",\"\",\"http://r/\",\"3\",\"0\"")});
    ASSERT_EQ(shownUrls(w), (QStringList{"http://h/a.zip", "http://h/b.zip", "http://h/c.zip"}));
    EXPECT_EQ(w.DownloadController()->Item(0)->FReferer, QStringLiteral("http://h"));   // the domain
    EXPECT_EQ(w.DownloadController()->Item(2)->State(), ypsFinished);

    // Export writes the list's text form.
    const QString exported = f.app.path() + QStringLiteral("list.txt");
    w.Lists().ChooseExportFile = [exported] { return exported; };
    w.Lists().Export();
    // Three items give three line ends, so the last line is ended with CRLF too.
    EXPECT_EQ(QString::fromUtf8(fileBytes(exported)).count(QStringLiteral("\r\n")), 3);

    // Clear File Name leaves a running item's name alone.
    w.DownloadController()->Item(0)->FFileName = QStringLiteral("a.zip");
    w.DownloadController()->Item(1)->FFileName = QStringLiteral("b.zip");
    // The state is written directly to make the item look busy without starting a download. It is
    // set back to ypsNone after the check, so the later commands meet an idle item.
    w.DownloadController()->Item(1)->FState = ypsStarting;
    selectRows(w, {0, 1});
    answerBox(QMessageBox::Ok);
    w.Lists().ClearFileName();
    EXPECT_TRUE(w.DownloadController()->Item(0)->FFileName.isEmpty());
    EXPECT_EQ(w.DownloadController()->Item(1)->FFileName, QStringLiteral("b.zip"));
    w.DownloadController()->Item(1)->FState = ypsNone;

    // Replace over the selection: Save To preselected.
    selectRows(w, {0, 2});
    // The handler runs while Replace() waits in its dialog. The answer to the closing "All done."
    // box is therefore arranged inside it, after accept(). The cleared find text makes the new
    // value replace the whole field.
    answerDialog<TfrmReplace>([](TfrmReplace *dialog) {
        EXPECT_EQ(dialog->ItemIndex(), int(yrfSaveTo));
        dialog->FindEdit()->clear();
        dialog->ReplaceEdit()->setText(QStringLiteral("new"));
        dialog->accept();
        answerBox(QMessageBox::Ok);   // "All done."
    });
    w.Lists().Replace();
    EXPECT_EQ(w.DownloadController()->Item(0)->FSaveTo, QStringLiteral("new"));
    EXPECT_EQ(w.DownloadController()->Item(1)->FSaveTo, QString());
    EXPECT_EQ(w.DownloadController()->Item(2)->FSaveTo, QStringLiteral("new"));

    // Add Download of the item properties: a new pending task, shown.
    TyaDownloadItem copy;
    copy.SetUrl(QStringLiteral("http://h/d.zip"));
    copy.FSaveTo = QStringLiteral("d");
    TyaDownloadItem *added = w.Lists().AddDownloadCopy(copy);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->FSaveTo, QStringLiteral("d"));
    // The question is put for the returned item, which the list holds, and not for the local copy.
    EXPECT_TRUE(w.DownloadController()->Helper().IsPending(added));
    EXPECT_EQ(shownUrls(w).size(), 4);

    // Delete Selected: Cancel keeps, OK deletes (and the unique list forgets).
    w.Run().Results().AddUnique(QStringLiteral("http://h/a.zip"));
    selectRows(w, {0});
    answerBox(QMessageBox::Cancel);
    w.Lists().DeleteSelected();
    EXPECT_EQ(shownUrls(w).size(), 4);
    answerBox(QMessageBox::Ok);
    w.Lists().DeleteSelected();
    EXPECT_EQ(shownUrls(w), (QStringList{"http://h/b.zip", "http://h/c.zip", "http://h/d.zip"}));
    EXPECT_FALSE(w.Run().Results().Contains(QStringLiteral("http://h/a.zip")));

    // Clear All: Cancel keeps, OK empties.
    answerBox(QMessageBox::Cancel);
    w.Lists().ClearAll();
    // Asks the controller and not the view, so rows hidden by a filter would count as well. After
    // OK both the controller and the model must be empty.
    EXPECT_EQ(w.DownloadController()->DownloadItemCount(), 3);
    answerBox(QMessageBox::Ok);
    w.Lists().ClearAll();
    EXPECT_EQ(w.DownloadController()->DownloadItemCount(), 0);
    EXPECT_EQ(w.DownloadModel()->rowCount(), 0);
}

TEST(Commands, CategoriesAddRenameAndDeleteWithTheirDownloads)
{
    MainWindowFixture f;
    TfrmMain &w = f.open();
    TyaCategoryModel *model = w.CategoryModel();
    w.Lists().AddLines({QStringLiteral("http://h/all.zip")});

    // Add under "Unfinished": its node there, one under each root.
    w.CategoryView()->setCurrentIndex(model->index(1, 0));
    // Returning false is the cancel of the name box. Root 0 is enough to check for it, because a
    // new category gets a node under each root.
    w.Categories().AskName = [](QString &) { return false; };
    w.Categories().AddCategory();
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);
    w.Categories().AskName = [](QString &name) {
        name = QStringLiteral("Images");
        return true;
    };
    w.Categories().AddCategory();
    for (int root = 0; root < TyaCategoryModel::RootCount; ++root)
        EXPECT_EQ(model->rowCount(model->index(root, 0)), 1);
    // Adding moves the focus to the new node under the root that was chosen. The list is then
    // filtered by the new category, so all.zip disappears from view without being deleted.
    const QModelIndex images = w.CategoryView()->currentIndex();
    EXPECT_EQ(images.data().toString(), QStringLiteral("Images"));
    EXPECT_EQ(images.parent().data().toString(), QStringLiteral("Unfinished"));
    EXPECT_TRUE(shownUrls(w).isEmpty());

    // Downloads added now join the category.
    w.Lists().AddLines({QStringLiteral("http://h/1.png"), QStringLiteral("http://h/2.png")});
    EXPECT_EQ(shownUrls(w), (QStringList{"http://h/1.png", "http://h/2.png"}));

    // The name goes both ways: it arrives holding the current name and leaves holding the new one.
    // The result is read under root 2 although the focused node is under "Unfinished", which shows
    // that the other nodes follow.
    w.Categories().AskName = [](QString &name) {
        EXPECT_EQ(name, QStringLiteral("Images"));
        name = QStringLiteral("Pictures");
        return true;
    };
    w.Categories().RenameCategory();
    EXPECT_EQ(model->index(0, 0, model->index(2, 0)).data().toString(), QStringLiteral("Pictures"));

    // Delete: Cancel keeps it; OK deletes it and the downloads it showed.
    answerBox(QMessageBox::Cancel);
    w.Categories().DeleteCategory();
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 1);
    answerBox(QMessageBox::Ok);
    w.Categories().DeleteCategory();
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);
    EXPECT_FALSE(w.CategoryView()->currentIndex().isValid());
    // all.zip belongs to no category, so it survives, and it is on show again now that no category
    // is focused. The project keeps that as group id -1.
    EXPECT_EQ(shownUrls(w), QStringList{QStringLiteral("http://h/all.zip")});
    EXPECT_EQ(w.FileController()->Groups().FocusedGroupId, -1);
}

TEST(Commands, InputBoxesAndClearParseList)
{
    MainWindowFixture f;
    TfrmMain &w = f.open();

    // Set Output Folder: Cancel changes nothing; OK sets and creates it.
    answerInput(QStringLiteral("Elsewhere"), false);
    w.Files().SetOutputFolder();
    // The typed text is dropped on Cancel. The project's own path is empty at first, and the
    // output folder from the settings applies; "Job2" is then created below that folder.
    EXPECT_TRUE(w.FileController()->OutputPath.isEmpty());
    QString prompt;
    answerInput(QStringLiteral("Job2"), true, &prompt);
    w.Files().SetOutputFolder();
    EXPECT_EQ(prompt, QStringLiteral("Input output folder"));
    EXPECT_EQ(w.FileController()->OutputPath, QStringLiteral("Job2"));
    EXPECT_TRUE(QFileInfo(f.output + QStringLiteral("Job2")).isDir());

    // User Agent: in memory.
    answerInput(QStringLiteral("Agent/1.0"));
    w.Tools().UserAgent();
    // The settings object is shared by the process, but the next fixture resets it, so the agent
    // does not reach other tests.
    EXPECT_EQ(yGetSysSettings()->UserAgent, QStringLiteral("Agent/1.0"));

    // Clear Parse List: the steps start again, empty.
    TyaCustomCtrlsHelper *helper = w.Controller()->CtrlsHelper();
    // The rule package gives the helper its steps, so it is set before Controller(0) is used. The
    // controller is looked up anew for each check, so no pointer is held across a clear.
    helper->SetRuleFile(f.rules);
    helper->Controller(0)->GetList()->Add(QStringLiteral("http://h/page.html"));
    helper->ReadedList().Add(QStringLiteral("http://h/page.html"));
    answerBox(QMessageBox::Cancel);
    w.Tools().ClearParseList();
    EXPECT_EQ(helper->Controller(0)->GetList()->Count(), 1);
    answerBox(QMessageBox::Ok);
    w.Tools().ClearParseList();
    EXPECT_EQ(helper->Controller(0)->GetList()->Count(), 0);
    EXPECT_EQ(helper->ReadedList().Count(), 0);
}
