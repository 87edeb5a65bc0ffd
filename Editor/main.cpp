// Ruleforge: the rule editor.
#include "Editor/TfrmEditorMain.h"

#include <QApplication>

// The window is declared after the application object, so it is destroyed first.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ruleforge"));
    TfrmEditorMain window;
    window.show();
    return QApplication::exec();
}
