// proxsift: tests the entries of the proxy list.
#include "proxy-test/TfrmProxyTest.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("proxsift"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("network-wired")));
    proxsift::TfrmProxyTest window;
    window.show();
    return QApplication::exec();
}
