// The main of the browser-engine tests: a widget application (off-screen),
// prepared as the programs prepare it, for the whole run.
#include "render/yRenderSetup.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    yPrepareRendering(true);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
