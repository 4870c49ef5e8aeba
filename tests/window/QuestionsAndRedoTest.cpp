// Nothing a person made is lost or replaced without their word, tried in the shown window:
// opening or converting over unsaved work asks, a save over another file asks and says where
// it wrote, an undo takes the save name back with the document, redo goes forward again, and
// closing asks about settings and table edits too.

#include "window/ShownWindow.h"

#include "app/TextView.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <ostream>

namespace {

const std::string kArtA = "\x88\xea\x88\xea\r\n\x93\xf1\x93\xf1\r\n";           // 一一 / 二二
const std::string kArtB = "\x88\xea\x88\xea\x88\xea\r\n\x93\xf1\x93\xf1\x93\xf1\r\n";  // 一一一 / 二二二
const std::string kSaveQuestion = "ask: 文書は変更されています。保存しますか？";

std::string ReplaceQuestion(const std::string& name)
{
    return "no/yes: ファイル " + name + " は既にあります。上書きしますか？";
}

// The document and the names the document page shows with it.
struct Shown {
    std::string text, name, nameBox;
    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& shown, std::ostream* out)
{
    *out << "{" << shown.text.size() << " bytes, name " << shown.name << ", name box " << shown.nameBox << "}";
}

class QuestionsTest : public ::testing::Test {
protected:
    QuestionsTest()
    {
        window.Folder().Write("MSG.dll", ShippedSetFile());
        window.Folder().Write("pic.bmp", SmallPicture(20, 12, 4));
        window.Folder().Write("a.txt", kArtA);
        window.Folder().Write("b.txt", kArtB);
        window.Start();
    }

    TForm1& Form() { return window.Form(); }
    std::string Text() { return Form().Memo1->ConstLines().Text(); }

    // Chooses pic.bmp and converts it; returns the art.
    std::string Convert()
    {
        window.ClickTab(0);
        if (Form().Edit2->Text() != "pic.bmp") {
            window.ClickEntry(Form().FileListBox1->Widget(), "pic.bmp");
        }
        window.Click(Form().Button2);
        return Text();
    }

    void Open(const std::string& name)
    {
        window.ClickTab(1);
        window.ClickEntry(Form().FileListBox2->Widget(), name);
    }

    void TypeInTextArea(const std::string& text)
    {
        window.ClickTab(1);
        TextView* area = Form().Memo1->Widget();
        window.Click(area->viewport(), Qt::LeftButton, QPoint(3, 3));
        window.Key(Qt::Key_End, Qt::ControlModifier);
        window.Type(text);
    }

    // Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z in the text area, as the keyboard sends them.
    void KeyInTextArea(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        TextView* area = Form().Memo1->Widget();
        if (window.FocusWidget() != area) {
            window.Click(area->viewport(), Qt::LeftButton, QPoint(3, 3));
        }
        window.Key(key, modifiers);
    }

    int ListIndexOf(QListWidget* list, const std::string& name)
    {
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->text().toStdString() == name) {
                return i;
            }
        }
        return -1;
    }

    ShownWindow window;
};

}  // namespace

TEST_F(QuestionsTest, OpeningOverUnsavedArtAsksAndEachAnswerDoesWhatItSays)
{
    const std::string art = Convert();
    ASSERT_FALSE(art.empty());
    ASSERT_TRUE(window.Boxes().Take().empty());

    // キャンセル: the art, the name box and the list's choice stay as they were.
    window.Boxes().SaveAnswers = {SaveAnswer::Cancel};
    Open("a.txt");
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {kSaveQuestion});
    EXPECT_EQ(Text(), art);
    EXPECT_EQ(Form().Edit5->Text(), "*.txt");
    EXPECT_EQ(Form().FileListBox2->ItemIndex(), -1);
    EXPECT_EQ(Form().Panel17->Caption(), "pic.bmp");

    // はい with an older pic.txt there: the save asks before replacing it; いいえ writes
    // nothing and opens nothing.
    window.Folder().Write("pic.txt", kArtB);
    window.Boxes().SaveAnswers = {SaveAnswer::Yes};
    window.Boxes().YesNoAnswers = {false};
    Open("a.txt");
    EXPECT_EQ(window.Boxes().Take(), (std::vector<std::string> {kSaveQuestion, ReplaceQuestion("pic.txt")}));
    EXPECT_EQ(window.Folder().Read("pic.txt"), kArtB);
    EXPECT_EQ(Text(), art);
    EXPECT_EQ(Form().FileListBox2->ItemIndex(), -1);

    // はい, agreeing to replace: the art is saved beside the picture, then a.txt opens.
    window.Boxes().SaveAnswers = {SaveAnswer::Yes};
    window.Boxes().YesNoAnswers = {true};
    Open("a.txt");
    EXPECT_EQ(window.Boxes().Take(), (std::vector<std::string> {kSaveQuestion, ReplaceQuestion("pic.txt")}));
    EXPECT_EQ(window.Folder().Read("pic.txt"), art);
    EXPECT_EQ(Text(), kArtA);
    EXPECT_EQ(Form().Edit5->Text(), "a.txt");
    EXPECT_EQ(Form().StatusText(), window.Folder().Path() + "/pic.txt に保存しました");

    // a.txt is as it was opened: いいえ is not needed, b.txt opens unasked.
    Open("b.txt");
    EXPECT_TRUE(window.Boxes().Take().empty());
    EXPECT_EQ(Text(), kArtB);

    // いいえ drops typed work and opens.
    TypeInTextArea("q");
    window.Boxes().SaveAnswers = {SaveAnswer::No};
    Open("a.txt");
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {kSaveQuestion});
    EXPECT_EQ(Text(), kArtA);
    EXPECT_EQ(window.Folder().Read("b.txt"), kArtB);

    // A name typed that names a file asks the same; キャンセル puts back the name as it was
    // before its last letter (a name that names no file, which 保存 would create).
    TypeInTextArea("q");
    const std::string typed = Text();
    window.Click(Form().Edit5->Widget());
    window.Key(Qt::Key_A, Qt::ControlModifier);
    window.Boxes().SaveAnswers = {SaveAnswer::Cancel};
    window.Type("b.txt");
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {kSaveQuestion});
    EXPECT_EQ(Text(), typed);
    EXPECT_EQ(Form().Edit5->Text(), "b.tx");
    EXPECT_EQ(Form().Edit5->Widget()->text().toStdString(), "b.tx");
}

TEST_F(QuestionsTest, AConversionAsksOnlyOverWorkDoneByHand)
{
    Convert();
    Convert();  // over an unsaved conversion: undo brings it back
    EXPECT_TRUE(window.Boxes().Take().empty());

    TypeInTextArea("q");
    const std::string typed = Text();
    window.Boxes().SaveAnswers = {SaveAnswer::Cancel};
    Convert();
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {kSaveQuestion});
    EXPECT_EQ(Text(), typed);

    window.Boxes().SaveAnswers = {SaveAnswer::No};
    const std::string art = Convert();
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {kSaveQuestion});
    EXPECT_NE(art, typed);
}

TEST_F(QuestionsTest, ASaveOverAnotherFileAsksAndEverySaveSaysWhereItWrote)
{
    window.Folder().Write("pic.txt", kArtB);  // made earlier, of other art
    const std::string art = Convert();
    window.Boxes().YesNoAnswers = {false};
    window.ContextMenuItem("保存(&S)");
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {ReplaceQuestion("pic.txt")});
    EXPECT_EQ(window.Folder().Read("pic.txt"), kArtB);
    EXPECT_TRUE(Form().StatusText().empty());

    window.Boxes().YesNoAnswers = {true};
    window.ContextMenuItem("保存(&S)");
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {ReplaceQuestion("pic.txt")});
    EXPECT_EQ(window.Folder().Read("pic.txt"), art);
    EXPECT_EQ(Form().StatusText(), window.Folder().Path() + "/pic.txt に保存しました");
    window.Screenshot("status-line");

    // Its own file now: saved again unasked.
    TypeInTextArea("q");
    window.ContextMenuItem("保存(&S)");
    EXPECT_TRUE(window.Boxes().Take().empty());
    EXPECT_EQ(window.Folder().Read("pic.txt"), Text());

    // The numbered save shows in the list at once, without 更新.
    window.ContextMenuItem("新規保存(&A)");
    EXPECT_EQ(Form().StatusText(), window.Folder().Path() + "/pic01.txt に保存しました");
    EXPECT_GE(ListIndexOf(Form().FileListBox2->Widget(), "pic01.txt"), 0);

    // A file that another program puts in the folder shows too, the list's choice kept.
    Open("a.txt");
    window.Boxes().Take();
    window.Folder().Write("0-outside.txt", kArtA);
    std::filesystem::remove("b.txt");
    QListWidget* list = Form().FileListBox2->Widget();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return ListIndexOf(list, "0-outside.txt") == 0; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&]() { return ListIndexOf(list, "b.txt") < 0; }, 3000));
    EXPECT_EQ(Form().FileListBox2->ItemIndex(), ListIndexOf(list, "a.txt"));
    EXPECT_EQ(Form().Edit5->Text(), "a.txt");
    EXPECT_EQ(Text(), kArtA);
    EXPECT_TRUE(window.Boxes().Take().empty());
}

TEST_F(QuestionsTest, AnUndoneOpeningTakesItsNameAlongSoASaveNeverEmptiesTheFile)
{
    Open("a.txt");
    ASSERT_EQ(Form().Panel14->Caption(), "2x2");
    KeyInTextArea(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(Text(), "");
    EXPECT_EQ(Form().Edit5->Text(), "*.txt");
    EXPECT_EQ(Form().FileListBox2->ItemIndex(), -1);
    EXPECT_EQ(Form().Panel17->Caption(), "Panel17");
    EXPECT_EQ(Form().Panel14->Caption(), "0x0");
    window.ContextMenuItem("保存(&S)");  // no document or picture chosen: nothing to save under
    EXPECT_EQ(window.Folder().Read("a.txt"), kArtA);
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {});

    // Forward again: the name comes back with the document, and 保存 writes it there.
    KeyInTextArea(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Text(), kArtA);
    EXPECT_EQ(Form().Edit5->Text(), "a.txt");
    EXPECT_EQ(Form().Panel14->Caption(), "2x2");
    TypeInTextArea("q");
    window.ContextMenuItem("保存(&S)");
    EXPECT_TRUE(window.Boxes().Take().empty());
    EXPECT_EQ(window.Folder().Read("a.txt"), kArtA + "q");
}

TEST_F(QuestionsTest, RedoGoesForwardOverEveryStepUndoWentBackUntilTheNextChange)
{
    // What the document page shows; after every undo and redo the size panel tells the grid
    // of the document shown.
    const auto shown = [this]() {
        const Document& document = Form().Memo1->ConstLines();
        const std::string grid = document.Empty() ? "0x0"
                                                  : std::to_string(document.LineLength(0) / 2) + "x" +
                                                        std::to_string(document.LineCount());
        EXPECT_EQ(Form().Panel14->Caption(), grid);
        return Shown {Text(), Form().Panel17->Caption(), Form().Edit5->Text()};
    };
    window.ClickEntry(Form().FileListBox1->Widget(), "pic.bmp");
    const Shown empty {"", "pic.bmp", "*.txt"};  // the picture chosen, nothing converted yet
    Convert();
    const Shown converted {Text(), "pic.bmp", "*.txt"};
    window.Boxes().SaveAnswers = {SaveAnswer::No};
    Open("a.txt");
    const Shown opened {kArtA, "a.txt", "a.txt"};
    TypeInTextArea("xy");
    window.Key(Qt::Key_Return);
    window.Type("z");
    const Shown typed {kArtA + "xy\r\nz", "a.txt", "a.txt"};
    window.Boxes().Take();
    window.ContextMenuItem("後残す(&R)");  // two short lines marked: "xy" and "z"
    ASSERT_EQ(window.Boxes().Take(), std::vector<std::string> {});
    const Shown trimmed {Text(), "a.txt", "a.txt"};
    ASSERT_NE(trimmed.text, typed.text);

    // Back over the trim, the typing (one step, once a command has read it), the opening and
    // the conversion; each with its names.
    const Shown backwards[] = {typed, opened, converted, empty};
    for (const Shown& expected : backwards) {
        KeyInTextArea(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(shown(), expected);
    }
    KeyInTextArea(Qt::Key_Z, Qt::ControlModifier);  // nothing further back
    EXPECT_EQ(shown(), empty);

    // Forward with each of the three ways.
    KeyInTextArea(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(shown(), converted);
    KeyInTextArea(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(shown(), opened);
    window.ContextMenuItem("やり直し(&Y)");
    EXPECT_EQ(shown(), typed);
    KeyInTextArea(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(shown(), trimmed);
    KeyInTextArea(Qt::Key_Y, Qt::ControlModifier);  // nothing further
    EXPECT_EQ(shown(), trimmed);

    // A change after an undo ends the way forward.
    KeyInTextArea(Qt::Key_Z, Qt::ControlModifier);
    TypeInTextArea("w");
    const std::string changed = Text();
    KeyInTextArea(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Text(), changed);
    EXPECT_TRUE(window.Boxes().Take().empty());
}

TEST_F(QuestionsTest, TypingIsRedoneStepByStepAlsoAfterAnUndoPastIt)
{
    Open("a.txt");
    TypeInTextArea("ab");
    window.Key(Qt::Key_Return);
    window.Type("cd");
    const std::string typed = Text();
    std::vector<std::string> back;
    while (Text() != "" && back.size() < 6) {
        KeyInTextArea(Qt::Key_Z, Qt::ControlModifier);
        back.push_back(Text());
    }
    ASSERT_EQ(back.back(), "");
    ASSERT_GE(back.size(), 3U);
    // Forward again, one step at a time, through the same documents in reverse.
    for (auto step = back.rbegin() + 1; step != back.rend(); ++step) {
        KeyInTextArea(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(Text(), *step);
    }
    KeyInTextArea(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Text(), typed);
    EXPECT_EQ(window.ShownText(), typed);
}

TEST_F(QuestionsTest, ATrimThatLeavesNoLineAsksWithNoAsTheDefault)
{
    Open("a.txt");  // two lines of one length: no line marked
    EXPECT_FALSE(Form().F1->toolTip().isEmpty());
    EXPECT_NE(Form().R1->toolTip().toStdString().find("2行"), std::string::npos);
    const std::string question = "no/yes: 印の行がないため、すべての行が消えます。続けますか？";
    window.Boxes().YesNoAnswers = {false};
    window.ContextMenuItem("前残す(&F)");
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {question});
    EXPECT_EQ(Text(), kArtA);
    EXPECT_EQ(window.ShownText(), kArtA);
    KeyInTextArea(Qt::Key_Z, Qt::ControlModifier);  // nothing was trimmed: undo goes before the opening
    EXPECT_EQ(Text(), "");
    KeyInTextArea(Qt::Key_Y, Qt::ControlModifier);

    window.Boxes().YesNoAnswers = {true};
    window.ContextMenuItem("後残す(&R)");
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {question});
    EXPECT_EQ(Text(), "");
}

TEST_F(QuestionsTest, TheBlockBoxShowsTheGridThatConvertMakes)
{
    // Copied in while the window is open: the picture list shows it without 更新.
    window.Folder().Write("wide.bmp", SmallPicture(600, 400, 9));
    QListWidget* pictures = Form().FileListBox1->Widget();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return ListIndexOf(pictures, "wide.bmp") >= 0; }, 3000));
    window.ClickEntry(pictures, "wide.bmp");
    TSpinEdit& box = *Form().SpinEdit2;
    const int smallest = box.MinValue();
    ASSERT_GT(smallest, 1);
    const std::string grid = std::to_string(600 / smallest) + "x" + std::to_string(400 / smallest);
    window.Click(box.Editor());
    window.Key(Qt::Key_A, Qt::ControlModifier);
    window.Type("1");  // the first digit of 12, say: below the range
    EXPECT_EQ(Form().Panel6->Caption(), grid);
    // Alt+W, pressed on the X server's keyboard, converts with the focus still in the box: the
    // box shows the size used.
    ASSERT_EQ(window.FocusWidget(), box.Editor());
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+w")});
    ASSERT_TRUE(QTest::qWaitFor([&]() { return Form().Memo1->ConstLines().LineCount() > 0; }, 3000));
    window.Settle();
    EXPECT_EQ(box.Editor()->text().toStdString(), std::to_string(smallest));
    EXPECT_EQ(Form().Panel14->Caption(), grid);
    EXPECT_EQ(Form().Memo1->ConstLines().LineCount(), 400 / smallest);
}

TEST(ClosingAsks, AboutSettingsNotAppliedAndTableEditsNotSaved)
{
    const auto choosePrecise = [](ShownWindow& w) {
        w.ClickTab(3);
        w.ChooseRadio(w.Form().RadioGroup3->Widget(), "精密");
    };
    const auto addToTable = [](ShownWindow& w) {
        w.ClickTab(2);
        w.Click(w.Form().Edit3->Widget());
        w.Key(Qt::Key_A, Qt::ControlModifier);
        w.Type("zz");
        w.Click(w.Form().Button6);
    };
    const std::string settings = "ask: 設定が変更されています。保存しますか？";
    const std::string table = "ask: 漢字セットが変更されています。保存しますか？";
    const struct {
        const char* name;
        std::function<void(ShownWindow&)> work;
        std::deque<SaveAnswer> answers;
        std::vector<std::string> boxes;
        bool closes;
        bool settingsWritten;
        bool tableWritten;
    } cases[] = {
        {"nothing changed", [](ShownWindow&) {}, {}, {}, true, false, false},
        {"settings, キャンセル", choosePrecise, {SaveAnswer::Cancel}, {settings}, false, false, false},
        {"settings, いいえ", choosePrecise, {SaveAnswer::No}, {settings}, true, false, false},
        {"settings, はい", choosePrecise, {SaveAnswer::Yes}, {settings}, true, true, false},
        {"table, キャンセル", addToTable, {SaveAnswer::Cancel}, {table}, false, false, false},
        {"table, はい", addToTable, {SaveAnswer::Yes}, {table}, true, false, true},
        {"both, いいえ then はい",
         [&](ShownWindow& w) {
             choosePrecise(w);
             addToTable(w);
         },
         {SaveAnswer::No, SaveAnswer::Yes}, {settings, table}, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownWindow window;
        window.Folder().Write("MSG.dll", ShippedSetFile());
        window.Start();
        const std::string iniBefore = window.Folder().Read("bin/tessarune.ini");
        c.work(window);
        window.Boxes().Take();
        window.Boxes().SaveAnswers = c.answers;
        window.ClickTab(0);
        window.Click(window.Form().Button5);
        EXPECT_EQ(window.Boxes().Take(), c.boxes);
        EXPECT_EQ(window.Form().isVisible(), !c.closes);
        const std::string ini = window.Folder().Read("bin/tessarune.ini");
        EXPECT_EQ(ini != iniBefore, c.settingsWritten);
        if (c.settingsWritten) {
            EXPECT_NE(ini.find("\r\n1\r\n"), std::string::npos) << "line 5 chooses 精密";
        }
        EXPECT_EQ(window.Folder().Read("MSG.dll") != ShippedSetFile(), c.tableWritten);
    }
}

TEST(SetFileNames, ANameEndingInDllGetsNoSecondOneAndTheSavedFileIsOfferedAtOnce)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Folder().Write("taken.dll", "0,\x81\x40,,,,,,,,\r\n");
    window.StartOnTableBuildingPage();
    TForm1& form = window.Form();
    ASSERT_EQ(form.Notebook1->currentIndex(), 4);

    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"mytable.dll", "mytable.dll"}, {"upper.DLL", "upper.DLL"}, {"plain", "plain.dll"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        window.SaveTableAs(c.typed);
        EXPECT_TRUE(window.Boxes().Take().empty());
        EXPECT_TRUE(std::filesystem::exists(c.written));
        EXPECT_FALSE(std::filesystem::exists(std::string(c.written) + ".dll"));
        const std::vector<std::string> offered = form.ComboBox1->Items();
        EXPECT_NE(std::find(offered.begin(), offered.end(), c.written), offered.end());
    }

    // Another set file of that name is replaced only when agreed.
    window.Boxes().YesNoAnswers = {false};
    window.SaveTableAs("taken");
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {ReplaceQuestion("taken.dll")});
    EXPECT_EQ(window.Folder().Read("taken.dll"), "0,\x81\x40,,,,,,,,\r\n");
}
