#pragma once
// The find and replace dialog (modeless): the search text, the replacement
// (replace mode only), match case, whole word and the direction. It asks
// the window to search; it does not know the editors.

#include "Editor/TyaSearch.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TfrmFindReplace : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFindReplace(QWidget *parent = nullptr);

    // Shows the dialog for finding or replacing, the text preset.
    void Start(bool replace, const QString &text);
    TyaSearchOptions Options() const;
    bool ReplaceMode() const { return FReplaceMode; }

Q_SIGNALS:
    void FindRequested();
    void ReplaceRequested(bool all);

private:
    void UpdateButtons();

    bool FReplaceMode = false;
    QLineEdit *FFindText;
    QLabel *FReplaceLabel;
    QLineEdit *FReplaceText;
    QCheckBox *FMatchCase;
    QCheckBox *FWholeWord;
    QRadioButton *FUp;
    QRadioButton *FDown;
    QPushButton *FFindButton;
    QPushButton *FReplaceButton;
    QPushButton *FReplaceAllButton;
};
