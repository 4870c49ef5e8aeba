// The working folder, tried in the shown window: "フォルダを開く..." (Ctrl+Shift+O on the X
// server's keyboard) answered through the folder dialog's own widgets, the lists following the
// folder chosen and the files that come into it, the program's own exports left out of the
// picture list, what is open from the folder left still meaning its files, and the recent
// folders kept for the next run.

#include "window/ShownWindow.h"

#include "app/TextView.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {

const std::string kArt = "\x88\xea\x88\xea\r\n\x93\xf1\x93\xf1\r\n";  // 一一 / 二二
const std::string kDefaultSettings = "MSG.dll\r\n0\r\n0\r\n\r\n\r\n";

// Answers the next folder dialog as a person does: the folder's path into the dialog's name
// box, then its accept button.
class FolderAnswer {
public:
    explicit FolderAnswer(std::string folder) : m_folder(std::move(folder))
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
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(m_folder));
            auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            for (QAbstractButton* button : buttons->buttons()) {
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
            }
            ADD_FAILURE() << "the folder dialog has no accept button";
            dialog->reject();
        });
        m_poll.start();
    }
    bool Seen() { return m_seen || QTest::qWaitFor([this]() { return m_seen; }, 5000); }
    const std::string& Title() const { return m_title; }

private:
    std::string m_folder;
    QTimer m_poll;
    bool m_seen = false;
    std::string m_title;
};

// Clicks the ファイル button of the bottom row and then the menu's item of each caption in turn
// (an item that opens a submenu, then the submenu's), all through the X server's pointer. The
// button's menu runs its own event loop until it closes, so the items are clicked from a timer
// inside that loop.
void FileMenu(ShownWindow& window, std::vector<std::string> captions)
{
    window.Reactivate();
    QMenu* clicked = nullptr;  // the menu whose item was clicked last
    std::string missing;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &poll, [&]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (captions.empty() || menu == nullptr || menu == clicked || !menu->isVisible()) {
            return;
        }
        for (QAction* action : menu->actions()) {
            if (action->text().toStdString() == captions.front()) {
                clicked = menu;
                captions.erase(captions.begin());
                window.XClick(menu, menu->actionGeometry(action).center(), 1);
                return;
            }
        }
        missing = captions.front();
        captions.clear();
        menu->close();
    });
    poll.start();
    QToolButton* button = window.Form().FileButton;
    window.XClick(button, button->rect().center(), 1);
    const bool closed = QTest::qWaitFor([&]() { return captions.empty() && QApplication::activePopupWidget() == nullptr; }, 5000);
    poll.stop();
    if (!missing.empty()) {
        throw std::runtime_error("no menu item " + missing);
    }
    if (!closed) {
        throw std::runtime_error("the menu was not answered");
    }
    window.Settle();
}

std::vector<std::string> Listed(TFileListBox& list)
{
    return list.Items();
}

std::string Current()
{
    return std::filesystem::current_path().string();
}

class WorkingFolderTest : public ::testing::Test {
protected:
    WorkingFolderTest()
    {
        std::filesystem::create_directories(window.Folder().Path() + "/other");
        window.Folder().Write("MSG.dll", ShippedSetFile());
        window.Folder().Write("here.bmp", SmallPicture(40, 30, 1));
        window.Folder().Write("here.txt", kArt);
        window.Folder().Write("other/pic.bmp", SmallPicture(48, 36, 2));
        window.Folder().Write("other/pic_P.Jpg", "made by an export before");
        window.Folder().Write("other/lone_P.Jpg", "a photograph of the user's own");
        window.Folder().Write("other/art.txt", kArt);
        window.Folder().Write("other/extra.dll", "0,\x81\x40,,,,,,,,\r\n40,\x88\xea,,,,,,,,\r\n");
        window.Start();
    }

    TForm1& Form() { return window.Form(); }
    std::string Root() { return window.Folder().Path(); }
    std::string Other() { return Root() + "/other"; }

    void ChooseThroughDialog(const std::string& folder)
    {
        FolderAnswer answer(folder);
        window.XKeys("ctrl+shift+o");
        ASSERT_TRUE(answer.Seen());
        EXPECT_EQ(answer.Title(), "フォルダを開く");
        window.Reactivate();
    }

    ShownWindow window;
};

}  // namespace

TEST_F(WorkingFolderTest, TheChosenFolderIsListedFollowedAndWrittenTo)
{
    const std::string settingsBefore = window.Folder().Read("bin/tessarune.ini");
    ASSERT_EQ(settingsBefore, kDefaultSettings);
    window.ClickEntry(Form().FileListBox1->Widget(), "here.bmp");
    window.ClickTab(1);
    window.ClickEntry(Form().FileListBox2->Widget(), "here.txt");
    ASSERT_EQ(Form().Memo1->ConstLines().Text(), kArt);

    ChooseThroughDialog(Other());
    EXPECT_EQ(Current(), Other());
    // The export of pic.bmp is left out; a picture that only looks like one stays.
    EXPECT_EQ(Listed(*Form().FileListBox1), (std::vector<std::string> {"lone_P.Jpg", "pic.bmp"}));
    EXPECT_EQ(Listed(*Form().FileListBox2), std::vector<std::string> {"art.txt"});
    EXPECT_EQ(Form().StatusText(), "作業フォルダ: " + Other());
    // What is open from the folder left keeps meaning its files.
    EXPECT_EQ(Form().Edit2->Text(), Root() + "/here.bmp");
    EXPECT_EQ(Form().Edit5->Text(), Root() + "/here.txt");
    EXPECT_EQ(Form().FileListBox2->ItemIndex(), -1);
    // The settings page offers the new folder's set files first; the one chosen stays.
    ASSERT_FALSE(Form().ComboBox1->Items().empty());
    EXPECT_EQ(Form().ComboBox1->Items().front(), "extra.dll");
    EXPECT_EQ(Form().ComboBox1->Text(), "MSG.dll");

    // 保存 (Ctrl+S) of the document opened before writes the file it came from.
    window.Click(Form().Memo1->Widget()->viewport());
    window.Key(Qt::Key_End, Qt::ControlModifier);
    window.Type("q");
    window.XKeys("ctrl+s");
    EXPECT_TRUE(QTest::qWaitFor([&]() { return window.Folder().Read("here.txt") == kArt + "q"; }, 5000));
    EXPECT_FALSE(std::filesystem::exists(Other() + "/here.txt"));

    // A picture copied in shows at once.
    window.Folder().Write("other/new.bmp", SmallPicture(20, 20, 3));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return Form().FileListBox1->Widget()->count() == 3; }, 5000));
    EXPECT_EQ(Listed(*Form().FileListBox1), (std::vector<std::string> {"lone_P.Jpg", "new.bmp", "pic.bmp"}));

    // The art saved beside its picture and the export go into the folder chosen.
    window.ClickTab(3);
    window.Click(Form().RadioGroup1->Widget()->findChildren<QRadioButton*>().at(1));
    window.ClickTab(0);
    window.ClickEntry(Form().FileListBox1->Widget(), "pic.bmp");
    window.Click(Form().Button2);
    ASSERT_EQ(Form().Notebook1->currentIndex(), 1);
    EXPECT_EQ(window.Folder().Read("other/pic.txt"), Form().Memo1->ConstLines().Text());
    window.Click(Form().Button10);
    EXPECT_EQ(window.Folder().Read("other/pic_P.Jpg").substr(0, 2), "\xFF\xD8");
    window.Settle();
    EXPECT_EQ(Listed(*Form().FileListBox1), (std::vector<std::string> {"lone_P.Jpg", "new.bmp", "pic.bmp"}));

    // Asked for, the exports are listed too, and the choice is kept for the next run.
    FileMenu(window, {"書き出した画像も一覧に表示"});
    EXPECT_TRUE(Form().ShowExportsAction->isChecked());
    EXPECT_EQ(Listed(*Form().FileListBox1),
              (std::vector<std::string> {"lone_P.Jpg", "new.bmp", "pic.bmp", "pic_P.Jpg"}));
    window.Boxes().SaveAnswers = {SaveAnswer::No, SaveAnswer::No};
    window.Restart();
    EXPECT_TRUE(Form().ShowExportsAction->isChecked());

    // None of this touched the settings file.
    EXPECT_EQ(window.Folder().Read("bin/tessarune.ini"), settingsBefore);
    EXPECT_TRUE(std::filesystem::exists(Root() + "/bin/tessarune-window.ini"));
}

TEST_F(WorkingFolderTest, RecentFoldersAreKeptForTheNextRunAndAFolderGoneIsReported)
{
    ChooseThroughDialog(Other());
    EXPECT_EQ(Form().RecentFolders(), (std::vector<std::string> {Other(), Root()}));

    FileMenu(window, {"最近使ったフォルダ", Root()});
    EXPECT_EQ(Current(), Root());
    EXPECT_EQ(Listed(*Form().FileListBox2), std::vector<std::string> {"here.txt"});
    EXPECT_EQ(Form().RecentFolders(), (std::vector<std::string> {Root(), Other()}));

    window.Restart();
    QStringList offered;
    for (QAction* action : Form().RecentFoldersMenu->actions()) {
        offered << action->text();
    }
    EXPECT_EQ(offered.join(QLatin1Char('|')).toStdString(), Root() + "|" + Other());

    // A folder removed since: its entry says so and the working folder stays.
    std::filesystem::remove_all(Other());
    window.Boxes().Take();
    FileMenu(window, {"最近使ったフォルダ", Other()});
    EXPECT_EQ(window.Boxes().Take(),
              std::vector<std::string> {"error: フォルダ " + Other() +
                                        " を開けません。フォルダがあり、読めることを確かめてください"});
    EXPECT_EQ(Current(), Root());
    EXPECT_EQ(Listed(*Form().FileListBox2), std::vector<std::string> {"here.txt"});

    // The newest eight are kept.
    for (int i = 0; i < 9; ++i) {
        const std::string folder = Root() + "/f" + std::to_string(i);
        std::filesystem::create_directory(folder);
        RunEvent([&]() { Form().ChangeWorkingFolder(folder); });
    }
    const std::vector<std::string> recent = Form().RecentFolders();
    ASSERT_EQ(recent.size(), 8U);
    EXPECT_EQ(recent.front(), Root() + "/f8");
    EXPECT_EQ(recent.back(), Root() + "/f1");
    EXPECT_TRUE(window.Boxes().Take().empty());
}
