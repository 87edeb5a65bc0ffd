/*
 * Runs the pane that fetches a page and shows its source beside the report of a test. The address
 * box, the load button and the reload action all run LoadPage, which gives the URL to the loader,
 * while LoadRendered gives it to the browser engine. Both ways end in OnLoaded or OnFailed, which
 * take back the busy cursor, enable the load button and emit a signal. The report grows in a
 * read-only editor, and a double click on one of its lines leads back to an offset in the page
 * text.
 */
#include "Editor/TyaHtmlArea.h"

#include "Editor/TyaCodeEditor.h"
#include "Editor/TyaPageLoader.h"
#include "Editor/yEditorFetch.h"
#include "Editor/yEditorLang.h"
#include "Editor/yOutputPosition.h"
#include "core/net/TyaPageRenderer.h"
#include "core/text/yUrl.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TyaHtmlArea::TyaHtmlArea(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HtmlArea"));
    FAddress = new QLineEdit(this);
    FAddress->setObjectName(QStringLiteral("AddressBox"));
    FAddress->setPlaceholderText(yLang("rsInputUrlHint", "Input URL"));
    FAddress->setAccessibleName(yLang("rsInputUrlHint", "Input URL"));
    FAddress->setClearButtonEnabled(true);
    FLoadButton = new QToolButton(this);
    FLoadButton->setObjectName(QStringLiteral("LoadButton"));
    FLoadButton->setIcon(QIcon::fromTheme(QStringLiteral("go-jump"), style()->standardIcon(QStyle::SP_ArrowRight)));
    FLoadButton->setToolTip(yLang("rsLoadPage", "Load Page"));
    FLoadButton->setAccessibleName(yLang("rsLoadPage", "Load Page"));

    FRenderButton = new QToolButton(this);
    FRenderButton->setObjectName(QStringLiteral("LoadRenderedButton"));
    FRenderButton->setText(yLang("rsLoadRendered", "Load rendered"));
    FRenderButton->setToolTip(yLang("rsLoadRenderedHint", "Load the page in the browser engine and show it after its scripts ran"));
    FRenderButton->setAccessibleName(yLang("rsLoadRendered", "Load rendered"));
    FRenderButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FRenderButton->setVisible(false);

    FHtml = new TyaCodeEditor(TyaCodeEditor::Language::Html, this);
    FHtml->setObjectName(QStringLiteral("HtmlText"));
    FHtml->setAccessibleName(yLang("rsText", "Text"));
    FOutput = new TyaCodeEditor(TyaCodeEditor::Language::Ini, this);
    FOutput->setObjectName(QStringLiteral("OutputText"));
    FOutput->setAccessibleName(yLang("rsOutput", "Output"));
    FOutput->setReadOnly(true);
    // AppendOutput ends its lines with a bare line feed, and the editor's own mode agrees with
    // that.
    FOutput->setEolMode(QsciScintilla::EolUnix);

    FTabs = new QTabWidget(this);
    FTabs->setObjectName(QStringLiteral("HtmlTabs"));
    FTabs->setDocumentMode(true);
    FTabs->addTab(FHtml, yLang("rsText", "Text"));
    FTabs->addTab(FOutput, yLang("rsOutput", "Output"));

    FReloadAction = new QAction(yLang("rsReload", "Reload"), this);
    FReloadAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5));
    // The action is added to FHtml below, so Ctrl+F5 works while the page text has the focus, not
    // while the address box has it.
    FReloadAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FHtml->addAction(FReloadAction);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(FAddress, 1);
    top->addWidget(FLoadButton);
    top->addWidget(FRenderButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(FTabs, 1);

    FLoader = new TyaPageLoader(this);
    connect(FAddress, &QLineEdit::returnPressed, this, &TyaHtmlArea::LoadPage);
    connect(FLoadButton, &QToolButton::clicked, this, &TyaHtmlArea::LoadPage);
    connect(FReloadAction, &QAction::triggered, this, &TyaHtmlArea::LoadPage);
    connect(FRenderButton, &QToolButton::clicked, this, &TyaHtmlArea::LoadRendered);
    connect(FLoader, &TyaPageLoader::Loaded, this, &TyaHtmlArea::OnLoaded);
    connect(FLoader, &TyaPageLoader::Failed, this, &TyaHtmlArea::OnFailed);
    // Double clicks are taken as the widget gets them, whatever the
    // editor makes of them.
    FOutput->viewport()->installEventFilter(this);
}

QString TyaHtmlArea::Address() const
{
    return FAddress->text();
}

void TyaHtmlArea::SetAddress(const QString &address)
{
    FAddress->setText(address);
}

// Covers both ways of loading, so LoadRendered does not start while the loader is still fetching.
bool TyaHtmlArea::Loading() const
{
    return FLoader->Busy() || FRendering;
}

void TyaHtmlArea::SetRenderer(TyaPageRenderer *renderer)
{
    FRenderer = renderer;
    FRenderButton->setVisible(renderer != nullptr);
}

void TyaHtmlArea::LoadRendered()
{
    const QString url = yEditorUrl(FAddress->text());
    if (url.isEmpty() || !FRenderer || Loading())
        return;
    // Qt stacks override cursors, so this one needs exactly one restoreOverrideCursor, which
    // OnLoaded or OnFailed does. The check above returns before this point, so a refused call
    // leaves no busy cursor behind.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    FLoadButton->setEnabled(false);
    FRenderButton->setEnabled(false);
    FRendering = true;
    TyaRenderRequest request;
    request.Url = url;
    request.Referer = yGetUrlHost(url, true);
    const quint64 ticket = ++FRenderTicket;
    // The answer may come after this area is gone. The pointer is null then, and the callback
    // returns before it touches a member.
    QPointer<TyaHtmlArea> self(this);
    FRenderer->Start(request, [self, ticket, url](const TyaRenderResult &result) {
        if (!self || ticket != self->FRenderTicket)
            return;
        // Reset before OnLoaded or OnFailed emits, so a slot that asks Loading() no longer counts
        // this load.
        self->FRendering = false;
        self->FRenderButton->setEnabled(true);
        // A document that came with an error status is a failure too: Ok with status 404 reports
        // "HTTP 404", while a load that is not Ok passes on the engine's own message. The page
        // text stays as it was in both cases.
        if (!result.Ok || result.StatusCode >= 400) {
            self->OnFailed(url, result.Ok ? QStringLiteral("HTTP %1").arg(result.StatusCode) : result.Error);
            return;
        }
        // PageLoaded names the address the engine ended at, which differs from the requested one
        // after a redirect.
        self->OnLoaded(result.FinalUrl.isEmpty() ? url : result.FinalUrl, result.Html);
    });
}

void TyaHtmlArea::LoadPage()
{
    const QString url = yEditorUrl(FAddress->text());
    // The loader ignores a Start while it is busy. Without this check the cursor would be pushed
    // for a call that gets no answer of its own.
    if (url.isEmpty() || FLoader->Busy())
        return;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    FLoadButton->setEnabled(false);
    FLoader->Start(url);
}

void TyaHtmlArea::OnLoaded(const QString &url, const QString &html)
{
    QApplication::restoreOverrideCursor();
    FLoadButton->setEnabled(true);
    FHtml->setText(html);
    // A page just loaded counts as unmodified, and slots of PageLoaded already see it so.
    FHtml->setModified(false);
    ShowText();
    Q_EMIT PageLoaded(url);
}

void TyaHtmlArea::OnFailed(const QString &url, const QString &message)
{
    QApplication::restoreOverrideCursor();
    FLoadButton->setEnabled(true);
    Q_EMIT LoadFailed(url, message);
}

void TyaHtmlArea::ClearOutput()
{
    FOutput->setReadOnly(false);
    FOutput->clear();
    FOutput->setReadOnly(true);
}

// Joins the lines into one text before touching the editor. Empty strings are dropped and lines of
// blanks only become an empty line: "a", "", " ", "b" gives "a\n\nb\n".
void TyaHtmlArea::AppendOutput(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        // The dump's own line break ends a block: a blank line.
        if (line.trimmed().isEmpty())
            text += QLatin1Char('\n');
        else
            text += line + QLatin1Char('\n');
    }
    // With nothing to add, the view is not scrolled either.
    if (text.isEmpty())
        return;
    FOutput->setReadOnly(false);
    FOutput->append(text);
    FOutput->setReadOnly(true);
    // Keeps the newest line in sight while the report grows; OutputDone goes back to the top.
    FOutput->SendScintilla(QsciScintillaBase::SCI_SCROLLTOEND);
}

void TyaHtmlArea::OutputDone()
{
    FOutput->SendScintilla(QsciScintillaBase::SCI_DOCUMENTSTART);
}

void TyaHtmlArea::ShowText()
{
    FTabs->setCurrentWidget(FHtml);
}

void TyaHtmlArea::ShowOutput()
{
    FTabs->setCurrentWidget(FOutput);
}

void TyaHtmlArea::GotoOffset(qsizetype offset)
{
    // The tab comes to the front first, because a widget on a hidden tab cannot take the focus at
    // once.
    ShowText();
    FHtml->GotoOffset(offset);
    FHtml->setFocus();
}

void TyaHtmlArea::AddView(QWidget *view, const QString &title)
{
    FTabs->addTab(view, title);
}

bool TyaHtmlArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FOutput->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The event is the viewport's, so its position is already in the coordinates lineAt takes.
        // lineAt answers -1 where there is no line, the same value as for other mouse buttons, so
        // one check covers both.
        const int line = mouse->button() == Qt::LeftButton ? FOutput->lineAt(mouse->position().toPoint()) : -1;
        if (line >= 0)
            OnOutputDoubleClick(line);
    }
    // The event is passed on, so the editor still handles the double click itself.
    return QWidget::eventFilter(watched, event);
}

void TyaHtmlArea::OnOutputDoubleClick(int line)
{
    // The test is on the optional, not on the number, so position 0 is a valid target. A line
    // without a position does nothing.
    const std::optional<qsizetype> offset = yOutputPosition(FOutput->text(line));
    if (offset)
        GotoOffset(*offset);
}
