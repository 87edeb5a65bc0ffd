/*
 * Shows a page in a web view, turns clicks on its elements into picks and lists the conditions
 * offered for them. A script put into the page reports a click as a console line, which PickPage
 * hands to OnConsole, and that emits ElementPicked. ShowOffers fills the list, and a double click
 * or the button sends the lines of a row out through OfferChosen. Outlines go the other way:
 * Highlight stores the elements and ApplyHighlight calls the script, at once or when loading has
 * finished, as FReady tells.
 */
#include "Editor/TyaPageView.h"

#include "render/yRenderSetup.h"

#include "Editor/yEditorLang.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace {

// Has to equal the start of the text kPickScript logs. The tag and its ordinal follow, as in
// "trawlex-pick:a:3".
const QString kPickPrefix = QStringLiteral("trawlex-pick:");

// Reports clicks instead of following them; outlines what it is told to.
const char kPickScript[] = R"JS(
(function () {
  if (window.__trawlexPick) return;
  window.__trawlexPick = true;
  document.addEventListener('click', function (e) {
    var el = e.target;
    if (!el || !el.tagName) return;
    e.preventDefault();
    e.stopPropagation();
    var tag = el.tagName.toLowerCase();
    var n = Array.prototype.indexOf.call(document.getElementsByTagName(tag), el);
    console.log('trawlex-pick:' + tag + ':' + n);
  }, true);
  window.__trawlexMark = function (list) {
    var old = document.querySelectorAll('[data-trawlex-mark]');
    for (var i = 0; i < old.length; ++i) {
      old[i].style.outline = old[i].getAttribute('data-trawlex-mark');
      old[i].removeAttribute('data-trawlex-mark');
    }
    for (var j = 0; j < list.length; ++j) {
      var el = document.getElementsByTagName(list[j][0])[list[j][1]];
      if (!el || el.hasAttribute('data-trawlex-mark')) continue;
      el.setAttribute('data-trawlex-mark', el.style.outline || '');
      el.style.outline = '2px solid #e8a317';
    }
  };
})();
)JS";

// Passes console lines to a callback and limits where the main frame may go.
class PickPage : public QWebEnginePage
{
public:
    PickPage(TyaPageView *view, std::function<void(const QString &)> console)
        : QWebEnginePage(view), FConsole(std::move(console))
    {
    }

protected:
    // The page's own scripts write to the same console, so FConsole gets their lines too and
    // OnConsole has to sort them out.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int, const QString &) override
    {
        FConsole(message);
    }
    // The page is for pointing: nothing it links to is opened.
    bool acceptNavigationRequest(const QUrl &, NavigationType type, bool isMainFrame) override
    {
        // In the main frame, clicked links, submitted forms and steps back or forward are refused,
        // while loads started from code and reloads pass. Frames inside the page load freely.
        return !isMainFrame || type == NavigationTypeTyped || type == NavigationTypeOther ||
               type == NavigationTypeReload;
    }

private:
    std::function<void(const QString &)> FConsole;
};

} // namespace

void TyaPageView::PrepareEngine()
{
    // The same engine set-up as the rendered steps and "Load rendered".
    yPrepareRendering(false);
}

TyaPageView::TyaPageView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageView"));
    FWeb = new QWebEngineView(this);
    FWeb->setObjectName(QStringLiteral("PageWeb"));
    FWeb->setAccessibleName(yLang("rsPageViewTab", "Page"));
    auto *page = new PickPage(this, [this](const QString &message) { OnConsole(message); });
    QWebEngineScript script;
    script.setName(QStringLiteral("trawlex-pick"));
    script.setSourceCode(QString::fromUtf8(kPickScript));
    // The document is built at this point, so the script can attach its click listener and find
    // elements.
    script.setInjectionPoint(QWebEngineScript::DocumentReady);
    // In a world of its own the script shares the page's elements but not its variables, so page
    // scripts cannot overwrite __trawlexMark. ApplyHighlight must name the same world to reach it.
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    // Ordinals count the elements of the main document, so clicks inside frames are not reported.
    script.setRunsOnSubFrames(false);
    page->scripts().insert(script);
    FWeb->setPage(page);
    // The result is ignored: a failed load makes the view ready as well. Outlines asked for while
    // the page was loading are drawn now, before Ready is emitted.
    connect(FWeb, &QWebEngineView::loadFinished, this, [this](bool) {
        FReady = true;
        ApplyHighlight();
        Q_EMIT Ready();
    });

    FCaption = new QLabel(yLang("rsPickHint", "Click an element of the page to find conditions that select it."), this);
    FCaption->setObjectName(QStringLiteral("PickCaption"));
    FCaption->setWordWrap(true);
    FCaption->setTextFormat(Qt::PlainText);
    // Room for three lines, so captions of up to that length do not shift the list below.
    FCaption->setMinimumHeight(FCaption->fontMetrics().lineSpacing() * 3);
    FCaption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FOffers = new QListWidget(this);
    FOffers->setObjectName(QStringLiteral("PickOffers"));
    FOffers->setAccessibleName(yLang("rsPickOffers", "Conditions"));
    FUse = new QPushButton(yLang("rsPickUse", "&Use in the rule"), this);
    FUse->setObjectName(QStringLiteral("PickUse"));
    FUse->setEnabled(false);
    FClear = new QPushButton(yLang("rsPickClear", "Start &over"), this);
    FClear->setObjectName(QStringLiteral("PickClear"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FUse);
    buttons->addWidget(FClear);
    buttons->addStretch(1);
    auto *side = new QWidget(this);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 0, 0, 0);
    sideLayout->addWidget(FCaption);
    sideLayout->addWidget(FOffers, 1);
    sideLayout->addLayout(buttons);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("PageSplitter"));
    splitter->addWidget(FWeb);
    splitter->addWidget(side);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);
    // The page takes most of the width (the view's own size hint is none).
    FWeb->setMinimumWidth(160);
    splitter->setSizes({550, 450});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // Clearing the list reports row -1, which also disables the button.
    connect(FOffers, &QListWidget::currentRowChanged, this, [this](int row) { FUse->setEnabled(row >= 0); });
    connect(FOffers, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { UseOffer(FOffers->row(item)); });
    connect(FUse, &QPushButton::clicked, this, [this] { UseOffer(FOffers->currentRow()); });
    connect(FClear, &QPushButton::clicked, this, [this] {
        // The list and FOfferList are emptied together, because a row is used as an index into
        // FOfferList.
        FOffers->clear();
        FOfferList.clear();
        FCaption->setText(yLang("rsPickHint", "Click an element of the page to find conditions that select it."));
        Q_EMIT PicksCleared();
    });
}

void TyaPageView::ShowPage(const QString &html, const QString &url)
{
    // A page already on show is not loaded again, which keeps its scroll position and outlines.
    if (html == FShown && FReady)
        return;
    FShown = html;
    // Lowered before the load starts, so that Highlight only stores its elements until
    // loadFinished.
    FReady = false;
    // The url is the base against which the page's relative addresses are resolved.
    FWeb->setHtml(html, QUrl(url));
}

void TyaPageView::ShowOffers(const QString &section, const std::vector<TyaPickCondition> &offers,
                             const QString &picked)
{
    // Row i of the list is entry i here; UseOffer relies on it.
    FOfferList = offers;
    FOffers->clear();
    // "%s" filled in order.
    const auto fill = [](QString format, const QStringList &values) {
        // The search goes on behind the value just put in, so a "%s" within picked text is left
        // alone: "%s [%s]" with "a%s" and "T" gives "a%s [T]".
        qsizetype from = 0;
        for (const QString &value : values) {
            const qsizetype at = format.indexOf(QLatin1String("%s"), from);
            if (at < 0)
                break;
            format.replace(at, 2, value);
            from = at + value.size();
        }
        return format;
    };
    if (section.isEmpty())
        FCaption->setText(fill(yLang("rsPickNoSection", "%s \u2014 put the caret in a section of the rule to use these."),
                               {picked}));
    else
        FCaption->setText(fill(yLang("rsPickForFmt", "%s \u2014 conditions for [%s]:"), {picked, section}));
    const QString format = yLang("rsPickMatchesFmt", "%s  (%d tokens)");
    for (const TyaPickCondition &offer : offers) {
        QString text = format;
        // The number goes in first, so a "%d" in the offer's own text is not replaced. Three
        // matches for "ElementName=a" read "ElementName=a  (3 tokens)".
        text.replace(QLatin1String("%d"), QString::number(offer.Matches));
        text.replace(QLatin1String("%s"), offer.Text());
        FOffers->addItem(text);
        FOffers->item(FOffers->count() - 1)->setToolTip(offer.Lines.join(QLatin1Char('\n')));
    }
    // Selecting the first row also enables the button through currentRowChanged.
    if (!offers.empty())
        FOffers->setCurrentRow(0);
}

void TyaPageView::UseOffer(int row)
{
    // The button passes currentRow(), which is -1 when no row is current.
    if (row < 0 || row >= int(FOfferList.size()))
        return;
    Q_EMIT OfferChosen(FOfferList[size_t(row)].Lines);
}

void TyaPageView::Highlight(const std::vector<std::pair<QString, int>> &elements)
{
    // Kept even when it is drawn at once, because a new page starts without outlines and
    // loadFinished draws them from here.
    FHighlight = elements;
    if (FReady)
        ApplyHighlight();
}

void TyaPageView::ApplyHighlight()
{
    // JSON is valid script source, so names need no quoting by hand: the name "a" with ordinal 3
    // becomes [["a",3]]. An empty list removes the outlines drawn before.
    QJsonArray list;
    for (const auto &[name, ordinal] : FHighlight)
        list.append(QJsonArray{name, ordinal});
    // The test before the call makes it do nothing in a document where the script has not run.
    const QString call = QStringLiteral("window.__trawlexMark && window.__trawlexMark(%1);")
                             .arg(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
    FWeb->page()->runJavaScript(call, QWebEngineScript::ApplicationWorld);
}

void TyaPageView::OnConsole(const QString &message)
{
    if (!message.startsWith(kPickPrefix))
        return;
    const QStringList parts = message.mid(kPickPrefix.size()).split(QLatin1Char(':'));
    // toInt gives 0 for text that is no number, and 0 is a valid ordinal, so ok has to be checked
    // too. A negative ordinal means the script did not find the element among those of its tag.
    bool ok = false;
    const int ordinal = parts.value(1).toInt(&ok);
    if (parts.size() == 2 && ok && ordinal >= 0)
        Q_EMIT ElementPicked(parts.value(0), ordinal);
}
