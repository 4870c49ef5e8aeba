// Found without the README: every control says what it does when the pointer rests on it, F1
// shows the help, and the version information names the libraries and fonts.

#include "window/ShownWindow.h"

#include "platform/Version.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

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

// Every control with a caption, on every page, and every command of the ファイル menu is
// explained in the help: a control added later without its help shows here.
TEST(Help, TheHelpNamesEveryCaptionedControlAndEveryMenuCommand)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Start();
    TForm1& form = window.Form();
    form.HelpAction->trigger();
    window.Settle();
    const QString help = form.findChild<QDialog*>(QStringLiteral("HelpWindow"))->findChild<QTextBrowser*>()->toPlainText();
    QStringList captions;
    for (int page = 0; page < form.Notebook1->count(); ++page) {
        form.Notebook1->setCurrentIndex(page);
        window.Settle();
        for (QWidget* widget : form.Notebook1->widget(page)->findChildren<QWidget*>()) {
            if (!widget->isVisible()) {
                continue;
            }
            if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
                captions << button->text();
            } else if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
                captions << group->title();
            } else if (const auto* label = qobject_cast<const QLabel*>(widget); label != nullptr && label->buddy() != nullptr) {
                captions << label->text();
            }
        }
    }
    for (QAction* action : form.FileButton->menu()->actions()) {
        if (!action->isSeparator()) {
            captions << action->text();
        }
    }
    QStringList missing;
    for (const QString& caption : captions) {
        bool number = false;
        caption.toInt(&number);
        if (!caption.isEmpty() && !number && !help.contains(caption)) {
            missing << caption;
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

// Without a Japanese font the start-up's error box would show empty squares: the program's
// own message comes on standard error too, with an English line. The real program, started
// with a font configuration that holds no font, under the tests' X server.
TEST(Help, AMissingJapaneseFontIsReportedOnStandardErrorInEnglishToo)
{
    TempFolder folder;
    folder.Write("fonts.conf", "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                               "<fontconfig><cachedir>" + folder.Path() + "/cache</cachedir></fontconfig>\n");
    folder.Write("MSG.dll", ShippedSetFile());
    std::filesystem::create_directory(folder.Path() + "/home");
    // A copy of the program keeps its settings beside itself, in the scratch folder.
    std::filesystem::create_directory(folder.Path() + "/bin");
    std::filesystem::copy_file(TESSARUNE_PROGRAM, folder.Path() + "/bin/tessarune");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FONTCONFIG_FILE"), QString::fromStdString(folder.Path() + "/fonts.conf"));
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(folder.Path() + "/home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(folder.Path() + "/home/.config"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QString::fromStdString(folder.Path()));
    program.start(QString::fromStdString(folder.Path() + "/bin/tessarune"), QStringList());
    ASSERT_TRUE(program.waitForStarted(10000));
    // The error box waits for its OK meanwhile; the report is there before it shows.
    QByteArray error;
    const bool reported = QTest::qWaitFor([&]() {
        program.waitForReadyRead(50);
        error += program.readAllStandardError();
        return error.contains("fonts-ipafont-gothic");
    }, 30000);
    program.kill();
    program.waitForFinished(10000);
    ASSERT_TRUE(reported) << error.toStdString();
    EXPECT_TRUE(error.contains("tessarune: フォント ＭＳ ゴシック (IPAGothic) が見つかりません\n")) << error.toStdString();
    EXPECT_TRUE(error.contains("tessarune: The Japanese font IPAGothic was not found: install the package "
                               "fonts-ipafont-gothic.\n"))
        << error.toStdString();
}
