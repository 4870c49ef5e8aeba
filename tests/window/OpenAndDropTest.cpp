// Files of any folder, tried in the shown window: "開く..." (Ctrl+O on the X server's
// keyboard) answered through the file dialog's own widgets, files dropped on the window, and
// "名前を付けて保存..." (Ctrl+Shift+S) in Shift-JIS or UTF-8.

#include "window/ShownWindow.h"

#include "app/TextView.h"
#include "platform/ShiftJis.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QProcess>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

const std::string kArtA = "\x88\xea\x88\xea\r\n\x93\xf1\x93\xf1\r\n";  // 一一 / 二二

// Answers the next file dialog as a person does: picks the file type, puts the name into the
// dialog's name box and clicks its accept button. Empty name: the dialog is cancelled with Esc.
class DialogAnswer {
public:
    DialogAnswer(std::string name, int fileType = -1) : m_name(std::move(name)), m_fileType(fileType)
    {
        m_poll.setInterval(20);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this]() {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            m_poll.stop();
            m_seen = true;
            m_title = dialog->windowTitle().toStdString();
            for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->buttons()) {
                m_buttonTexts.push_back(button->text().toStdString());
            }
            if (m_name.empty()) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            if (m_fileType >= 0) {
                dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->setCurrentIndex(m_fileType);
            }
            // The whole path at once, as a paste gives it (typed key by key, the name box's
            // completer takes the folders as they come), and the dialog's own choice follows
            // it before the accept button is clicked: otherwise the name it proposed (a file
            // that exists) may still be the one chosen, and it asks before replacing that.
            dialog->selectFile(QString::fromStdString(m_name));
            QApplication::processEvents();
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(m_name));
            // The name box's completer may hold Enter: the dialog's own accept button.
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            for (QAbstractButton* button : buttons->buttons()) {
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            }
            ADD_FAILURE() << "the file dialog has no accept button";
            dialog->reject();
        });
        m_poll.start();
    }
    // Whether the dialog came, waiting for it a while: the keys that open it reach the window
    // through the X server, which may take longer than the window's own events.
    bool Seen()
    {
        return m_seen || QTest::qWaitFor([this]() { return m_seen; }, 5000);
    }
    const std::string& Title() const { return m_title; }
    // The texts of the dialog's buttons, as it showed them.
    const std::vector<std::string>& ButtonTexts() const { return m_buttonTexts; }

private:
    std::string m_name;
    int m_fileType;
    std::vector<std::string> m_buttonTexts;
    QTimer m_poll;
    bool m_seen = false;
    std::string m_title;
};

void Drop(ShownWindow& window, const std::string& path)
{
    QWidget* target = window.Form().Notebook1;
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window.Form(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window.Form(), &drop);
    window.Settle();
}

class OpenAndDropTest : public ::testing::Test {
protected:
    OpenAndDropTest()
    {
        std::filesystem::create_directories("elsewhere");
        window.Folder().Write("MSG.dll", ShippedSetFile());
        window.Folder().Write("here.txt", kArtA);
        window.Folder().Write("elsewhere/far.txt", "\x88\xea\x88\xea\x88\xea\r\n");
        window.Folder().Write("elsewhere/photo.bmp", SmallPicture(30, 20, 5));
        window.Start();
    }

    TForm1& Form() { return window.Form(); }
    std::string Text() { return Form().Memo1->ConstLines().Text(); }
    std::string Far(const char* name) { return window.Folder().Path() + "/elsewhere/" + name; }

    ShownWindow window;
};

}  // namespace

TEST_F(OpenAndDropTest, CtrlOOpensPicturesAndArtOfAnyFolderAsTheirPagesWould)
{
    {
        DialogAnswer answer(Far("photo.bmp"));
        window.XKeys("ctrl+o");
        ASSERT_TRUE(answer.Seen());
        EXPECT_EQ(answer.Title(), "開く");
        // Qt's own dialog speaks the window's language.
        EXPECT_EQ(answer.ButtonTexts(), (std::vector<std::string> {"開く(&O)", "キャンセル"}));
    }
    EXPECT_EQ(Form().Notebook1->currentIndex(), 0);
    EXPECT_EQ(Form().Edit2->Text(), Far("photo.bmp"));
    EXPECT_EQ(Form().Image1->Width(), 30);
    EXPECT_EQ(Form().Panel17->Caption(), Far("photo.bmp"));

    {
        DialogAnswer answer(Far("far.txt"));
        window.XKeys("ctrl+o");
        ASSERT_TRUE(answer.Seen());
    }
    EXPECT_EQ(Form().Notebook1->currentIndex(), 1);
    EXPECT_EQ(Text(), "\x88\xea\x88\xea\x88\xea\r\n");
    EXPECT_EQ(Form().Panel14->Caption(), "3x1");

    // A file of the working folder opens as its list entry, chosen.
    {
        DialogAnswer answer(window.Folder().Path() + "/here.txt");
        window.XKeys("ctrl+o");
        ASSERT_TRUE(answer.Seen());
    }
    EXPECT_EQ(Text(), kArtA);
    EXPECT_EQ(Form().Edit5->Text(), "here.txt");
    EXPECT_EQ(Form().FileListBox2->ItemIndex(), 0);

    // Cancelled: nothing changes.
    {
        DialogAnswer answer("");
        window.XKeys("ctrl+o");
        EXPECT_TRUE(answer.Seen());
    }
    // The bottom row's menu button offers the same commands.
    QStringList offered;
    for (QAction* action : Form().FileButton->menu()->actions()) {
        offered << action->text();
    }
    EXPECT_EQ(offered.join(QLatin1Char('|')).toStdString(),
              "開く...|フォルダを開く...|最近使ったフォルダ|名前を付けて保存...|書き出し...|印刷プレビュー...|印刷...||"
              "漢字セットを作る...||書き出した画像も一覧に表示|すべての画像を表示||終了");
    EXPECT_EQ(Text(), kArtA);
    EXPECT_TRUE(window.Boxes().Take().empty());
}

TEST_F(OpenAndDropTest, DroppedFilesOpenAndAskBeforeReplacingUnsavedArt)
{
    Drop(window, Far("photo.bmp"));
    EXPECT_EQ(Form().Edit2->Text(), Far("photo.bmp"));
    window.Click(Form().Button2);  // convert: unsaved art
    const std::string art = Text();
    ASSERT_FALSE(art.empty());

    window.Boxes().SaveAnswers = {SaveAnswer::Cancel};
    Drop(window, Far("far.txt"));
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {"ask: 文書は変更されています。保存しますか？"});
    EXPECT_EQ(Text(), art);

    window.Boxes().SaveAnswers = {SaveAnswer::No};
    Drop(window, Far("far.txt"));
    EXPECT_EQ(Text(), "\x88\xea\x88\xea\x88\xea\r\n");
    EXPECT_EQ(Form().Notebook1->currentIndex(), 1);

    // A set file becomes the table in use, as choosing it on the settings page does.
    window.Folder().Write("elsewhere/small.dll", "0,\x81\x40,,,,,,,,\r\n40,\x88\xea,,,,,,,,\r\n");
    window.Boxes().Take();
    Drop(window, Far("small.dll"));
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {"info: 設定を有効にしました。"});
    EXPECT_EQ(Form().SetFileName, Far("small.dll"));
    EXPECT_EQ(Form().Table.MaxRow, 1);
}

TEST_F(OpenAndDropTest, SaveAsWritesShiftJisUnderTheNameChosenOrAUtf8Copy)
{
    window.ClickTab(1);
    window.ClickEntry(Form().FileListBox2->Widget(), "here.txt");
    {
        DialogAnswer answer(Far("copy.txt"));
        window.XKeys("ctrl+shift+s");
        ASSERT_TRUE(answer.Seen());
        EXPECT_EQ(answer.Title(), "名前を付けて保存");
    }
    EXPECT_EQ(window.Folder().Read("elsewhere/copy.txt"), kArtA);
    EXPECT_EQ(Form().Edit5->Text(), Far("copy.txt"));
    EXPECT_EQ(Form().StatusText(), Far("copy.txt") + " に保存しました");
    // 保存 (Ctrl+S) now goes to the file chosen.
    window.Reactivate();
    window.Click(Form().Memo1->Widget()->viewport());
    window.Key(Qt::Key_End, Qt::ControlModifier);
    window.Type("q");
    window.XKeys("ctrl+s");
    EXPECT_TRUE(QTest::qWaitFor([&]() { return window.Folder().Read("elsewhere/copy.txt") == kArtA + "q"; }, 5000));
    EXPECT_EQ(window.Folder().Read("here.txt"), kArtA);

    {
        DialogAnswer answer(Far("utf8.txt"), 1);
        window.XKeys("ctrl+shift+s");
        ASSERT_TRUE(answer.Seen());
    }
    EXPECT_EQ(window.Folder().Read("elsewhere/utf8.txt"), "一一\r\n二二\r\nq");
    EXPECT_TRUE(window.Boxes().Take().empty());
}

TEST(WithoutADisplay, HelpAndVersionPrintAndAnythingElseSaysSoAndEnds)
{
    struct Case {
        QStringList arguments;
        int status;
        const char* out;  // what standard output starts with
        bool said;        // the one-line message (with its English line) on standard error
    };
    const std::vector<Case> cases {
        {{"--help"}, 0, "使い方: tessarune", false},
        {{"--version"}, 0, "tessarune ", false},
        {{"--help", "extra"}, 0, "使い方: tessarune", false},
        {{"-V"}, 1, "", true},
        {{"picture.bmp"}, 1, "", true},
        {{}, 1, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TESSARUNE_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForFinished(10000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "no abort";
        EXPECT_EQ(program.exitCode(), c.status);
        const QString out = QString::fromUtf8(program.readAllStandardOutput());
        const QString start = QString::fromUtf8(c.out);
        EXPECT_EQ(start.isEmpty() ? out : out.left(start.size()), start) << out.toStdString();
        const std::string error = program.readAllStandardError().toStdString();
        EXPECT_EQ(error, c.said ? "tessarune: ウィンドウを表示できません。画面 (DISPLAY または WAYLAND_DISPLAY) に接続できません\n"
                                  "tessarune: cannot show the window: no display to connect to (DISPLAY or WAYLAND_DISPLAY)\n"
                                : "");
    }
    // A display named that is not there: the same message, not Qt's abort.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(TESSARUNE_PROGRAM), {QStringLiteral("picture.bmp")});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.readAllStandardError().toStdString(),
              "tessarune: ウィンドウを表示できません。画面 (DISPLAY または WAYLAND_DISPLAY) に接続できません\n"
              "tessarune: cannot show the window: no display to connect to (DISPLAY or WAYLAND_DISPLAY)\n");
}
