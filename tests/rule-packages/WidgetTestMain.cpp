// The widget tests need a QApplication (with the offscreen platform under
// ctest); this main takes the place of the one in the support library.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
