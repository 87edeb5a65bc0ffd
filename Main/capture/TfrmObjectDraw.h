#pragma once
// The capture's highlight: a borderless stay-on-top window laid exactly over
// the object found, showing that part of the screen with a blue frame. A
// click on it accepts (left, middle) or cancels (right); Escape cancels.

#include <QPixmap>
#include <QWidget>

class TfrmObjectDraw : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmObjectDraw(QWidget *parent = nullptr);

    // Hides, waits 50 ms for the screen to redraw, copies the rectangle,
    // frames it and shows itself there.
    void DrawObject(const QRect &rect);

Q_SIGNALS:
    void OnDrawObjectAcceptEvent(bool accept, Qt::MouseButton button);
    void OnDrawObjectKeyDownEvent(int key, Qt::KeyboardModifiers shift);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ShowAt(const QRect &rect);

    QPixmap FPicture;
    int FDrawSerial = 0;
};
