// proxsift: tests the entries of the proxy list.
#include "proxy-test/TfrmProxyTest.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("proxsift"));
    proxsift::TfrmProxyTest window;
    window.show();
    return QApplication::exec();
}
