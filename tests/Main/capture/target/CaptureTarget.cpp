// A stand-in for a browser in the capture tests: a window titled
// "<title> - Browser" with an accessible line edit named "Address" holding
// the URL given. Prints the edit's place on the screen ("x y w h") once shown.
#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    QWidget window;
    window.setWindowTitle(args.at(2) + QStringLiteral(" - Browser"));
    auto *layout = new QVBoxLayout(&window);
    auto *address = new QLineEdit(args.at(1), &window);
    address->setAccessibleName(QStringLiteral("Address"));
    layout->addWidget(address);
    layout->addStretch();
    window.setGeometry(60, 60, 640, 200);
    window.show();
    QTimer::singleShot(300, &window, [address] {
        const QPoint topLeft = address->mapToGlobal(QPoint(0, 0));
        std::printf("%d %d %d %d\n", topLeft.x(), topLeft.y(), address->width(), address->height());
        std::fflush(stdout);
    });
    return QApplication::exec();
}
