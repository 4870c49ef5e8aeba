// While a long command's work reads the document (a save from the text area's menu, the JPEG
// export, a trim), the window stays live: the text area can be clicked, and every key a
// person presses there reaches it. None of them may change what the work reads: the file
// written is the document as it was when the command started, and the document is still
// that one (or the trim's result) afterwards.

#include "window/ShownWindow.h"

#include "app/BackgroundWork.h"
#include "app/TextView.h"
#include "document/ArtRender.h"
#include "document/JpegExport.h"
#include "document/TrimCommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// 6000 lines of 4000 characters (48 MB) in bands of two characters, with two shorter lines
// near the top for the trim to cut at (it cuts every line after the second): long enough that
// every command shows its progress strip. The trim rewrites the art in one pass, so it is given
// three times as many lines to run as long as the others.
constexpr int kArtLines = 6000;
constexpr int kTrimmedArtLines = 3 * kArtLines;

std::string BigArt(int lines = kArtLines)
{
    std::string line;
    for (int c = 0; c < 4000; ++c) {
        line += (c / 50) % 2 == 0 ? "\x88\x9f" : "\x88\xbd";
    }
    std::string art;
    art.reserve(static_cast<std::size_t>(lines) * (line.size() + 2));
    for (int r = 0; r < lines; ++r) {
        art += r == 10 || r == 20 ? line.substr(0, 6000) : line;
        art += "\r\n";
    }
    return art;
}

// The .txt files of the folder other than big.txt.
std::vector<std::string> OtherTextFiles()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".txt" && name != "big.txt") {
            names.push_back(name);
        }
    }
    return names;
}

// Once the command's progress strip shows, clicks into the text area through the X server
// (when it is shown) and presses, to whatever has the focus then, what a person might:
// undo, both redos, typing, a line break, deleting, pasting, cutting everything.
class KeysWhileWorking {
public:
    explicit KeysWhileWorking(ShownWindow& window) : m_window(window)
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("貼り付け\n二行目"));
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this]() { PressOnceWorking(); });
        m_timer.start();
    }

    // True when every key was pressed while the work ran.
    bool PressedWhileWorking() const { return m_pressed && m_stillWorking; }

private:
    void PressOnceWorking()
    {
        auto* strip = m_window.Form().findChild<QPushButton*>(QStringLiteral("CancelWork"));
        if (m_pressed || !WorkRunning() || strip == nullptr || !strip->isVisible()) {
            return;
        }
        m_pressed = true;
        m_timer.stop();
        TextView* area = m_window.Form().Memo1->Widget();
        if (area->isVisible()) {
            m_window.XClick(area->viewport(), QPoint(40, 30), 1);
        }
        m_window.Key(Qt::Key_Z, Qt::ControlModifier);
        m_window.Key(Qt::Key_Y, Qt::ControlModifier);
        m_window.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        m_window.Type("abc");
        m_window.Key(Qt::Key_Return);
        m_window.Key(Qt::Key_Backspace);
        m_window.Key(Qt::Key_Delete);
        m_window.Key(Qt::Key_V, Qt::ControlModifier);
        m_window.Key(Qt::Key_A, Qt::ControlModifier);
        m_window.Key(Qt::Key_X, Qt::ControlModifier);
        m_window.Key(Qt::Key_V, Qt::ControlModifier);
        m_window.Key(Qt::Key_Z, Qt::ControlModifier);
        m_stillWorking = WorkRunning();
    }

    ShownWindow& m_window;
    QTimer m_timer;
    bool m_pressed = false;
    bool m_stillWorking = false;
};

}  // namespace

TEST(WorkBesideTheWindowTest, KeysPressedWhileACommandReadsTheDocumentChangeNothingItReads)
{
    const std::string big = BigArt();
    const std::string bigToTrim = BigArt(kTrimmedArtLines);
    Document trimmed;
    trimmed.SetText(bigToTrim);
    KeepFront(trimmed);
    ASSERT_NE(trimmed.Text(), bigToTrim);

    struct Case {
        const char* name;
        // What the person does before the command, and the command.
        std::function<void(ShownWindow&)> before;
        std::function<void(ShownWindow&)> command;
        // The document the window shows afterwards, and the file the command wrote with the
        // bytes it must hold (none for the trim).
        std::function<void(ShownWindow&, const std::string& atStart)> check;
        const std::string* art = nullptr;  // big.txt's text, `big` when null
    };
    const auto nothing = [](ShownWindow&) {};
    // The export's file and caption, as the names shown when it starts give them.
    std::string exportName;
    std::string caption;
    const Case cases[] = {
        {"新規保存 from the menu", nothing, [](ShownWindow& w) { w.ContextMenuItem("新規保存(&A)"); },
         [&big](ShownWindow& w, const std::string& atStart) {
             EXPECT_TRUE(atStart == big);
             EXPECT_TRUE(w.Form().Memo1->ConstLines().Text() == atStart);
             const std::vector<std::string> written = OtherTextFiles();
             ASSERT_EQ(written.size(), 1U);
             EXPECT_TRUE(w.Folder().Read(written.front()) == atStart) << written.front();
             EXPECT_TRUE(w.Folder().Read("big.txt") == big);
         }},
        {"保存 from the menu after typing",
         [](ShownWindow& w) {
             w.Key(Qt::Key_Home, Qt::ControlModifier);
             w.Type("x");
         },
         [](ShownWindow& w) { w.ContextMenuItem("保存(&S)"); },
         [&big](ShownWindow& w, const std::string& atStart) {
             EXPECT_TRUE(atStart == "x" + big);
             EXPECT_TRUE(w.Form().Memo1->ConstLines().Text() == atStart);
             EXPECT_TRUE(w.Folder().Read("big.txt") == atStart);
             EXPECT_TRUE(OtherTextFiles().empty());
         }},
        {"JPEG export",
         [&exportName, &caption](ShownWindow& w) {
             TForm1& form = w.Form();
             exportName = ArtExportFileName(form.Panel17->Caption());
             caption = ArtSourceName(form.Edit5->Text(), form.Edit2->Text());
         },
         [](ShownWindow& w) { w.Click(w.Form().Button10); },
         [&exportName, &caption](ShownWindow& w, const std::string& atStart) {
             EXPECT_TRUE(w.Form().Memo1->ConstLines().Text() == atStart);
             Document art;
             art.SetText(atStart);
             const std::string expected = EncodeJpeg(RenderArtPicture(art, w.Form().Memo1->FontName(), caption));
             EXPECT_TRUE(w.Folder().Read(exportName) == expected) << exportName;
         }},
        {"前残す from the menu", nothing, [](ShownWindow& w) { w.ContextMenuItem("前残す(&F)"); },
         [&trimmed, &bigToTrim](ShownWindow& w, const std::string& atStart) {
             EXPECT_TRUE(atStart == bigToTrim);
             EXPECT_TRUE(w.Form().Memo1->ConstLines().Text() == trimmed.Text());
             // The way back holds the document the trim started from.
             w.Click(w.Form().Memo1->Widget()->viewport(), Qt::LeftButton, QPoint(5, 5));
             w.Key(Qt::Key_Z, Qt::ControlModifier);
             EXPECT_TRUE(w.Form().Memo1->ConstLines().Text() == bigToTrim);
         },
         &bigToTrim},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownWindow window;
        window.Folder().Write("MSG.dll", ShippedSetFile());
        const std::string& art = c.art != nullptr ? *c.art : big;
        window.Folder().Write("big.txt", art);
        window.Start();
        window.ClickTab(1);
        window.ClickEntry(window.Form().FileListBox2->Widget(), "big.txt");
        ASSERT_EQ(window.Form().Memo1->ConstLines().LineCount(), c.art != nullptr ? kTrimmedArtLines : kArtLines);
        window.Click(window.Form().Memo1->Widget()->viewport(), Qt::LeftButton, QPoint(5, 5));
        c.before(window);
        const std::string atStart = window.Form().Memo1->ConstLines().Text();
        {
            KeysWhileWorking keys(window);
            c.command(window);
            EXPECT_TRUE(keys.PressedWhileWorking()) << "the keys came while the work ran";
        }
        EXPECT_FALSE(WorkRunning());
        EXPECT_TRUE(window.Boxes().Boxes.empty()) << window.Boxes().Boxes.front();
        c.check(window, atStart);
    }
}
