#include <QApplication>
#include <gtest/gtest.h>

// The window's tests need one application object for the whole run (offscreen platform).
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
