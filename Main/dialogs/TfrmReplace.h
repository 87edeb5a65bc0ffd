#pragma once
// Replace: a find text, a replace text, ignore case, and which field of
// the selected downloads (the caller adds the fields and preselects one).

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

class TfrmReplace : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmReplace(QWidget *parent = nullptr);

    void AddItem(const QString &caption);
    void SetItemIndex(int index);

    QString FindText() const;
    QString ReplaceText() const;
    bool IgnoreCase() const;
    int ItemIndex() const;

    QLineEdit *FindEdit() const { return FFind; }
    QLineEdit *ReplaceEdit() const { return FReplace; }
    QCheckBox *IgnoreCaseBox() const { return FIgnoreCase; }
    QComboBox *ItemBox() const { return FItem; }

private:
    QLineEdit *FFind;
    QLineEdit *FReplace;
    QCheckBox *FIgnoreCase;
    QComboBox *FItem;
};
