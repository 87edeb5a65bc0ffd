// What the rule being edited finds, shown while it is typed: the records
// table, the closest misses, Check Rules and the marked names; pointing at
// the page as a browser shows it; the trash made when it is missing.

#include "../render/RenderTestSupport.h"
#include "EditorFixture.h"
#include "TempDir.h"
#include "TestHttpServer.h"

#include "Editor/TfrmEditorMain.h"
#include "Editor/TyaCodeEditor.h"
#include "Editor/TyaEditorSettings.h"
#include "Editor/TyaEditorActions.h"
#include "Editor/TyaFileTabs.h"
#include "Editor/TyaHtmlArea.h"
#include "Editor/TyaNameMarks.h"
#include "Editor/TyaPageMap.h"
#include "Editor/TyaPageView.h"
#include "Editor/TyaProblemsView.h"
#include "Editor/TyaRecordsRunner.h"
#include "Editor/TyaRecordsView.h"
#include "Editor/TyaRulePackages.h"
#include "Editor/TyaRuleTester.h"
#include "Editor/TyaWhyView.h"
#include "Editor/models/TyaRecordsModel.h"
#include "shared/TyaIniFile.h"
#include "shared/yMoveToTrash.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A list page of the shop: 40 products between a menu and a footer.
QString shopPage(int count = 40)
{
    // The rules below depend on three regions: the menu's two links come before the list, the
    // products lie inside it, and the foot's link comes after it. A rule that begins or ends in
    // the wrong place therefore shows up as a different row count.
    QString html = QStringLiteral("<html><head><title>Shop</title></head><body>\n"
                                  "<div class=\"menu\"><a href=\"/\">Home</a> <a href=\"/about.html\">About</a></div>\n"
                                  "<h1>All products</h1>\n<ul class=\"products\">\n");
    // Counting from 1 means record row r holds product r + 1: row 0 is /p/1.html. One arg call
    // fills all three places of %1, so the link, name and price agree.
    for (int i = 1; i <= count; ++i)
        html += QStringLiteral("<li><a href=\"/p/%1.html\" class=\"name\">Product %1</a> "
                               "<span class=\"price\">%1.00</span></li>\n")
                    .arg(i);
    html += QStringLiteral("</ul>\n<div class=\"foot\"><a href=\"/contact.html\">Contact</a></div>\n</body></html>\n");
    return html;
}

// Polls done while the event loop runs, which lets timers, signals and page callbacks arrive. A
// plain sleep would block them. Returns false if done still does not hold when the time is up.
bool waitFor(const std::function<bool()> &done, int msecs = 10000)
{
    return QTest::qWaitFor(done, msecs);
}

class EditorPointingTest : public ::testing::Test
{
protected:
    // The package is on disk before the window is made. A test that changes Rules.ini later has to
    // call LoadRuleTree itself. A failed ASSERT in here also keeps the test body from running.
    void SetUp() override
    {
        m_app.write(QStringLiteral("Rules/Shop/Rules.ini"),
                    QStringLiteral("[Options]\nRuleIndex=1\n[Rules]\nNames=%CurrentDir%\\Names.ini\n"
                                   "Lists=%CurrentDir%\\Lists.ini\n[Lists]\nRuleType=3\n"));
        m_app.write(QStringLiteral("Rules/Shop/Names.ini"), QString());
        // The list begins at the ul whose class is "products" and ends at the div whose class is
        // "foot", and each link's href between them is one item. On shopPage(12) that gives 12
        // records, without the menu's links or the contact link.
        m_app.write(QStringLiteral("Rules/Shop/Lists.ini"),
                    QStringLiteral("[Start]\nElementName=ul\nAttriName=class\nText=products\n"
                                   "[End]\nElementName=div\nAttriName=class\nText=foot\n[ItemStart]\nElementName=a\nAttriName=href\n"
                                   "[ItemTextStart]\nElementName=a\nAttriName=href\n"
                                   "[ItemTextEnd]\nAttriName=href,0,1\n[ElementEnd-a]\nName=ItemEnd\nValue=1\n"));
        m_window = std::make_unique<TfrmEditorMain>();
        m_window->RecordsRunner()->SetDelay(50);
        m_window->show();
        // Later clicks are aimed at visible rows by their coordinates, so the window has to be on
        // screen and laid out first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // The window goes while the fixture's folder still exists. A test may already have reset the
    // pointer to see what closing stores; resetting it again does nothing.
    void TearDown() override { m_window.reset(); }

    // Takes the step's file name without .ini. The returned editor is that of the active tab, so
    // this relies on OpenFiles bringing the opened file to the front.
    TyaCodeEditor *open(const QString &step)
    {
        m_window->OpenFiles({m_app.file(QStringLiteral("Rules/Shop/%1.ini").arg(step))});
        return m_window->FileTabs()->ActiveEditor();
    }

    int recordRows() const { return m_window->RecordsView()->Model()->rowCount(); }

    // Declared before the window so that it is built first and destroyed last.
    EditorFixture m_app;
    std::unique_ptr<TfrmEditorMain> m_window;
};

TEST_F(EditorPointingTest, AnEditRefreshesTheRecordsAndARowShowsItsTextInThePage)
{
    TyaCodeEditor *rule = open(QStringLiteral("Lists"));
    m_window->HtmlArea()->SetAddress(QStringLiteral("http://shop.test/list/"));
    m_window->HtmlArea()->HtmlEditor()->setText(shopPage(12));
    // The links come out absolute, as a run writes them.
    ASSERT_TRUE(waitFor([&] { return recordRows() == 12; })) << recordRows() << " " << m_window->RecordsView()->Model()->index(0, 0).data().toString().toStdString();
    TyaRecordsModel *model = m_window->RecordsView()->Model();
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("http://shop.test/p/1.html"));
    EXPECT_TRUE(m_window->RecordsView()->Summary().startsWith(QStringLiteral("Results: 12 ("))) << m_window->RecordsView()->Summary().toStdString();

    // Two edits in a row: the first run is cancelled, the table shows the last.
    QSignalSpy finished(m_window->RecordsRunner(), &TyaRecordsRunner::Finished);
    // Both edits happen without a return to the event loop, so no delayed run can start between
    // them. On its own, this one would find nothing.
    rule->setText(rule->text().replace(QStringLiteral("Text=products"), QStringLiteral("Text=nothing")));
    rule->setText(rule->text()
                      .replace(QStringLiteral("ElementName=ul"), QStringLiteral("ElementName=div"))
                      .replace(QStringLiteral("Text=nothing"), QStringLiteral("Text=menu")));
    // Not being busy is no proof by itself, since that also holds while the delayed run has yet to
    // start. The count shows that a run has really ended.
    ASSERT_TRUE(waitFor([&] { return finished.count() > 0 && !m_window->RecordsRunner()->Busy(); }));
    EXPECT_EQ(finished.count(), 1);
    // From the menu on: its two links and the products'.
    EXPECT_EQ(recordRows(), 14);

    // A click on a row selects the link as the page writes it.
    QTableView *table = m_window->RecordsView()->Table();
    // Rows 0 and 1 are now the menu's links and row 2 is product 1, so row 3 is product 2.
    const QModelIndex second = model->index(3, 0);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(second).center());
    // The table holds the absolute address, but the source only contains the relative one, so the
    // selection has to be the page's own text.
    EXPECT_EQ(m_window->HtmlArea()->HtmlEditor()->selectedText(), QStringLiteral("/p/2.html"));
}

TEST_F(EditorPointingTest, NothingFoundShowsTheClosestMissAndTheWhyViewOpensAtIt)
{
    TyaCodeEditor *rule = open(QStringLiteral("Lists"));
    m_window->HtmlArea()->HtmlEditor()->setText(shopPage(3));
    // Waiting for the 3 rows first makes sure that the empty table seen later comes from the edit
    // and not from a run that has not happened yet.
    ASSERT_TRUE(waitFor([&] { return recordRows() == 3; }));
    // Two letters change places, so the list's beginning matches nowhere and no item can start,
    // though the item conditions themselves are still right.
    rule->setText(rule->text().replace(QStringLiteral("Text=products"), QStringLiteral("Text=produtcs")));
    ASSERT_TRUE(waitFor([&] { return recordRows() == 0 && !m_window->RecordsView()->MissText().isEmpty(); }));
    const QString misses = m_window->RecordsView()->MissText();
    EXPECT_TRUE(misses.contains(QStringLiteral("Start: never fired in "))) << misses.toStdString();
    EXPECT_TRUE(misses.contains(QStringLiteral("Text=produtcs \u2717 (was: products)"))) << misses.toStdString();
    const qsizetype at = misses.indexOf(QStringLiteral("closest at token "));
    ASSERT_GE(at, 0);
    // The phrase searched for is 17 characters long, so the rest begins with the number, and
    // section cuts it at the next space: "closest at token 21 ..." gives 21. The number is used to
    // check that both ways into the Why view lead to the same token.
    const int token = misses.mid(at + 17).section(QLatin1Char(' '), 0, 0).toInt();

    auto *missBox = m_window->RecordsView()->findChild<QWidget *>(QStringLiteral("RecordsMisses"));
    ASSERT_NE(missBox, nullptr);
    QSignalSpy explained(m_window->WhyView(), &TyaWhyView::Explained);
    // A scroll area gets its mouse events on its viewport, which Qt names qt_scrollarea_viewport.
    // With no position given, the click goes to the middle.
    QTest::mouseDClick(missBox->findChild<QWidget *>(QStringLiteral("qt_scrollarea_viewport")), Qt::LeftButton);
    ASSERT_TRUE(explained.wait(10000));
    EXPECT_EQ(m_window->HtmlArea()->Tabs()->currentWidget(), m_window->WhyView());
    EXPECT_TRUE(m_window->WhyView()->Summary().startsWith(QStringLiteral("Token %1 of ").arg(token)))
        << m_window->WhyView()->Summary().toStdString();

    // Test Rule ends its report with the same misses; Why Not Fired? with
    // the caret still at the page's start opens at the closest one.
    m_window->Tester()->SetLibraryFile(QStringLiteral(PARSPROBE_PATH));
    QSignalSpy tested(m_window->Tester(), &TyaRuleTester::Finished);
    m_window->TestRule();
    ASSERT_TRUE(tested.wait(10000));
    TyaCodeEditor *outputEditor = m_window->HtmlArea()->OutputEditor();
    // The report is polled for its closing part rather than read as soon as Finished arrives, so
    // the test does not depend on which of the two comes first.
    EXPECT_TRUE(waitFor([&] { return outputEditor->text().contains(QStringLiteral("Nothing found; closest misses:")); }))
        << outputEditor->text().toStdString();
    const QString output = outputEditor->text();
    EXPECT_TRUE(output.contains(QStringLiteral("Text=produtcs \u2717 (was: products)")));
    m_window->HtmlArea()->HtmlEditor()->GotoOffset(0);
    m_window->Actions()->WhyNotFired->trigger();
    // The same spy serves again: wait looks for a further signal and is not satisfied by the one
    // from the double click.
    ASSERT_TRUE(explained.wait(10000));
    EXPECT_TRUE(m_window->WhyView()->Summary().startsWith(QStringLiteral("Token %1 of ").arg(token)));
}

TEST_F(EditorPointingTest, CheckRulesListsTheProblemsAndAClickGoesToTheLine)
{
    // Replaces the package from SetUp: Gone names a file that is never written, and Lists is no
    // longer a step, although its file stays on disk.
    m_app.write(QStringLiteral("Rules/Shop/Rules.ini"),
                QStringLiteral("[Options]\nRuleIndex=1\n[Rules]\nNames=%CurrentDir%\\Names.ini\n"
                               "Gone=%CurrentDir%\\Gone.ini\n"));
    m_app.write(QStringLiteral("Rules/Shop/Names.ini"),
                QStringLiteral("[Start]\nElementName=ul\n[ItemStart]\nElementName=a\nTxt=name\n"));
    // The window was made with the earlier Rules.ini, so the tree has to be read again before the
    // check.
    m_window->LoadRuleTree();
    open(QStringLiteral("Names"));
    m_window->Actions()->CheckRules->trigger();
    QListWidget *list = m_window->ProblemsView()->List();
    EXPECT_EQ(m_window->HtmlArea()->Tabs()->currentWidget(), m_window->ProblemsView());
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    const QString all = lines.join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("error: ")) && all.contains(QStringLiteral("Gone"))) << all.toStdString();
    // With a regular expression, indexOf matches the whole string, so the pattern needs .* at both
    // ends to find a part of a line. The result is also the row to click, as lines were collected
    // in list order.
    const int txt = int(lines.indexOf(QRegularExpression(QStringLiteral(".*\\[ItemStart\\]: Txt is no parameter.*"))));
    ASSERT_GE(txt, 0) << all.toStdString();

    // Brings another file to the front, so that the click has to switch back to Names.ini and not
    // just move the caret.
    open(QStringLiteral("Lists"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(txt)).center());
    EXPECT_TRUE(m_window->FileTabs()->ActivePath().endsWith(QStringLiteral("Shop/Names.ini")));
    int line = -1;
    int column = -1;
    m_window->FileTabs()->ActiveEditor()->getCursorPosition(&line, &column);
    // Lines count from 0: [Start] is 0, ElementName=ul 1, [ItemStart] 2, ElementName=a 3 and
    // Txt=name 4.
    EXPECT_EQ(line, 4);
}

TEST(EditorNameMarksTest, MarksUnknownNamesNearKnownOnes)
{
    // Lines count from 0. The cases cover a section name, a parameter name, and an indented
    // parameter whose mark must leave out the leading spaces.
    const struct {
        const char *text;
        int line;
        const char *name;
        const char *nearest;
    } cases[] = {
        {"[ItemStrat]\nElementName=a\n", 0, "ItemStrat", "ItemStart"},
        {"[ItemStart]\nElemntName=a\n", 1, "ElemntName", "ElementName"},
        {"[Start]\n  PrevTxt=x\n", 1, "PrevTxt", "PrevText"},
    };
    for (const auto &c : cases) {
        const auto marks = TyaNameMarks::Find(QString::fromUtf8(c.text));
        // Exactly one mark also proves that the correct names beside the wrong one are left alone.
        ASSERT_EQ(marks.size(), 1u) << c.text;
        EXPECT_EQ(marks[0].Line, c.line) << c.text;
        EXPECT_EQ(marks[0].Name, QString::fromUtf8(c.name));
        EXPECT_EQ(marks[0].Nearest, QString::fromUtf8(c.nearest));
    }
    // Known names, a section some value names, parameters and sub-items stay unmarked.
    EXPECT_TRUE(TyaNameMarks::Find(QStringLiteral("[ItemStart]\nElementName=a\nSubItem=Mine\n[Mine]\nText=x\n"
                                                  "[ElementEnd-li]\nName=ItemEnd\n%Url%=1\n"))
                    .empty());
}

TEST_F(EditorPointingTest, UnknownNamesAreMarkedWhileTyping)
{
    TyaCodeEditor *rule = open(QStringLiteral("Names"));
    rule->setFocus();
    QTest::keyClicks(rule, QStringLiteral("[ItemStrat]"));
    ASSERT_TRUE(waitFor([&] { return !rule->annotation(0).isEmpty(); }, 3000));
    EXPECT_TRUE(rule->annotation(0).contains(QStringLiteral("did you mean ItemStart?")));
}

TEST_F(EditorPointingTest, DeletingWithoutADataFolderUsesAFreshTrash)
{
    // No ~/.local/share (nor XDG_DATA_HOME's folder): the trash is made there,
    // nothing lands in the current folder.
    const QString dataHome = m_app.file(QStringLiteral("home/.local/share"));
    qputenv("XDG_DATA_HOME", dataHome.toUtf8());
    const QString oldCurrent = QDir::currentPath();
    // If the trash folders were made with a relative path, they would appear here, where the last
    // two checks look for them. The current folder belongs to the whole process and is put back
    // right after the call.
    QDir::setCurrent(m_app.path());
    // The path names only Rules.ini, but the package's whole folder goes, which is why Names.ini
    // is looked for under files/Shop.
    const auto result = TyaRulePackages::DeleteRule(m_app.file(QStringLiteral("Rules/Shop/Rules.ini")));
    QDir::setCurrent(oldCurrent);
    EXPECT_EQ(result, TyaRulePackages::Done);
    EXPECT_FALSE(m_app.exists(QStringLiteral("Rules/Shop")));
    EXPECT_TRUE(QFileInfo::exists(dataHome + QStringLiteral("/Trash/files/Shop/Names.ini")));
    EXPECT_TRUE(QFileInfo::exists(dataHome + QStringLiteral("/Trash/info/Shop.trashinfo")));
    EXPECT_FALSE(m_app.exists(QStringLiteral("files")));
    EXPECT_FALSE(m_app.exists(QStringLiteral("info")));

    // A trash that cannot be made is said, and the file stays.
    m_app.write(QStringLiteral("blocker"), QStringLiteral("a file where the data folder should be"));
    // The data folder's path now leads to a plain file, so no Trash folder can be created below
    // it.
    qputenv("XDG_DATA_HOME", m_app.file(QStringLiteral("blocker")).toUtf8());
    const QString kept = m_app.write(QStringLiteral("kept.txt"), QStringLiteral("x"));
    QString error;
    EXPECT_FALSE(yMoveToTrash(kept, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be made"))) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(kept));
}

TEST_F(EditorPointingTest, TabsOfSameNamedStepsAreToldApartAndRenameRenamesTheTab)
{
    m_app.write(QStringLiteral("Rules/Garden/Rules.ini"), QStringLiteral("[Rules]\nNames=%CurrentDir%\\Names.ini\n"));
    m_app.write(QStringLiteral("Rules/Garden/Names.ini"), QString());
    TyaFileTabs *tabs = m_window->FileTabs();
    // The window's empty first tab takes this file, so Shop is tab 0 and Garden becomes tab 1.
    tabs->OpenFile(QStringLiteral("Names"), m_app.file(QStringLiteral("Rules/Shop/Names.ini")));
    tabs->OpenFile(QStringLiteral("Names"), m_app.file(QStringLiteral("Rules/Garden/Names.ini")));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Shop/Names"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Garden/Names"));
    tabs->RenameFile(m_app.file(QStringLiteral("Rules/Garden/Names.ini")), QStringLiteral("Plants"));
    // Once the other tab is called Plants, nothing clashes any more and the package prefix goes
    // from this tab too. The renamed step keeps its file, Names.ini.
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Names"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Plants"));
}

TEST_F(EditorPointingTest, SplitterPositionsAreStoredWhenTheWindowCloses)
{
    auto *main = m_window->findChild<QSplitter *>(QStringLiteral("MainSplitter"));
    ASSERT_NE(main, nullptr);
    QList<int> sizes = main->sizes();
    // The second pane takes up the difference, so the total stays the same: 250 and 800 become 321
    // and 729, both 1050 together.
    sizes[1] += sizes[0] - 321;
    sizes[0] = 321;
    main->setSizes(sizes);
    // Read back rather than taken as 321, because the splitter may adjust the sizes to the limits
    // of its panes.
    const int left = main->sizes().value(0);
    m_window->close();
    m_window.reset();
    // Without this, the settings could come from the values held in memory and would not show that
    // they reached the file.
    TyaIniFile::clearCache();
    TyaEditorSettings settings;
    settings.Read();
    EXPECT_EQ(settings.RuleListWidth, left);
}

TEST(EditorRecordsTest, ItemPagesGiveOneRecordWithAColumnPerField)
{
    TempDir dir;
    const QString ruleSet = dir.writeText(QStringLiteral("Shop/Rules.ini"),
                                          QStringLiteral("[Rules]\r\nProduct=%CurrentDir%\\Product.ini\r\n"
                                                         "[Product]\r\nRuleType=4\r\n"));
    const QString rule = dir.writeText(
        QStringLiteral("Shop/Product.ini"),
        QStringLiteral("[Items]\r\nName=Name\r\nImage=Image\r\n[Start]\r\nElementName=h1\r\n"
                       "[NameStart]\r\nElementName=h1\r\n[NameTextStart]\r\nValue=1\r\n[NameEnd]\r\nValue=1\r\n"
                       "[ImageStart]\r\nElementName=img\r\nAttriName=src\r\n[ImageTextStart]\r\nValue=1\r\n"
                       "[ImageEnd]\r\nValue=1\r\n[Image]\r\nIsLink=1\r\n"));
    TyaRecordsInput input;
    // The kind is the step's name, an equals sign and the path of the Rules.ini, where the step's
    // own section gives its RuleType.
    input.Kind = QStringLiteral("Product=") + ruleSet;
    input.Html = QStringLiteral("<html><body><h1>Teapot</h1><img src=\"/img/t.png\"></body></html>");
    input.Url = QStringLiteral("http://shop.test/p/1.html");
    // Run is called directly with its input, so no window, delay or signal is involved and the
    // result is there on return.
    const TyaRecordsResult result = TyaRecordsRunner::Run(input, rule);
    ASSERT_TRUE(result.Ok) << result.Error.toStdString();
    EXPECT_EQ(result.Columns, QStringList({QStringLiteral("Name"), QStringLiteral("Image")}));
    ASSERT_EQ(result.Rows.size(), 1u);
    EXPECT_EQ(result.Rows[0].value(0), QStringLiteral("Teapot"));
    // Image has IsLink=1, so its src is completed with the page's address; Name has no such
    // section and stays plain text.
    EXPECT_EQ(result.Rows[0].value(1), QStringLiteral("http://shop.test/img/t.png"));
}

// The rendered page: shown, and the place of an element from its own layout.
class EditorPageViewTest : public EditorPointingTest
{
protected:
    void SetUp() override
    {
        // The engine itself trips the sanitizers (a sized delete of its own).
        RENDER_TEST_GUARD();
        // Comes after the guard so that no window or browser view is made where the guard leaves
        // this function. TearDown copes with the empty pointer.
        EditorPointingTest::SetUp();
    }

    // Shows the Page tab with the loaded page; false when the browser engine
    // does not come up here.
    bool showPage()
    {
        m_window->HtmlArea()->Tabs()->setCurrentWidget(m_window->PageView());
        // Starting the browser engine can take far longer than the other waits, hence the 30
        // seconds.
        return waitFor([&] { return m_window->PageView()->PageReady(); }, 30000);
    }

    // The centre of an element, found by the page's own layout.
    QPoint centreOf(const QString &selector)
    {
        // Stays null when the script gives no four numbers, for instance because nothing matches
        // the selector. The centre is then (0, 0), which clickElement refuses.
        QRectF rect;
        bool done = false;
        // The answer comes later through the event loop. The script scrolls first and measures
        // afterwards, because the rectangle is relative to the visible part: left 40, top 300,
        // width 80 and height 20 give the point (80, 310).
        m_window->PageView()->Web()->page()->runJavaScript(
            QStringLiteral("(function(){var e=document.querySelector('%1');e.scrollIntoView({block:'center'});"
                           "var r=e.getBoundingClientRect();"
                           "return [r.left, r.top, r.width, r.height];})()")
                .arg(selector),
            [&](const QVariant &value) {
                const QVariantList v = value.toList();
                if (v.size() == 4)
                    rect = QRectF(v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble());
                done = true;
            });
        waitFor([&] { return done; }, 5000);
        return rect.center().toPoint();
    }

    // An ASSERT in here leaves only this helper; the calling test is marked as failed but runs on.
    void clickElement(const QString &selector)
    {
        const QPoint at = centreOf(selector);
        // The web view passes its input to an inner widget, its focus proxy, so the click has to
        // be sent there to reach the page.
        QWidget *target = m_window->PageView()->Web()->focusProxy();
        ASSERT_NE(target, nullptr);
        ASSERT_FALSE(at.isNull()) << selector.toStdString();
        QSignalSpy picked(m_window->PageView(), &TyaPageView::ElementPicked);
        QTest::mouseClick(target, Qt::LeftButton, {}, at);
        ASSERT_TRUE(picked.wait(10000)) << selector.toStdString();
    }

    QStringList offers() const
    {
        QStringList texts;
        QListWidget *list = m_window->PageView()->Offers();
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    // Returns the row of the first offer containing the text, or -1 if there is none, so callers
    // check for at least 0.
    int offerWith(const QString &part) const
    {
        const QStringList texts = offers();
        for (int i = 0; i < texts.size(); ++i)
            if (texts[i].contains(part))
                return i;
        return -1;
    }

    void moveCaretToEnd(TyaCodeEditor *editor)
    {
        const int last = editor->lines() - 1;
        editor->setCursorPosition(last, editor->lineLength(last));
    }
};

TEST_F(EditorPageViewTest, AClickOnAnElementOffersConditionsThatSelectIt)
{
    TyaCodeEditor *rule = open(QStringLiteral("Names"));
    rule->setText(QStringLiteral("[ItemTextStart]\r\n"));
    moveCaretToEnd(rule);
    m_window->HtmlArea()->HtmlEditor()->setText(shopPage(5));
    if (!showPage())
        GTEST_SKIP() << "the browser engine does not start in this environment";
    clickElement(QStringLiteral("li:nth-child(3) a.name"));
    // Its text is selected in the source, and the offers name the section.
    EXPECT_EQ(m_window->HtmlArea()->HtmlEditor()->selectedText(), QStringLiteral("Product 3"));
    auto *caption = m_window->PageView()->findChild<QLabel *>(QStringLiteral("PickCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->text().contains(QStringLiteral("[ItemTextStart]"))) << caption->text().toStdString();
    // One offer selects that token alone; one selects every product name.
    EXPECT_GE(offerWith(QStringLiteral("ElementName=a, AttriName=, Text=Product 3  (1 tokens)")), 0)
        << offers().join(QLatin1Char('\n')).toStdString();
    // The class value "name" comes just before each product's text, so this condition fits all 5
    // products, while the text itself fits one.
    EXPECT_GE(offerWith(QStringLiteral("PrevText=name  (5 tokens)")), 0) << offers().join(QLatin1Char('\n')).toStdString();
}

// A new author: two product names clicked for each section, the offered
// conditions taken, and the table holds the 40 products.
TEST_F(EditorPageViewTest, ANewAuthorWritesAWorkingRuleByClickingTwoProductNames)
{
    TestHttpServer server;
    const QString page = shopPage(40);
    // The handler keeps its own copy of the page, as it answers requests outside this function's
    // flow.
    server.http().Get("/list.html", [page](const httplib::Request &, httplib::Response &res) {
        res.set_content(page.toStdString(), "text/html; charset=utf-8");
    });
    ASSERT_TRUE(server.start());
    TyaHtmlArea *area = m_window->HtmlArea();
    area->AddressBox()->setText(server.url(QStringLiteral("/list.html")));
    QSignalSpy loaded(area, &TyaHtmlArea::PageLoaded);
    area->LoadPage();
    // wait only sees signals that come after it is called, so a load that has already finished is
    // covered by the count.
    ASSERT_TRUE(loaded.count() > 0 || loaded.wait(10000));

    TyaCodeEditor *rule = open(QStringLiteral("Names"));
    rule->setFocus();
    QTest::keyClicks(rule, QStringLiteral("[ItemStart]"));
    QTest::keyClick(rule, Qt::Key_Return);
    if (!showPage())
        GTEST_SKIP() << "the browser engine does not start in this environment";

    for (const QString &section : {QStringLiteral("ItemStart"), QStringLiteral("ItemTextStart")}) {
        // The first header was typed before the page was shown. For the second, the caret must
        // first leave the conditions just taken, or the new header would land among them.
        if (section != QLatin1String("ItemStart")) {
            moveCaretToEnd(rule);
            QTest::keyClicks(rule, QLatin1Char('[') + section + QLatin1Char(']'));
            QTest::keyClick(rule, Qt::Key_Return);
        }
        clickElement(QStringLiteral("li:nth-child(2) a.name"));
        // The second click leaves conditions that fit both products: Text=Product 2 would fit one
        // token only, whereas the offer sought here takes all 40.
        clickElement(QStringLiteral("li:nth-child(7) a.name"));
        const int all = offerWith(QStringLiteral("(40 tokens)"));
        ASSERT_GE(all, 0) << offers().join(QLatin1Char('\n')).toStdString();
        m_window->PageView()->Offers()->setCurrentRow(all);
        // The button takes the current row, so the row has to be set before the click.
        QTest::mouseClick(m_window->PageView()->UseButton(), Qt::LeftButton);
    }
    ASSERT_TRUE(waitFor([&] { return recordRows() == 40; }))
        << recordRows() << "\n" << rule->text().toStdString() << m_window->RecordsView()->MissText().toStdString();
    TyaRecordsModel *model = m_window->RecordsView()->Model();
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Product 1"));
    EXPECT_EQ(model->index(39, 0).data().toString(), QStringLiteral("Product 40"));
    // What the rule takes is marked in the page.
    bool marked = false;
    bool answered = false;
    // The marks are counted from the application's script world, which has its own variables but
    // shares the page's elements and their attributes.
    m_window->PageView()->Web()->page()->runJavaScript(
        QStringLiteral("document.querySelectorAll('[data-trawlex-mark]').length"), QWebEngineScript::ApplicationWorld,
        [&](const QVariant &count) {
            marked = count.toInt() == 40;
            answered = true;
        });
    // Waiting for the answer keeps a late reply apart from a wrong count; both would otherwise
    // leave marked false.
    ASSERT_TRUE(waitFor([&] { return answered; }, 5000));
    EXPECT_TRUE(marked);
}

} // namespace

