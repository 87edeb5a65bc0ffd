// The editor on a web archive: a page of it picked from its list and shown,
// and the step's rule, edited and not saved, run over every page, its
// records shown with the difference against the saved rule.

#include "EditorFixture.h"
#include "QtPrinters.h"

#include "Editor/TfrmArchivePages.h"
#include "Editor/TfrmEditorMain.h"
#include "Editor/TyaArchiveCommands.h"
#include "Editor/TyaCodeEditor.h"
#include "Editor/TyaEditorActions.h"
#include "Editor/TyaFileTabs.h"
#include "Editor/TyaHtmlArea.h"
#include "Editor/models/TyaRuleTreeModel.h"
#include "core/net/TyaWarcWriter.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Reads a file of the source tree as UTF-8. A file that cannot be opened marks the test as failed
// but does not stop it; the text is then empty.
QString source(const QString &name)
{
    QFile file(QStringLiteral(TRAWLEX_SOURCE_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(file.readAll());
}

const QString kShop = QStringLiteral("http://shop.test/category/cups/");

// Each test gets its own rule files, archive and shown window. Members are destroyed in reverse
// order, so the window goes before the m_app it was created under; keep m_window declared last.
class ArchivePagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The rules are written before the window is created further down.
        for (const QString &name : {QStringLiteral("Rules.ini"), QStringLiteral("Lists.ini")})
            m_app.write(QStringLiteral("Rules/Demo/") + name, source(QStringLiteral("examples/Rules/Demo/") + name));
        // Two list pages of the shop and a picture, as a run recorded them.
        m_archive = m_app.file("shop.warc.gz");
        // Local to this function, so the writer is gone before a test opens the archive.
        TyaWarcWriter writer;
        QString error;
        ASSERT_TRUE(writer.Open(m_archive, "test", error));
        // The request is the same for each record; only the URL passed in tells the exchanges
        // apart.
        auto record = [&](const QString &url, const QByteArray &type, const QByteArray &body) {
            writer.WriteExchange(url, {"GET / HTTP/1.1", {"Host: shop.test"}, {}},
                                 {"HTTP/1.1 200 OK", {QStringLiteral("Content-Type: ") + QString::fromLatin1(type)}, body});
        };
        record(kShop + "page-1.html", "text/html; charset=utf-8",
               source("examples/demo-site/category/cups/page-1.html").toUtf8());
        // Unlike the first page, this one names no charset, so both forms of the HTML content type
        // are covered.
        record(kShop + "page-2.html", "text/html", source("examples/demo-site/category/cups/page-2.html").toUtf8());
        record("http://shop.test/img/cups.png", "image/png", "\x89PNG");
        m_window = std::make_unique<TfrmEditorMain>();
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    EditorFixture m_app;
    QString m_archive;
    std::unique_ptr<TfrmEditorMain> m_window;
};

} // namespace

TEST_F(ArchivePagesTest, APageIsPickedFromTheArchiveAndShown)
{
    TyaArchiveCommands *commands = m_window->ArchiveCommands();
    // In the Rules menu, after Test Rule's neighbour.
    QMenu *rules = nullptr;
    // The menu is found by an action it holds, not by its caption, so the test does not depend on
    // the menu's text.
    for (QAction *entry : m_window->menuBar()->actions())
        if (entry->menu() && entry->menu()->actions().contains(m_window->Actions()->TestRule))
            rules = entry->menu();
    ASSERT_NE(rules, nullptr);
    const QList<QAction *> entries = rules->actions();
    EXPECT_EQ(entries.indexOf(commands->OpenPage()), entries.indexOf(m_window->Actions()->WhyNotFired) + 1);
    EXPECT_EQ(entries.indexOf(commands->TestAllPages()), entries.indexOf(commands->OpenPage()) + 1);

    ASSERT_TRUE(commands->OpenArchive(m_archive));
    // The dialog works on a plain list of addresses; the first is selected from the start.
    TfrmArchivePages dialog({kShop + "page-1.html", kShop + "page-2.html", "http://shop.test/img/cups.png"});
    EXPECT_EQ(dialog.SelectedUrl(), kShop + "page-1.html");
    // Upper case on purpose: the filter ignores case, and the selection moves to the entry that is
    // left.
    dialog.FilterEdit()->setText("PAGE-2");
    EXPECT_EQ(dialog.SelectedUrl(), kShop + "page-2.html");
    // With no entry left the selected address is empty, not the previous one.
    dialog.FilterEdit()->setText("nothing like it");
    EXPECT_EQ(dialog.SelectedUrl(), "");

    ASSERT_TRUE(commands->ShowPage(kShop + "page-2.html"));
    EXPECT_EQ(m_window->HtmlArea()->Address(), kShop + "page-2.html");
    EXPECT_EQ(m_window->HtmlArea()->HtmlEditor()->text(), source("examples/demo-site/category/cups/page-2.html"));
    // An address the archive does not hold is refused.
    EXPECT_FALSE(commands->ShowPage(kShop + "page-9.html"));
}

TEST_F(ArchivePagesTest, TheRuleAsEditedRunsOverEveryPageAgainstTheSavedOne)
{
    TyaArchiveCommands *commands = m_window->ArchiveCommands();
    ASSERT_TRUE(commands->OpenArchive(m_archive));
    m_window->OpenFiles({m_app.file("Rules/Demo/Lists.ini")});
    TyaCodeEditor *editor = m_window->FileTabs()->ActiveEditor();
    ASSERT_NE(editor, nullptr);
    // Unsaved: the titles are no longer taken.
    editor->setText(editor->text().replace("[ItemTitleStart]", "[ItemTitleStartOff]"));

    // Set up before the key press, so that the signal of a quick run is not missed.
    QSignalSpy finished(commands->Runner(), &TyaArchiveRunner::Finished);
    // Ctrl+Shift+F9 wherever the focus is.
    m_window->RuleTreeView()->setFocus();
    QTest::keyClick(m_window->RuleTreeView(), Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
    // Waiting runs the event loop, for at most 20 seconds.
    ASSERT_TRUE(finished.wait(20000));
    const QString output = m_window->HtmlArea()->OutputEditor()->text();
    // The picture is no page; every cup of both pages is a record (its link
    // as the page has it), changed.
    EXPECT_TRUE(output.contains("Pages=2")) << output.toStdString();
    // The total over both pages.
    EXPECT_TRUE(output.contains("Records=20")) << output.toStdString();
    // Records of the two rules are paired although their titles differ: a lost title counts as a
    // change, not as one record removed and another added.
    EXPECT_TRUE(output.contains("AgainstSaved=0 added, 0 removed, 20 changed")) << output.toStdString();
    // The edited rule's record: the link is still found, the title after it is empty.
    EXPECT_TRUE(output.contains("Record=\"/item/cups-0011.html\",\"\",\"\"," + kShop + "page-2.html"))
        << output.toStdString();
    // The title here can only come from the saved rule, since the edited one no longer takes any.
    EXPECT_TRUE(output.contains("Changed=\"/item/cups-0011.html\",\"Green cup No. 11\"")) << output.toStdString();
}
