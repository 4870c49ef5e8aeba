/*
 * Creates the Qt application on the first call and does nothing once an instance exists.
 */
#include "support/GuiApplication.h"

#include <QGuiApplication>

void EnsureGuiApplication()
{
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QGuiApplication keeps referring to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "tessarune-tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}
