// proxsift: tests the entries of the proxy list.
#include "proxy-test/TfrmProxyTest.h"

#include "shared/yVersionOption.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    if (yPrintVersionIfAsked(argc, argv, "proxsift"))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("proxsift"));
    QApplication::setDesktopFileName(QStringLiteral("proxsift"));
    proxsift::TfrmProxyTest window;
    window.show();
    return QApplication::exec();
}
