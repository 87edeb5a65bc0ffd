// Ruleforge: the rule editor.
#include "Editor/TfrmEditorMain.h"
#include "Editor/TyaHtmlArea.h"
#include "render/TyaWebRenderer.h"
#include "render/yRenderSetup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    yPrepareRendering(false);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ruleforge"));
    // "Load rendered": the page as a Render= step sees it.
    TyaWebRenderer renderer;
    TfrmEditorMain window;
    window.HtmlArea()->SetRenderer(&renderer);
    window.show();
    return QApplication::exec();
}
