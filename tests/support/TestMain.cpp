// One main for every test executable: a real Qt event loop object exists for
// the whole run, so code that posts to or waits on it behaves as in the programs.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
