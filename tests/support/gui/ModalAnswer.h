#pragma once
// Answering the modal boxes and dialogs a window opens, from a timer that
// finds the active modal widget (a dialog's exec() runs its own loop).

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace guitest {

// act gets the next modal widget that opens within 10 s.
inline void answerModal(std::function<void(QWidget *)> act)
{
    auto *timer = new QTimer;
    auto *tries = new int(0);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal && ++*tries < 500)
            return;
        timer->stop();
        timer->deleteLater();
        delete tries;
        if (modal)
            act(modal);
    });
    timer->start();
}

// Clicks a button of the next message box; its text goes to text.
inline void answerBox(QMessageBox::StandardButton button, QString *text = nullptr)
{
    answerModal([button, text](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return;
        if (text)
            *text = box->text();
        box->button(button)->click();
    });
}

// Types value into the next one-line input box and accepts it (or cancels).
inline void answerInput(const QString &value, bool accept = true, QString *prompt = nullptr)
{
    answerModal([value, accept, prompt](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog)
            return;
        if (prompt)
            if (auto *label = dialog->findChild<QLabel *>())
                *prompt = label->text();
        if (auto *edit = dialog->findChild<QLineEdit *>())
            edit->setText(value);
        accept ? dialog->accept() : dialog->reject();
    });
}

// The next dialog of this class: act fills it and closes it.
template <class D>
void answerDialog(std::function<void(D *)> act)
{
    answerModal([act](QWidget *modal) {
        if (auto *dialog = qobject_cast<D *>(modal))
            act(dialog);
        else if (auto *other = qobject_cast<QDialog *>(modal))
            other->reject();
    });
}

} // namespace guitest
