// Ruleforge: the rule editor.
#include "Editor/TfrmEditorMain.h"
#include "Editor/TyaPageView.h"

#include "shared/yVersionOption.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // A version request ends here, before any QApplication or window is made.
    if (yPrintVersionIfAsked(argc, argv, "ruleforge"))
        return 0;
    // Runs before the QApplication is constructed, so nothing in it may rely on one.
    TyaPageView::PrepareEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ruleforge"));
    QApplication::setDesktopFileName(QStringLiteral("ruleforge"));
    TfrmEditorMain window;
    window.show();
    return QApplication::exec();
}
