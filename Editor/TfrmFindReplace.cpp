/*
 * Collects search settings in one set of widgets that serves both finding and replacing. Start
 * switches the mode by showing or hiding the replace widgets, and a button press then leaves as a
 * signal. The signals carry no search text, so a receiver reads the fields through Options at that
 * moment.
 */
#include "Editor/TfrmFindReplace.h"

#include "Editor/yEditorLang.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmFindReplace::TfrmFindReplace(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFindReplace"));
    FFindText = new QLineEdit(this);
    FFindText->setAccessibleName(yLang("rsFindWhat", "Find what:"));
    FReplaceText = new QLineEdit(this);
    FReplaceText->setAccessibleName(yLang("rsReplaceWith", "Replace with"));
    FReplaceLabel = new QLabel(yLang("rsReplaceWith", "Replace with"), this);
    FReplaceLabel->setBuddy(FReplaceText);
    FMatchCase = new QCheckBox(yLang("rsMatchCase", "Match case"), this);
    FWholeWord = new QCheckBox(yLang("rsWholeWord", "Match whole word only"), this);
    FUp = new QRadioButton(yLang("rsUp", "Up"), this);
    FDown = new QRadioButton(yLang("rsDown", "Down"), this);
    // Without a preset neither direction would be marked. Exactly one stays on afterwards, which
    // is why Options needs to read only FUp.
    FDown->setChecked(true);

    auto *form = new QFormLayout;
    auto *findLabel = new QLabel(yLang("rsFindWhat", "Find what:"), this);
    findLabel->setBuddy(FFindText);
    form->addRow(findLabel, FFindText);
    form->addRow(FReplaceLabel, FReplaceText);

    auto *direction = new QGroupBox(yLang("rsDirection", "Direction"), this);
    auto *directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(FUp);
    directionLayout->addWidget(FDown);

    auto *options = new QHBoxLayout;
    auto *checks = new QVBoxLayout;
    checks->addWidget(FMatchCase);
    checks->addWidget(FWholeWord);
    checks->addStretch();
    options->addLayout(checks);
    options->addWidget(direction);

    auto *buttons = new QDialogButtonBox(Qt::Vertical, this);
    // Action buttons leave the dialog open, so a search can be repeated without starting it again.
    FFindButton = buttons->addButton(yLang("rsFindNext", "Find Next"), QDialogButtonBox::ActionRole);
    FReplaceButton = buttons->addButton(yLang("rsReplace", "Replace"), QDialogButtonBox::ActionRole);
    FReplaceAllButton = buttons->addButton(yLang("rsReplaceAll", "Replace All"), QDialogButtonBox::ActionRole);
    QPushButton *cancel = buttons->addButton(yLang("rsCancel", "Cancel"), QDialogButtonBox::RejectRole);
    FFindButton->setDefault(true);

    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addLayout(options);
    auto *main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addWidget(buttons);

    connect(FFindButton, &QPushButton::clicked, this, &TfrmFindReplace::FindRequested);
    connect(FReplaceButton, &QPushButton::clicked, this, [this] { Q_EMIT ReplaceRequested(false); });
    connect(FReplaceAllButton, &QPushButton::clicked, this, [this] { Q_EMIT ReplaceRequested(true); });
    // Rejecting hides the dialog and keeps its widgets, so the texts and options are still there
    // at the next Start.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FFindText, &QLineEdit::textChanged, this, &TfrmFindReplace::UpdateButtons);
}

void TfrmFindReplace::Start(bool replace, const QString &text)
{
    FReplaceMode = replace;
    // The button labels may carry a mnemonic mark that a title would show literally: "&Replace"
    // becomes "Replace".
    setWindowTitle((replace ? yLang("rsReplace", "Replace") : yLang("rsFind", "Find")).remove(QLatin1Char('&')));
    FReplaceLabel->setVisible(replace);
    FReplaceText->setVisible(replace);
    FReplaceButton->setVisible(replace);
    FReplaceAllButton->setVisible(replace);
    // The field holds one line, so a text spanning several lines is not taken over. In that case,
    // and for an empty text, the previous search term stays.
    if (!text.isEmpty() && !text.contains(QLatin1Char('\n')))
        FFindText->setText(text);
    // Setting an unchanged text emits no textChanged, and an empty preset sets none, so the button
    // states are brought up to date here as well.
    UpdateButtons();
    adjustSize();
    show();
    raise();
    activateWindow();
    FFindText->setFocus();
    FFindText->selectAll();
}

// Replacement is filled in find mode too, possibly with text left from an earlier replace;
// ReplaceMode tells the two apart.
TyaSearchOptions TfrmFindReplace::Options() const
{
    TyaSearchOptions o;
    o.Text = FFindText->text();
    o.Replacement = FReplaceText->text();
    o.MatchCase = FMatchCase->isChecked();
    o.WholeWord = FWholeWord->isChecked();
    o.Up = FUp->isChecked();
    return o;
}

// Only the search text counts: an empty replacement is allowed and deletes the matches.
void TfrmFindReplace::UpdateButtons()
{
    const bool any = !FFindText->text().isEmpty();
    FFindButton->setEnabled(any);
    FReplaceButton->setEnabled(any);
    FReplaceAllButton->setEnabled(any);
}
