// Ruleforge: the rule editor.
#include "Editor/TfrmEditorMain.h"

#include "shared/yVersionOption.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (yPrintVersionIfAsked(argc, argv, "ruleforge"))
        return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ruleforge"));
    QApplication::setDesktopFileName(QStringLiteral("ruleforge"));
    TfrmEditorMain window;
    window.show();
    return QApplication::exec();
}
