// The main of the window tests: a QApplication (offscreen unless a display
// is asked for) for the whole run, so real widgets, timers and the event
// loop behave as in the program.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Never the keyring of the desktop the tests run on (the keyring test
    // starts its own); children inherit this.
    if (qEnvironmentVariableIsEmpty("TRAWLEX_SECRET_STORE"))
        qputenv("TRAWLEX_SECRET_STORE", "file");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
