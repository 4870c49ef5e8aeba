// Found without the README: every control says what it does when the pointer rests on it, F1
// shows the help, and the version information names the libraries and fonts.

#include "window/ShownWindow.h"

#include "platform/Version.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

bool IsControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) != nullptr || qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QListWidget*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QGroupBox*>(widget) != nullptr || qobject_cast<const QTabBar*>(widget) != nullptr;
}

// The tooltip the pointer shows over the widget: its own or that of the control it is part of.
QString ShownTip(const QWidget* widget, const QWidget* window)
{
    for (; widget != nullptr && widget != window; widget = widget->parentWidget()) {
        if (!widget->toolTip().isEmpty()) {
            return widget->toolTip();
        }
    }
    return {};
}

}  // namespace

TEST(Help, EveryControlOfEveryPageSaysWhatItDoes)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Start();
    TForm1& form = window.Form();
    QStringList silent;
    for (int page = 0; page < form.Notebook1->count(); ++page) {
        form.Notebook1->setCurrentIndex(page);
        window.Settle();
        for (QWidget* widget : form.findChildren<QWidget*>()) {
            if (IsControl(widget) && widget->isVisible() && ShownTip(widget, &form).isEmpty()) {
                silent << QStringLiteral("page %1: %2 \"%3\"")
                              .arg(page)
                              .arg(QString::fromLatin1(widget->metaObject()->className()),
                                   qobject_cast<QAbstractButton*>(widget) ? qobject_cast<QAbstractButton*>(widget)->text()
                                                                          : widget->objectName());
            }
        }
    }
    EXPECT_TRUE(silent.isEmpty()) << silent.join(QLatin1Char('\n')).toStdString();
}

TEST(Help, F1ShowsTheHelpAndTheMenuTheVersionInformation)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Start();
    TForm1& form = window.Form();
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("F1")});
    ASSERT_TRUE(QTest::qWaitFor([&]() {
        auto* help = form.findChild<QDialog*>(QStringLiteral("HelpWindow"));
        return help != nullptr && help->isVisible();
    }, 3000));
    const QString help = form.findChild<QDialog*>(QStringLiteral("HelpWindow"))->findChild<QTextBrowser*>()->toPlainText();
    for (const char* topic : {"変換(&W)", "前残す", "やり直し (Ctrl+Y)", "開く...", "設定の更新"}) {
        EXPECT_TRUE(help.contains(QString::fromUtf8(topic))) << topic;
    }

    form.AboutAction->trigger();
    window.Settle();
    auto* about = form.findChild<QDialog*>(QStringLiteral("AboutWindow"));
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    const QString text = about->findChild<QTextBrowser*>()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Tessarune %1").arg(QString::fromLatin1(ProgramVersion()))));
    for (const char* name : {"Qt", "libjpeg-turbo", "FreeType", "Fontconfig", "IPA"}) {
        EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << name;
    }
    EXPECT_TRUE(window.Boxes().Take().empty());
}
