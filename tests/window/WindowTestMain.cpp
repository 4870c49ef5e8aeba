#include "app/Dialogs.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>

// The shown-window tests need a real X server (the test command runs them under Xvfb): the
// offscreen platform never shows, activates or focuses a window.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no DISPLAY: run these tests under an X server (tests/window/run-on-xvfb.sh)\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // As the program starts: Qt's own dialogs in Japanese.
    UseJapaneseQtTexts();
    return RUN_ALL_TESTS();
}
