/*
 * Shows a framed copy of a screen rectangle in a window laid over it and reports clicks and keys
 * as signals. DrawObject hides the window and starts a short delay, ShowAt then grabs the picture
 * and places the window, and paintEvent draws from the stored picture. Input does not close the
 * window; that is left to whoever receives the signals.
 */
#include "TfrmObjectDraw.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

TfrmObjectDraw::TfrmObjectDraw(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmObjectDraw"));
    setAccessibleName(QStringLiteral("URL Capture"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TfrmObjectDraw::DrawObject(const QRect &rect)
{
    // The window must be gone from the screen before the grab, or the picture would contain its
    // own old frame.
    hide();
    // Only the last request is drawn when the pointer moves on quickly.
    const int serial = ++FDrawSerial;
    // Two calls within 50 ms get serials 1 and 2; the first timer finds FDrawSerial at 2 and does
    // nothing.
    QTimer::singleShot(50, this, [this, rect, serial] {
        if (serial == FDrawSerial)
            ShowAt(rect);
    });
}

void TfrmObjectDraw::ShowAt(const QRect &rect)
{
    // An empty rectangle leaves the window hidden, as DrawObject has hidden it already.
    if (rect.isEmpty())
        return;
    QScreen *screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect geometry = screen ? screen->geometry() : QRect();
    // The grab counts from the screen's own corner: on a screen starting at x 1920, a rectangle at
    // x 2000 is taken from 80.
    FPicture = screen ? screen->grabWindow(0, rect.x() - geometry.x(), rect.y() - geometry.y(), rect.width(), rect.height())
                      : QPixmap();
    setGeometry(rect);
    show();
    raise();
    activateWindow();
    update();
}

void TfrmObjectDraw::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!FPicture.isNull())
        painter.drawPixmap(rect(), FPicture);
    QPen pen(Qt::blue);
    pen.setWidth(3);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The inset keeps the 3-pixel pen inside: in a window 100 wide the side lines are centred on 1
    // and 98 and cover 0-2 and 97-99.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

void TfrmObjectDraw::mousePressEvent(QMouseEvent *event)
{
    const Qt::MouseButton button = event->button();
    if (button == Qt::LeftButton || button == Qt::MiddleButton)
        Q_EMIT OnDrawObjectAcceptEvent(true, button);
    else if (button == Qt::RightButton)
        Q_EMIT OnDrawObjectAcceptEvent(false, button);
}

void TfrmObjectDraw::keyPressEvent(QKeyEvent *event)
{
    Q_EMIT OnDrawObjectKeyDownEvent(event->key(), event->modifiers());
}
