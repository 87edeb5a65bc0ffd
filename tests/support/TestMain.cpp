// One main for every test executable: a real Qt event loop object exists for
// the whole run, so code that posts to or waits on it behaves as in the programs.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Never the keyring of the desktop the tests run on (the keyring test
    // starts its own); children inherit this.
    if (qEnvironmentVariableIsEmpty("TRAWLEX_SECRET_STORE"))
        qputenv("TRAWLEX_SECRET_STORE", "file");
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
