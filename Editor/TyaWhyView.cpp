/*
 * Shows how the items of a rule evaluated at one token of a page and lets the user move on to
 * other tokens. Explain and ExplainToken store rule and page in FInput, and Run starts FRunner on
 * them; FindText and Step reuse that stored input, so they work on the page as last handed over.
 * OnExplained takes the outcome, fills model and summary, and keeps the token's index and position
 * as the starting point for the next move. A token is chosen by its 1-based index or, when the
 * index is 0, by an offset into the page.
 */
#include "Editor/TyaWhyView.h"

#include "Editor/models/TyaWhyModel.h"
#include "Editor/yEditorLang.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The style's own pixmap steps in when the icon theme lacks the name. The button gets no caption,
// so the text serves as tooltip and as the name for screen readers.
QToolButton *toolButton(QWidget *parent, const QString &icon, QStyle::StandardPixmap fallback, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon::fromTheme(icon, parent->style()->standardIcon(fallback)));
    button->setToolTip(text);
    button->setAccessibleName(text);
    return button;
}

// A token's text on one line, shortened.
QString oneLine(const QString &text)
{
    QString t = text.simplified();
    // Longer texts become 57 characters plus three dots, 60 in all; a text of exactly 60 stays
    // whole.
    if (t.size() > 60)
        t = t.left(57) + QStringLiteral("...");
    return t;
}

} // namespace

TyaWhyView::TyaWhyView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WhyView"));
    FRunner = new TyaExplainRunner(this);
    FModel = new TyaWhyModel(this);

    FFind = new QLineEdit(this);
    FFind->setObjectName(QStringLiteral("WhyFind"));
    FFind->setPlaceholderText(yLang("rsWhyFindHint", "Text of a token"));
    FFind->setAccessibleName(yLang("rsWhyFindHint", "Text of a token"));
    FFind->setClearButtonEnabled(true);
    FPrevious = toolButton(this, QStringLiteral("go-previous"), QStyle::SP_ArrowLeft,
                           yLang("rsWhyPrevious", "The token before"));
    FNext = toolButton(this, QStringLiteral("go-next"), QStyle::SP_ArrowRight, yLang("rsWhyNext", "The token after"));
    FShow = toolButton(this, QStringLiteral("go-jump"), QStyle::SP_FileDialogContentsView,
                       yLang("rsWhyShow", "Show the token in the page"));
    FSummary = new QLabel(this);
    FSummary->setObjectName(QStringLiteral("WhySummary"));
    // Plain: the token's element is shown as "<span class>".
    FSummary->setTextFormat(Qt::PlainText);
    FSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    FSummary->setWordWrap(true);

    FTree = new QTreeView(this);
    FTree->setObjectName(QStringLiteral("WhyTree"));
    FTree->setAccessibleName(yLang("rsWhyNotFired", "Why Not Fired?"));
    FTree->setModel(FModel);
    FTree->setAlternatingRowColors(true);
    // Lets the view take one row's height for all instead of measuring each.
    FTree->setUniformRowHeights(true);
    FTree->header()->setStretchLastSection(true);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addWidget(FFind, 1);
    bar->addWidget(FPrevious);
    bar->addWidget(FNext);
    bar->addWidget(FShow);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(FSummary);
    layout->addWidget(FTree, 1);

    connect(FRunner, &TyaExplainRunner::Explained, this, &TyaWhyView::OnExplained);
    connect(FFind, &QLineEdit::returnPressed, this, &TyaWhyView::FindText);
    connect(FPrevious, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(FNext, &QToolButton::clicked, this, [this] { Step(1); });
    connect(FShow, &QToolButton::clicked, this, [this] {
        // A position of -1 means that no token is shown.
        if (FTokenPosition >= 0)
            Q_EMIT GotoOffset(FTokenPosition);
    });
    // There is no token to move from yet; OnExplained switches these on.
    FPrevious->setEnabled(false);
    FNext->setEnabled(false);
    FShow->setEnabled(false);
    FSummary->setText(yLang("rsWhyHint", "Put the caret on a token of the page and choose Why Not Fired?, "
                                         "or type a text of the page above."));
}

QString TyaWhyView::Summary() const
{
    return FSummary->text();
}

void TyaWhyView::Explain(const QString &ruleText, const QString &rulePath, const QString &kind, const QString &html,
                         qsizetype offset)
{
    FInput.RuleText = ruleText;
    FInput.RulePath = rulePath;
    FInput.Kind = kind;
    FInput.Html = html;
    FFind->setFocus();
    Run(0, offset);
}

void TyaWhyView::ExplainToken(const QString &ruleText, const QString &rulePath, const QString &kind,
                              const QString &html, int tokenIndex)
{
    FInput.RuleText = ruleText;
    FInput.RulePath = rulePath;
    FInput.Kind = kind;
    FInput.Html = html;
    FFind->setFocus();
    // Anything below 1 is raised to 1, because index 0 would mean choosing by offset.
    Run(qMax(tokenIndex, 1), 0);
}

void TyaWhyView::Run(int tokenIndex, qsizetype offset)
{
    // No run starts for a blank page, yet Explained is still emitted, so a listener gets its
    // answer either way.
    if (FInput.Html.trimmed().isEmpty()) {
        FModel->Clear();
        FSummary->setText(yLang("rsWhyNoPage", "Load a page into the Text tab first."));
        Q_EMIT Explained();
        return;
    }
    // Set only when a run has really started, since OnExplained restores it once per run. Qt
    // stacks override cursors, so a set without its restore would leave the busy cursor on.
    if (FRunner->Start(FInput, tokenIndex, offset))
        QApplication::setOverrideCursor(Qt::BusyCursor);
}

// Looks for the text in the stored page and explains the token there. FTokenPosition is raised
// from -1 to 0 for the search, because QString::indexOf counts a negative start from the end of
// the string.
void TyaWhyView::FindText()
{
    const QString text = FFind->text().trimmed();
    if (text.isEmpty() || FInput.Html.isEmpty())
        return;
    // The next place after the token shown, from the start when none follows.
    qsizetype at = FInput.Html.indexOf(text, qMax<qsizetype>(FTokenPosition, 0), Qt::CaseInsensitive);
    if (at < 0)
        at = FInput.Html.indexOf(text, 0, Qt::CaseInsensitive);
    if (at < 0) {
        FSummary->setText(yLang("rsTextNotFound", "Text not found."));
        return;
    }
    // The offset is the end of the match: "cd" found at 3 gives 5. The next search starts from the
    // position this run reports, so it moves on when that lies beyond the start of the match.
    Run(0, at + text.size());
}

// Moves by index within 1 to FTokenCount: at token 5 of 5, Step(1) asks for 6 and does nothing.
// The offset of -1 is a filler, as the index decides.
void TyaWhyView::Step(int delta)
{
    const int index = FTokenIndex + delta;
    if (index >= 1 && index <= FTokenCount)
        Run(index, -1);
}

void TyaWhyView::OnExplained(const TyaPageExplain &page, bool ok, const QString &message)
{
    // Comes before the branches so that a failed run gives the cursor back too.
    QApplication::restoreOverrideCursor();
    FTokenCount = page.TokenCount;
    // A run can succeed and still find no token, when the place lies behind the last one; that
    // gets its own text instead of the runner's message.
    if (!ok || page.Tokens.empty()) {
        FModel->Clear();
        // These values mean "no token": the buttons below go off and the next search starts at the
        // top of the page.
        FTokenIndex = 0;
        FTokenPosition = -1;
        FSummary->setText(ok ? yLang("rsWhyNoToken", "No text token of the page lies at or after this place.")
                             : message);
    } else {
        const TyaTokenExplain &token = page.Tokens.front();
        FTokenIndex = token.Index;
        FTokenPosition = token.Position;
        FModel->SetToken(token);
        // Gives "<span>" for a bare element and "<span class>" when the token has an attribute
        // name.
        const QString where = token.AttriName.isEmpty()
                                  ? QLatin1Char('<') + token.ElementName + QLatin1Char('>')
                                  : QLatin1Char('<') + token.ElementName + QLatin1Char(' ') + token.AttriName
                                        + QLatin1Char('>');
        // The numbers go in first and the four texts together in one arg call. With chained calls,
        // a "%6" inside the page's text would be taken for a marker and filled in.
        FSummary->setText(yLang("rsWhyTokenInfo", "Token %1 of %2 at position %3: %4 \"%5\"; machine state "
                                                  "before: %6, after: %7.")
                              .arg(token.Index)
                              .arg(page.TokenCount)
                              .arg(token.Position)
                              .arg(where, oneLine(token.Text), token.Before.Text(), token.After.Text()));
        // Expanded before the columns are measured, so that the nested condition lines count
        // towards the widths.
        FTree->expandAll();
        // The last column is left out because the header stretches it over the remaining width.
        for (int c = 0; c < TyaWhyModel::ColumnCount - 1; ++c)
            FTree->resizeColumnToContents(c);
        // The items before the first miss stay in sight: they held.
        FTree->scrollToTop();
        const QModelIndex miss = FModel->FirstMiss();
        if (miss.isValid()) {
            FTree->setCurrentIndex(miss);
            // EnsureVisible scrolls no further than needed, so the view stays at the top when the
            // miss already fits.
            FTree->scrollTo(miss, QAbstractItemView::EnsureVisible);
        }
    }
    // At token 1 of 3 only the next button is on. With index 0 both are off, whatever the count.
    FPrevious->setEnabled(FTokenIndex > 1);
    FNext->setEnabled(FTokenIndex > 0 && FTokenIndex < FTokenCount);
    FShow->setEnabled(FTokenPosition >= 0);
    Q_EMIT Explained();
}
