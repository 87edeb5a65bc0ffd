// The editor's window offscreen, driven through its own controls: rule
// commands with their dialogs, files in tabs, and loading a page from a
// local server, testing a rule on it and going to a reported position.

#include "EditorFixture.h"
#include "QtPrinters.h"
#include "TestHttpServer.h"

#include "Editor/TfrmEditorMain.h"
#include "Editor/TyaCodeEditor.h"
#include "Editor/TyaEditorActions.h"
#include "Editor/TyaFileTabs.h"
#include "Editor/TyaHtmlArea.h"
#include "Editor/TyaRuleTester.h"
#include "Editor/TyaWhyView.h"
#include "Editor/models/TyaWhyModel.h"
#include "Editor/models/TyaRuleTreeModel.h"
#include "shared/TyaIniFile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Acts on the next modal dialog of kind T, once it shows (within five seconds).
template <class T>
void whenModal(std::function<void(T *)> act)
{
    // Returns at once and must be called before the command that opens the dialog: a modal dialog
    // blocks its caller, and only the timer still runs, inside the dialog's own event loop. The
    // timer outlives this call, so it is on the heap and removes itself when done.
    auto *timer = new QTimer;
    auto deadline = std::make_shared<QDeadlineTimer>(5000);
    QObject::connect(timer, &QTimer::timeout, [timer, act, deadline] {
        // Null means no modal dialog or one of another kind; in both cases the poll goes on. A
        // QMessageBox is a QDialog too, so waiting for QDialog also catches message boxes.
        T *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        // After the deadline the code falls through with a null dialog: the timer goes away and
        // act is not called.
        if (!dialog && !deadline->hasExpired())
            return;
        // Stopped before act runs, as act closes the dialog and a further tick could then hit the
        // next one. deleteLater is used because the timer is still in the middle of its own
        // signal.
        timer->stop();
        timer->deleteLater();
        if (dialog)
            act(dialog);
    });
    timer->start(10);
}

// Answers the next name prompt; proposed receives the name it offered.
void answerName(const QString &name, QString *proposed = nullptr)
{
    whenModal<QDialog>([name, proposed](QDialog *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        // Read before setText overwrites the offer. The pointer has to stay valid until the dialog
        // is answered, so callers pass a local that lives past the trigger call.
        if (proposed)
            *proposed = edit->text();
        edit->setText(name);
        dialog->accept();
    });
}

// Answers the next message box with OK (or Cancel); text receives its text.
void answerMessage(bool ok, QString *text = nullptr)
{
    whenModal<QMessageBox>([ok, text](QMessageBox *box) {
        if (text)
            *text = box->text();
        QAbstractButton *button = box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel);
        // button() gives null when the box lacks that standard button; its first button is pressed
        // instead, so that the box does not stay open and block the test.
        if (!button)
            button = box->buttons().value(0);
        button->click();
    });
}

// Each test gets its own folder of rules and its own window, and drives the window through
// actions, clicks and keys. Commands that ask something need their answers set up beforehand with
// answerName or answerMessage.
class EditorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One package with two steps. RuleType=4 stands in the section named after the step
        // Products, and the page test depends on it.
        m_app.write(QStringLiteral("Rules/Shop/Rules.ini"),
                    QStringLiteral("[Options]\nRuleIndex=1\n[Rules]\nLists=%CurrentDir%\\Lists.ini\n"
                                   "Products=%CurrentDir%\\Products.ini\n[Products]\nRuleType=4\n"));
        m_app.write(QStringLiteral("Rules/Shop/Lists.ini"), QStringLiteral("[ItemStart]\nElementName=a\n"));
        // Saved without its item start: the test below adds it unsaved.
        m_app.write(QStringLiteral("Rules/Shop/Products.ini"),
                    QStringLiteral("[Items]\nName=Name\n[Start]\nElementName=h1\n"
                                   "[NameStart]\nElementName=h1\n[NameTextStart]\nValue=1\n[NameEnd]\nValue=1\n"));
        // Built after the files are written, because the tests expect Shop in the tree without
        // reloading. Packages written later need ReloadRules.
        m_window = std::make_unique<TfrmEditorMain>();
        m_window->Tester()->SetLibraryFile(QStringLiteral(PARSPROBE_PATH));
        m_window->show();
        // Clicks are aimed at the rectangles of tree rows, which need a window that is shown and
        // laid out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Destroys the window while the folder it works on still exists.
    void TearDown() override { m_window.reset(); }

    QModelIndex nodeIndex(const QString &package, const QString &step = QString())
    {
        // Walks root, packages and steps by name; an empty step asks for the package itself, and
        // an unknown name gives an invalid index. Commands change the tree, so look the index up
        // again before each use and do not keep it.
        TyaRuleTreeModel *model = m_window->RuleModel();
        const QModelIndex root = model->index(0, 0);
        for (int p = 0; p < model->rowCount(root); ++p) {
            const QModelIndex pack = model->index(p, 0, root);
            if (model->NodeOf(pack)->Name() != package)
                continue;
            if (step.isEmpty())
                return pack;
            for (int s = 0; s < model->rowCount(pack); ++s)
                if (model->NodeOf(model->index(s, 0, pack))->Name() == step)
                    return model->index(s, 0, pack);
        }
        return QModelIndex();
    }

    void clickNode(const QModelIndex &index)
    {
        QTreeView *view = m_window->RuleTreeView();
        ASSERT_TRUE(index.isValid());
        // Opens the parents and brings the row into view. visualRect is given in viewport
        // coordinates, so the click on a row out of sight would miss; for the same reason it goes
        // to the viewport and not to the view.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }

    QStringList packageNames()
    {
        // Names come in tree order, so comparing the list checks the order as well.
        QStringList names;
        TyaRuleTreeModel *model = m_window->RuleModel();
        const QModelIndex root = model->index(0, 0);
        for (int p = 0; p < model->rowCount(root); ++p)
            names.append(model->NodeOf(model->index(p, 0, root))->Name());
        return names;
    }

    EditorFixture m_app;
    std::unique_ptr<TfrmEditorMain> m_window;
};

TEST_F(EditorWindowTest, CreatesCopiesRenamesAndDeletesPackages)
{
    TyaEditorActions *a = m_window->Actions();
    EXPECT_EQ(packageNames(), QStringList({"Shop"}));

    answerName(QStringLiteral("Garden"));
    a->AddRule->trigger();
    EXPECT_TRUE(m_app.exists(QStringLiteral("Rules/Garden/Rules.ini")));
    EXPECT_EQ(packageNames(), QStringList({"Shop", "Garden"}));

    // Copy works on the package of the selected step.
    clickNode(nodeIndex(QStringLiteral("Shop"), QStringLiteral("Lists")));
    QString proposed;
    answerName(QStringLiteral("Shop-1"), &proposed);
    a->CopyRule->trigger();
    EXPECT_EQ(proposed, QStringLiteral("Shop-1"));
    EXPECT_TRUE(m_app.exists(QStringLiteral("Rules/Shop-1/Products.ini")));

    // The same name again is refused with the message.
    clickNode(nodeIndex(QStringLiteral("Shop")));
    QString message;
    answerName(QStringLiteral("Shop-1"));
    answerMessage(true, &message);
    a->CopyRule->trigger();
    EXPECT_EQ(message, QStringLiteral("The rule has already exists."));

    clickNode(nodeIndex(QStringLiteral("Shop-1"), QStringLiteral("Lists")));
    answerName(QStringLiteral("Links"));
    a->Rename->trigger();
    EXPECT_TRUE(nodeIndex(QStringLiteral("Shop-1"), QStringLiteral("Links")).isValid());
    EXPECT_TRUE(m_app.exists(QStringLiteral("Rules/Shop-1/Lists.ini")));

    clickNode(nodeIndex(QStringLiteral("Shop-1")));
    answerName(QStringLiteral("Details"));
    a->AddItem->trigger();
    EXPECT_TRUE(m_app.exists(QStringLiteral("Rules/Shop-1/Details.ini")));
    EXPECT_TRUE(nodeIndex(QStringLiteral("Shop-1"), QStringLiteral("Details")).isValid());

    // Cancel keeps the package; OK sends it to the trash.
    clickNode(nodeIndex(QStringLiteral("Shop-1")));
    answerMessage(false);
    a->DeleteRule->trigger();
    EXPECT_TRUE(m_app.exists(QStringLiteral("Rules/Shop-1")));
    answerMessage(true, &message);
    a->DeleteRule->trigger();
    // The question names what goes.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Confirm to delete?\n"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Shop-1"))) << message.toStdString();
    EXPECT_FALSE(m_app.exists(QStringLiteral("Rules/Shop-1")));
    EXPECT_EQ(packageNames(), QStringList({"Shop", "Garden"}));
}

// Follows the step Lists through two saves, then closes the tab of Products with an unsaved
// change.
TEST_F(EditorWindowTest, OpensNodesInTabsAndSavesWithABackup)
{
    TyaFileTabs *tabs = m_window->FileTabs();
    clickNode(nodeIndex(QStringLiteral("Shop"), QStringLiteral("Lists")));
    EXPECT_EQ(tabs->count(), 1); // the first tab is taken while it has no file
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Lists"));
    EXPECT_EQ(m_window->StatusText(), QStringLiteral("Lists"));
    clickNode(nodeIndex(QStringLiteral("Shop"), QStringLiteral("Products")));
    EXPECT_EQ(tabs->count(), 2);
    // Lists is open already, so the click returns to its tab at index 0 and adds no third one.
    clickNode(nodeIndex(QStringLiteral("Shop"), QStringLiteral("Lists")));
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(m_window->CurFileIndex(), 0);

    TyaCodeEditor *editor = tabs->ActiveEditor();
    const QString original = m_app.read(QStringLiteral("Rules/Shop/Lists.ini"));
    EXPECT_EQ(editor->text(), original);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral("x"));
    // The star marks unsaved text and goes away with the save. This save uses the keyboard, the
    // second one the action, so both ways are covered.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Lists*"));
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Lists"));
    // Kept for the check after the second save. The backup first holds the original, then this
    // text with the "x", and never the text just saved.
    const QString first = m_app.read(QStringLiteral("Rules/Shop/Lists.ini"));
    EXPECT_EQ(m_app.read(QStringLiteral("Rules/Shop/Lists.ini.bak")), original);
    QTest::keyClicks(editor, QStringLiteral("y"));
    m_window->Actions()->Save->trigger();
    // One backup, holding the text before the second save; line breaks kept.
    EXPECT_EQ(m_app.read(QStringLiteral("Rules/Shop/Lists.ini.bak")), first);
    EXPECT_TRUE(m_app.read(QStringLiteral("Rules/Shop/Lists.ini")).contains(QStringLiteral("\r\n")));

    // Closing an edited tab asks first; Cancel keeps it.
    tabs->setCurrentIndex(1);
    // Products gets a change so that closing has something to ask about. Cancel leaves two tabs,
    // OK leaves one, and the change goes with it.
    QTest::keyClicks(tabs->ActiveEditor(), QStringLiteral("z"));
    answerMessage(false);
    m_window->Actions()->Close->trigger();
    EXPECT_EQ(tabs->count(), 2);
    answerMessage(true);
    m_window->Actions()->Close->trigger();
    EXPECT_EQ(tabs->count(), 1);
}

// The full path: fetch a page, run the rule on it, then jump from a position in the output back
// into the page.
TEST_F(EditorWindowTest, LoadsAPageTestsTheRuleAsEditedAndGoesToAReportedPosition)
{
    TestHttpServer server;
    const std::string page = "<html><body>\r\n<h1>Teapot</h1>\r\n<a href=\"/buy\">Buy</a>\r\n</body></html>";
    // The handler runs later on a thread of the server, so it holds its own copy of the page. It
    // is registered before start, so the first request finds it.
    server.http().Get("/item.html", [page](const httplib::Request &, httplib::Response &res) {
        res.set_content(page, "text/html");
    });
    ASSERT_TRUE(server.start());
    TyaHtmlArea *area = m_window->HtmlArea();
    TyaRuleTester *tester = m_window->Tester();

    // No page: nothing runs and the library is not even loaded.
    clickNode(nodeIndex(QStringLiteral("Shop"), QStringLiteral("Products")));
    // Nothing asynchronous starts without a page, so the checks can follow directly.
    m_window->Actions()->TestRule->trigger();
    EXPECT_FALSE(tester->LibraryLoaded());
    EXPECT_TRUE(area->OutputEditor()->text().isEmpty());

    // The spy has to exist before the key press, or a quick signal could be missed.
    QSignalSpy loaded(area, &TyaHtmlArea::PageLoaded);
    area->AddressBox()->setText(server.url(QStringLiteral("/item.html")));
    QTest::keyClick(area->AddressBox(), Qt::Key_Return);
    ASSERT_TRUE(loaded.wait(10000));
    // Equal to the last character, line breaks included, because the positions reported later
    // count from the start of this text.
    EXPECT_EQ(area->HtmlEditor()->text(), QString::fromStdString(page));

    // An item start typed but not saved takes effect at once; the step's
    // RuleType (item pages) chooses the parser, not the folder's name.
    TyaCodeEditor *rule = m_window->FileTabs()->ActiveEditor();
    // The file on disk has no item start, so "/buy" in the output below can only come from this
    // unsaved text.
    rule->append(QStringLiteral("[ItemStart]\r\nElementName=a\r\nAttriName=href\r\n"
                                "[ItemTextStart]\r\nElementName=a\r\nAttriName=href\r\n"));
    // The result joins the step's name and the path of its rule set. Together they lead to the
    // section where RuleType=4 is stored.
    EXPECT_EQ(m_window->RuleKindOf(m_window->FileTabs()->ActivePath()),
              QStringLiteral("Products=") + m_app.file(QStringLiteral("Rules/Shop/Rules.ini")));
    QSignalSpy finished(tester, &TyaRuleTester::Finished);
    m_window->Actions()->TestRule->trigger();
    ASSERT_TRUE(finished.wait(10000));
    // This is the first argument of the first Finished signal.
    EXPECT_TRUE(finished.first().first().toBool());
    const QString output = area->OutputEditor()->text();
    // Teapot comes from the saved part of the rule, "/buy" from the part just appended.
    EXPECT_TRUE(output.contains(QStringLiteral("[HtmlItemText Geted: Teapot]"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[ItemText Geted: /buy]"))) << output.toStdString();
    // The run works on a copy of the edited text outside the package, and neither group nor others
    // may read the folder it lies in.
    EXPECT_TRUE(QFileInfo(tester->TempRuleFile()).absolutePath() != m_app.file(QStringLiteral("Rules/Shop")));
    EXPECT_EQ(QFile(QFileInfo(tester->TempRuleFile()).absolutePath()).permissions()
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              0);

    // A double click on the position of the item start shows that place.
    TyaCodeEditor *out = area->OutputEditor();
    // The list search compares whole lines, so "[ItemStart]" inside a longer line does not count.
    // It gives -1 when there is none, which the next check catches.
    const int itemLine = int(out->text().split(QLatin1Char('\n')).indexOf(QStringLiteral("[ItemStart]")));
    ASSERT_GE(itemLine, 0);
    // The position is on the fourth line below the heading. Should the output gain or lose a line
    // there, the check for "Pos=" fails first and shows what was found.
    const int posLine = itemLine + 4;
    const QString posText = out->text(posLine).trimmed();
    ASSERT_TRUE(posText.startsWith(QStringLiteral("Pos="))) << posText.toStdString();
    const qsizetype offset = posText.mid(4).toLongLong();
    // The line must be on screen before its pixels are asked for.
    out->setFirstVisibleLine(posLine);
    // Column 1 lies inside the word "Pos", and the two extra pixels move the point off the upper
    // edge of the line.
    const long at = out->positionFromLineIndex(posLine, 1);
    const QPoint point(int(out->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, at)),
                       int(out->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, at)) + 2);
    QTest::mouseDClick(out->viewport(), Qt::LeftButton, {}, point);
    // The double click has to do two things: bring the page's tab to the front and set the caret
    // to the number after "Pos=".
    EXPECT_EQ(area->Tabs()->currentWidget(), area->HtmlEditor());
    EXPECT_EQ(area->HtmlEditor()->CaretOffset(), offset);
    // That is the link's line (the page has CR LF line breaks).
    int line = -1, index = -1;
    area->HtmlEditor()->getCursorPosition(&line, &index);
    // Lines count from 0: the body, the heading, then the link.
    EXPECT_EQ(line, 2);
}

TEST_F(EditorWindowTest, WhyNotFiredNamesTheConditionThatFailed)
{
    // An item start that wants an "src" attribute: at a link's href it
    // does not hold, and the view says which line failed and why.
    clickNode(nodeIndex(QStringLiteral("Shop"), QStringLiteral("Lists")));
    TyaCodeEditor *rule = m_window->FileTabs()->ActiveEditor();
    // Set in the editor and not saved; the explanation uses the rule as it stands there.
    rule->setText(QStringLiteral("[Start]\r\nElementName=h1\r\n[ItemStart]\r\nElementName=a\r\nAttriName=src\r\n"));
    const QString page = QStringLiteral("<h1>Shop</h1>\r\n<a href=\"/buy\">Buy</a>");
    TyaHtmlArea *area = m_window->HtmlArea();
    area->HtmlEditor()->setText(page);
    // The address starts at 24: 13 characters of heading, 2 of line break, 9 up to the quote. One
    // more puts the caret inside the value at 25.
    area->HtmlEditor()->GotoOffset(page.indexOf(QStringLiteral("/buy")) + 1);

    TyaWhyView *view = m_window->WhyView();
    QSignalSpy explained(view, &TyaWhyView::Explained);
    m_window->Actions()->WhyNotFired->trigger();
    // wait only counts a signal that arrives after it is called, so the one spy serves both
    // explanations in this test.
    ASSERT_TRUE(explained.wait(10000));
    EXPECT_EQ(area->Tabs()->currentWidget(), view);
    EXPECT_TRUE(view->Summary().contains(QStringLiteral("\"/buy\""))) << view->Summary().toStdString();

    TyaWhyModel *model = view->Model();
    // The heading before the link has already met [Start], so the first condition not met is the
    // item start.
    const QModelIndex miss = model->FirstMiss();
    ASSERT_TRUE(miss.isValid());
    EXPECT_EQ(model->data(miss).toString(), QStringLiteral("[ItemStart]"));
    // ElementName=a holds, AttriName=src does not: it was "href".
    ASSERT_EQ(model->rowCount(miss), 2);
    auto cell = [&](int row, int column) { return model->data(model->index(row, column, miss)).toString(); };
    EXPECT_EQ(cell(0, TyaWhyModel::ItemColumn), QStringLiteral("ElementName"));
    EXPECT_EQ(cell(0, TyaWhyModel::ResultColumn), QStringLiteral("\u2713"));
    EXPECT_EQ(cell(1, TyaWhyModel::ItemColumn), QStringLiteral("AttriName"));
    EXPECT_EQ(cell(1, TyaWhyModel::ActualColumn), QStringLiteral("href"));
    EXPECT_EQ(cell(1, TyaWhyModel::ExpectedColumn), QStringLiteral("src"));
    EXPECT_EQ(cell(1, TyaWhyModel::ComparisonColumn), QStringLiteral("equals"));
    EXPECT_EQ(cell(1, TyaWhyModel::ResultColumn), QStringLiteral("\u2717"));

    // Typing a text of the page explains the token that holds it: the
    // heading, where the content starts.
    view->FindBox()->setText(QStringLiteral("Shop"));
    // The second way to choose a token: by its text and not by the caret.
    QTest::keyClick(view->FindBox(), Qt::Key_Return);
    ASSERT_TRUE(explained.wait(10000));
    EXPECT_TRUE(view->Summary().contains(QStringLiteral("\"Shop\""))) << view->Summary().toStdString();
    // Indexes are taken afresh, since miss belongs to the explanation before this one.
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("[Start]"));
    EXPECT_EQ(model->data(model->index(0, TyaWhyModel::StateColumn)).toString(), QStringLiteral("Start"));
}

TEST_F(EditorWindowTest, WhyNotFiredOnTheDemoPackageAndAListPage)
{
    // The demo package's list step on a page of the demo shop: the link at
    // the top of the page is no product because the list has not begun
    // there, and the view says so by the line of [Start] that failed.
    auto source = [](const QString &name) {
        QFile file(QStringLiteral(TRAWLEX_SOURCE_DIR "/") + name);
        // EXPECT and not ASSERT: ASSERT returns without a value, which a function that gives back
        // a string does not allow.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return QString::fromUtf8(file.readAll());
    };
    for (const QString &name : {QStringLiteral("Rules.ini"), QStringLiteral("Lists.ini")})
        m_app.write(QStringLiteral("Rules/Demo/") + name, source(QStringLiteral("examples/Rules/Demo/") + name));
    // The window was built before these files existed, so the tree does not know Demo until it is
    // reloaded.
    m_window->Actions()->ReloadRules->trigger();
    clickNode(nodeIndex(QStringLiteral("Demo"), QStringLiteral("Lists")));
    const QString page = source(QStringLiteral("examples/demo-site/category/cups/page-1.html"));
    TyaHtmlArea *area = m_window->HtmlArea();
    area->HtmlEditor()->setText(page);
    // Searching with the brackets finds the link's text and not the same words elsewhere; adding 1
    // steps over ">" onto the "D".
    area->HtmlEditor()->GotoOffset(page.indexOf(QStringLiteral(">Demo Shop<")) + 1);

    TyaWhyView *view = m_window->WhyView();
    QSignalSpy explained(view, &TyaWhyView::Explained);
    m_window->Actions()->WhyNotFired->trigger();
    ASSERT_TRUE(explained.wait(10000));
    EXPECT_TRUE(view->Summary().contains(QStringLiteral("\"Demo Shop\""))) << view->Summary().toStdString();
    TyaWhyModel *model = view->Model();
    const QModelIndex miss = model->FirstMiss();
    ASSERT_TRUE(miss.isValid());
    EXPECT_EQ(model->data(miss).toString(), QStringLiteral("[Start]"));
    // Rows of the model follow the order of the token's items, so the row of the miss is also its
    // index there.
    const TyaLineExplain *failed = model->Token().Items[size_t(miss.row())].FailedLine();
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->Name, QStringLiteral("ElementName"));
    EXPECT_EQ(failed->Actual, QStringLiteral("a"));
    // The list begins at a "ul" element, but the token under the caret belongs to an "a".
    EXPECT_EQ(failed->Expected, QStringLiteral("ul"));

    // At a product's link in the list the item starts.
    area->HtmlEditor()->GotoOffset(page.indexOf(QStringLiteral("/item/cups-0001.html")) + 1);
    m_window->Actions()->WhyNotFired->trigger();
    ASSERT_TRUE(explained.wait(10000));
    // All items of the token are looked through, because the place of ItemStart among them is not
    // fixed here. The names have no brackets in this list, unlike the ones the model shows.
    bool started = false;
    for (const TyaItemExplain &item : model->Token().Items)
        started = started || (item.ItemName == QStringLiteral("ItemStart") && item.Result);
    EXPECT_TRUE(started) << view->Summary().toStdString();
}

} // namespace
