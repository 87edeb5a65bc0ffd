// Ruleforge: the rule editor.
#include "Editor/TfrmEditorMain.h"
#include "Editor/TyaHtmlArea.h"
#include "render/TyaWebRenderer.h"
#include "render/yRenderSetup.h"

#include "shared/yVersionOption.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (yPrintVersionIfAsked(argc, argv, "ruleforge"))
        return 0;
    yPrepareRendering(false);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ruleforge"));
    QApplication::setDesktopFileName(QStringLiteral("ruleforge"));
    // "Load rendered": the page as a Render= step sees it.
    TyaWebRenderer renderer;
    TfrmEditorMain window;
    window.HtmlArea()->SetRenderer(&renderer);
    window.show();
    return QApplication::exec();
}
