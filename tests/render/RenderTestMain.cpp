// The main of the browser-engine tests: a GUI application (off-screen),
// prepared as the programs prepare it, for the whole run.
#include "render/yRenderSetup.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    yPrepareRendering(true);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
