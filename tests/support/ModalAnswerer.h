#pragma once
// For widget tests: answers every message box that opens while the object
// lives (polling the active modal widget on the event loop), records its
// text, and presses the button the test chose. Header-only: only widget
// tests (which link Qt Widgets) include it.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class ModalAnswerer
{
public:
    explicit ModalAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok)
        : m_answer(answer)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answerOpenBox(); });
        m_timer.start(20);
    }

    QStringList texts() const { return m_texts; }
    void setAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }
    // Answer by text instead of one fixed button.
    std::function<QMessageBox::StandardButton(const QString &text)> chooser;

private:
    void answerOpenBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || m_seen.data() == box)
            return;
        m_seen = box;
        m_texts << box->text();
        const QMessageBox::StandardButton answer = chooser ? chooser(box->text()) : m_answer;
        if (QAbstractButton *button = box->button(answer))
            button->click();
        else
            box->done(answer);
    }

    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
    QStringList m_texts;
    QPointer<QMessageBox> m_seen;
};
