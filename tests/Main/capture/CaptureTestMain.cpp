// The main of the capture tests: they need a real X display and an
// accessibility bus, so the run starts its own Xvfb and session bus (when
// Xvfb is installed) before the QApplication; without them the display
// tests skip.
#include "CaptureDisplay.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    captest::TestDisplay display;
    if (!listing)
        display.Start();
    qputenv("QT_QPA_PLATFORM", display.Running() ? "xcb" : "offscreen");
    int code = 0;
    {
        QApplication app(argc, argv);
        code = RUN_ALL_TESTS();
    }
    display.Stop();
    return code;
}
