/*
 * Checks the table editor page from the entry text to the saved set file. An entry is taken in
 * two-byte pieces; the picked piece is measured, its density is looked up among the row levels,
 * its direction gives the column, and the cell box shows the cell found there. Adding puts the
 * piece into that cell, and the save button writes the table or, for the access code, opens
 * another page. The tests set up MSG.dll through Start, change the entry, the spin box or the
 * direction key, and compare panels, table and file. Message boxes pile up in the recorder, so
 * many tests empty it with Take() before the step they check.
 */
#include "glyph/DirectionKeyPicture.h"
#include "GlyphPageFixture.h"
#include "platform/Files.h"
#include "table/CharacterTable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>

namespace {

const std::string kKan = "\x8a\xbf";    // 漢
const std::string kJi = "\x8e\x9a";     // 字
const std::string kMon = "\x96\xe2";    // 問
const std::string kTei = "\x9a\x8a";    // 嚏: the bytes that straddle 字 and 漢 in 字漢
const std::string kSpace = "\x81\x40";  // full-width space, no ink
const std::string kA = "\x88\x9f";      // 亜
const std::string kB = "\x88\xa0";      // 唖

const std::string kOdd = "info: 半角文字が奇数です。";
const std::string kCannot = "info: 変更不可";
const std::string kAlready = "info: 既に組込まれています。";

using TableEditorPageTest = GlyphPageTest;
using Boxes = std::vector<std::string>;

std::string Number(int value)
{
    return std::to_string(value);
}

// The pointer over the direction key picture, as the window system reports it.
void SendMouse(QWidget* picture, QEvent::Type type, int x)
{
    const QPointF at(x, 30);
    // Qt names no button as the cause of a move, and counts a button as held on its press but no
    // longer on its release. The made-up events keep to that.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, picture->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &event);
}

// The move comes first, as a real pointer has to arrive at x before it can press there.
void MoveAndClick(QWidget* picture, int x)
{
    SendMouse(picture, QEvent::MouseMove, x);
    SendMouse(picture, QEvent::MouseButtonPress, x);
    SendMouse(picture, QEvent::MouseButtonRelease, x);
}

}  // namespace

TEST_F(TableEditorPageTest, StartUpMeasuresTheFirstCharacterOfTheEntryText)
{
    auto form = Start(ReadWholeFile(std::string(TESSARUNE_SOURCE_DIR) + "/data/MSG.dll"));
    // Measured with the MaxRow of the loaded table, so that the expected density is on the same
    // scale as the window's own.
    const GlyphMeasurement kan = Measured(kKan, form->Table.MaxRow);
    EXPECT_EQ(dialogs.Take(), Boxes {});
    EXPECT_EQ(form->Edit4->Text(), Sjis("漢字を入力する場所"));
    // The entry text has nine full-width characters, 18 bytes, hence nine pieces.
    EXPECT_EQ(form->SpinEdit1->MaxValue(), 9);
    EXPECT_EQ(form->SpinEdit1->Text(), "1");
    EXPECT_TRUE(form->SpinEdit1->Enabled());
    EXPECT_EQ(form->Edit1->Text(), kKan);
    EXPECT_EQ(form->Panel2->Caption(), Number(kan.overall));
    EXPECT_EQ(form->Panel4->Caption(), Number(kan.direction));
    // Every level of the shipped table is its row index.
    EXPECT_EQ(form->Panel5->Caption(), Number(kan.overall));
    const std::string& cell = form->Table.KanjiTable[static_cast<size_t>(kan.overall)][static_cast<size_t>(kan.direction)];
    // Without this, an empty cell and an empty box would agree and prove nothing.
    EXPECT_FALSE(cell.empty());
    EXPECT_EQ(form->Edit3->Text(), cell);
    EXPECT_TRUE(form->Button6->isEnabled());

    // Draws 漢 alone on a fresh cell; the window's picture must match it.
    MeasuringCell drawn;
    drawn.Prepare();
    drawn.DrawText(kKan);
    EXPECT_EQ(form->Image4->Picture(), drawn.Image());
}

TEST_F(TableEditorPageTest, TheFirstRowWithTheDensityAsLevelIsFoundAndRowsZeroAndOneAreNotEditable)
{
    // The 5 is the MaxRow of the six-level tables below, as the density depends on it.
    const GlyphMeasurement kan = Measured(kKan, 5);
    const int d = kan.overall;
    // The density must lie above the filler levels 0 to 5, or a filler row could match in place of
    // the rows under test.
    ASSERT_GT(d, 5);
    struct Case {
        const char* what;
        std::vector<int> levels;
        const char* panel5;
        Boxes boxes;
        std::string cellBox;
        bool addEnabled;
    };
    // The search takes the first match even when that row cannot be edited: with the density at
    // rows 1 and 4, row 1 is reported and the add is refused, not moved on to row 4. With no match
    // the panel keeps the caption "Panel5".
    const Case cases[] = {
        {"two rows with the level", {0, 1, d, d, 4, 5}, "2", {}, kA, true},
        {"row 1 ahead of a later row", {0, d, 2, 3, d, 5}, "1", {kCannot}, "", false},
        {"row 0", {d, 1, 2, 3, 4, 5}, "0", {kCannot}, "", false},
        {"no row", {0, 1, 2, 3, 4, 5}, "Panel5", {kCannot}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only row 2 holds 亜, so the cell box tells it from the later row 3 with the same level,
        // which holds 唖.
        auto form = Start(SetFile(c.levels, {{1, kan.direction, kB}, {2, kan.direction, kA}, {3, kan.direction, kB},
                                             {4, kan.direction, kB}}));
        EXPECT_EQ(dialogs.Take(), c.boxes);
        EXPECT_EQ(form->Panel2->Caption(), Number(d));
        EXPECT_EQ(form->Panel5->Caption(), c.panel5);
        EXPECT_EQ(form->Edit3->Text(), c.cellBox);
        EXPECT_EQ(form->Button6->isEnabled(), c.addEnabled);
    }
}

TEST_F(TableEditorPageTest, EachChangeOfTheEntryMeasuresItsFirstPieceOnceBeforeTheOddLengthMessage)
{
    auto form = Start(SetFile(IndexLevels(100)));
    dialogs.Take();
    struct Step {
        std::string entry;
        Boxes boxes;
        std::string piece;
        bool spinEnabled;
        bool addEnabled;
    };
    // The steps run on one window and their order matters: the third shows no box only because the
    // second has already measured the full-width space.
    const Step steps[] = {
        {kJi + "a", {kOdd}, kJi, false, true},
        // Density 0 finds row 0.
        {kSpace + "a", {kCannot, kOdd}, kSpace, false, false},
        // The same first piece again: nothing is measured, so no "変更不可" either.
        {kSpace + kSpace, {}, kSpace, true, false},
        {kKan + kJi, {}, kKan, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(SjisToUtf8(s.entry));
        form->Edit4->SetText(s.entry);
        // The lists are compared in order, so "変更不可" from the measuring has to come before the
        // odd-length message.
        EXPECT_EQ(dialogs.Take(), s.boxes);
        EXPECT_EQ(form->Edit1->Text(), s.piece);
        EXPECT_EQ(form->Panel2->Caption(), Number(Measured(s.piece, 100).overall));
        EXPECT_EQ(form->SpinEdit1->Enabled(), s.spinEnabled);
        EXPECT_EQ(form->Button6->isEnabled(), s.addEnabled);
    }
}

TEST_F(TableEditorPageTest, AfterAnEntryOfFewerThanTwoBytesTheNextEntryStartsAtPieceZero)
{
    auto form = Start(SetFile(IndexLevels(100)));
    form->Edit4->SetText("a");
    // Only the last box is compared, which leaves open whether measuring the half-width "a" showed
    // a box of its own.
    EXPECT_EQ(dialogs.Take().back(), kOdd);
    EXPECT_EQ(form->Edit1->Text(), "a");
    EXPECT_EQ(form->SpinEdit1->MaxValue(), 0);

    // The range is 1 to 0, so setting 1 gives 0, which still picks the first piece.
    form->Edit4->SetText(kJi + kKan);
    EXPECT_EQ(form->SpinEdit1->Text(), "0");
    EXPECT_EQ(form->SpinEdit1->MaxValue(), 2);
    EXPECT_EQ(form->Edit1->Text(), kJi);
    EXPECT_EQ(form->Panel2->Caption(), Number(Measured(kJi, 100).overall));

    // Goes from 0 to 1, and both pick the first piece, so 漢 appears only after the second step.
    form->SpinEdit1->StepBy(1);
    EXPECT_EQ(form->Edit1->Text(), kJi);
    form->SpinEdit1->StepBy(1);
    EXPECT_EQ(form->SpinEdit1->Text(), "2");
    EXPECT_EQ(form->Edit1->Text(), kKan);
    EXPECT_EQ(form->Panel2->Caption(), Number(Measured(kKan, 100).overall));
    EXPECT_EQ(dialogs.Take(), Boxes {});
}

TEST_F(TableEditorPageTest, ATypedPieceNumberPastTheLastPieceIsBroughtBackWhenTheSpinBoxIsLeft)
{
    auto form = Start(SetFile(IndexLevels(100)));
    QGuiApplication::clipboard()->setText(QString::fromUtf8("字漢"));
    form->Button15->click();
    EXPECT_EQ(form->Edit4->Text(), kJi + kKan);
    EXPECT_EQ(form->Edit1->Text(), kJi);

    form->SpinEdit1->SetText("5");
    // Piece 5 would begin at byte 8, past the four bytes of 字漢, so the piece stays empty until the
    // box is left.
    EXPECT_EQ(form->Edit1->Text(), "");
    // The empty piece draws nothing, so the glyph drawn last is measured again.
    EXPECT_EQ(form->Panel2->Caption(), Number(Measured(kJi, 100).overall));
    form->SpinEdit1->Leave();
    EXPECT_EQ(form->SpinEdit1->Text(), "2");
    EXPECT_EQ(form->Edit1->Text(), kKan);
    EXPECT_EQ(form->Panel2->Caption(), Number(Measured(kKan, 100).overall));

    // With one piece the minimum equals the maximum, and a typed value is never limited.
    form->Edit4->SetText(kMon);
    EXPECT_EQ(form->Edit1->Text(), kMon);
    form->SpinEdit1->SetText("5");
    form->SpinEdit1->Leave();
    EXPECT_EQ(form->SpinEdit1->Text(), "5");
    EXPECT_EQ(form->Edit1->Text(), "");
    EXPECT_EQ(dialogs.Take(), Boxes {});
    QGuiApplication::clipboard()->clear();
}

TEST_F(TableEditorPageTest, ClickingAColumnOfTheDirectionKeyPicksItsClassForTheAdd)
{
    const GlyphMeasurement kan = Measured(kKan, 100);
    // With direction 5 the 亜 and the 唖 would share one cell, and the picked class could not be
    // told from the measured one.
    ASSERT_NE(kan.direction, 5);
    const auto row = static_cast<size_t>(kan.overall);
    auto form = Start(SetFile(IndexLevels(100), {{kan.overall, 5, kA}, {kan.overall, kan.direction, kB}}));
    EXPECT_EQ(form->Edit3->Text(), kB);
    QLabel* key = form->Image2->Widget();
    EXPECT_EQ(form->Image2->Picture(), DirectionKeyPicture());
    EXPECT_EQ(key->size(), QSize(180, 55));
    EXPECT_TRUE(key->hasMouseTracking());

    // 19 and 20 lie on either side of a column border, and 179 is the last pixel. Keep 105 at the
    // end: the add below relies on class 5 being the one picked.
    const std::pair<int, int> picks[] = {{0, 0}, {19, 0}, {20, 1}, {179, 8}, {105, 5}};
    for (const auto& [x, direction] : picks) {
        MoveAndClick(key, x);
        EXPECT_EQ(form->LastMouseX, x);
        EXPECT_EQ(form->Panel4->Caption(), Number(direction)) << x;
    }
    // A move past the picture's edge, as a held button reports it, picks no tenth class.
    SendMouse(key, QEvent::MouseMove, 200);
    EXPECT_EQ(form->LastMouseX, 105);

    EXPECT_EQ(form->Panel2->Caption(), Number(kan.overall));
    EXPECT_EQ(form->Edit3->Text(), kA);
    form->Button6->click();
    EXPECT_EQ(form->Edit3->Text(), kKan + kA);
    EXPECT_EQ(form->Table.KanjiTable[row][5], kKan + kA);
    // The add follows the class picked on the key; the cell of the measured class keeps its 唖.
    EXPECT_EQ(form->Table.KanjiTable[row][static_cast<size_t>(kan.direction)], kB);
    EXPECT_EQ(dialogs.Take(), Boxes {});
}

// The check is a plain byte search that ignores character borders, so 嚏 counts as present in 字漢,
// at offset 1.
TEST_F(TableEditorPageTest, AddingPutsThePieceInFrontUnlessItsBytesAreInTheCellBoxAlready)
{
    const GlyphMeasurement tei = Measured(kTei, 100);
    struct Case {
        const char* what;
        std::string cellBox;  // as the user left it
        bool already;
        std::string stored;
    };
    const Case cases[] = {
        {"empty box", "", false, kTei},
        {"another character", kJi, false, kTei + kJi},
        {"the character itself", kJi + kTei, true, ""},
        // 字漢 is 8E 9A 8A BF, and 嚏 is 9A 8A.
        {"across two characters", kJi + kKan, true, ""},
    };
    auto form = Start(SetFile(IndexLevels(100)));
    form->Edit4->SetText(kTei);
    dialogs.Take();
    const auto cell = [&]() -> std::string& {
        return form->Table.KanjiTable[static_cast<size_t>(tei.overall)][static_cast<size_t>(tei.direction)];
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the cell so that a refused add leaves "" and not the result of the case before.
        cell() = "";
        form->Edit3->SetText(c.cellBox);
        // Calls the handler itself, which runs whether or not the button is enabled; click() does
        // nothing on a disabled button.
        form->Button6Click();
        EXPECT_EQ(dialogs.Take(), c.already ? Boxes {kAlready} : Boxes {});
        EXPECT_EQ(form->Edit3->Text(), c.already ? c.cellBox : c.stored);
        EXPECT_EQ(cell(), c.stored);
    }

    // An empty entry gives an empty piece, which measures the glyph drawn last and is never
    // found in the box: the box is stored as it stands.
    form->Edit4->SetText("");
    EXPECT_EQ(form->Edit1->Text(), "");
    EXPECT_EQ(form->Panel2->Caption(), Number(tei.overall));
    EXPECT_EQ(form->Panel4->Caption(), Number(tei.direction));
    form->Edit3->SetText(Sjis("手書き"));
    form->Button6Click();
    EXPECT_EQ(cell(), Sjis("手書き"));
    EXPECT_EQ(dialogs.Take(), Boxes {});
}

TEST_F(TableEditorPageTest, TheAccessCodeOpensTheTableBuildingPageAndAnythingElseSaves)
{
    struct Case {
        std::string codeLine;  // the settings file's fourth line
        std::string entry;
        bool opens;
    };
    // An empty code line leaves the built-in code in force, while a filled one replaces it. The
    // entry must match exactly: another case or a space at either end makes the button save.
    const Case cases[] = {
        {"", "Quintbel", true},    {"", "quintbel", false},       {"", " Quintbel", false},
        {"", "Quintbel ", false},  {"Secret", "Secret", true},    {"Secret", "Quintbel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.entry + "]");
        // Written before Start, since the window is built there with the settings file beside its
        // program file.
        folder.Write("bin/tessarune.ini", "MSG.dll\r\n0\r\n0\r\n" + c.codeLine + "\r\n\r\n");
        auto form = Start(SetFile({0, 1, 2}));
        form->Memo1->Lines().Append("art");
        form->Edit4->SetText(c.entry);
        // With the set file gone, its being there after the click shows that the button saved.
        std::filesystem::remove("MSG.dll");
        form->Button8->click();
        EXPECT_EQ(form->Notebook1->currentIndex(), c.opens ? 4 : 0);
        EXPECT_EQ(NameExists("MSG.dll"), !c.opens);
        EXPECT_EQ(form->Memo1->ConstLines().Text(), "art\r\n");
    }
}

TEST_F(TableEditorPageTest, TypingTheAccessCodeShowsTheOddLengthMessageAfterEveryOddLetter)
{
    auto form = Start(SetFile(IndexLevels(100)));
    form->Edit4->SetText("");
    dialogs.Take();
    const std::string code = "Quintbel";
    for (size_t i = 0; i < code.size(); ++i) {
        SCOPED_TRACE(i + 1);
        QTest::keyClicks(form->Edit4->Widget(), QString(QChar(code[i])));
        const Boxes boxes = dialogs.Take();
        // i counts from 0, so an even i means an odd length: the message is due at 1, 3, 5 and 7
        // letters.
        const bool odd = i % 2 == 0;
        // Counts this one message instead of comparing the list, because a letter that changes the
        // first piece may bring a box from the measuring too.
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), kOdd), odd ? 1 : 0);
        if (odd) {
            EXPECT_EQ(boxes.back(), kOdd);
        }
        EXPECT_EQ(form->SpinEdit1->Enabled(), !odd);
    }
    EXPECT_EQ(form->Edit4->Text(), code);
    form->Button8->click();
    EXPECT_EQ(form->Notebook1->currentIndex(), 4);
}

TEST_F(TableEditorPageTest, SavingWritesRowsZeroToMaxRowAndLeavesTheDocumentAlone)
{
    const GlyphMeasurement kan = Measured(kKan, 2);
    // Another class of the same row; the remainder wraps class 8 round to 0.
    const int other = (kan.direction + 1) % 9;
    // Level 7 in row 1 differs from its index, so a save that wrote row numbers in place of levels
    // would fail here.
    const std::vector<int> levels {0, 7, kan.overall};
    auto form = Start(SetFile(levels, {{0, 0, kSpace}, {2, kan.direction, kA}, {2, other, kB}}));
    EXPECT_EQ(form->Edit3->Text(), kA);
    form->Memo1->Lines().Append(Sjis("作品"));
    form->Button6Click();
    form->Button8Click();
    EXPECT_EQ(folder.Read("MSG.dll"), SetFile(levels, {{0, 0, kSpace}, {2, kan.direction, kKan + kA}, {2, other, kB}}));
    CharacterTable loaded;
    // Reading the file back checks that the saved form also loads into the same rows and levels.
    LoadSetFile(loaded, "MSG.dll");
    EXPECT_EQ(loaded.MaxRow, 2);
    for (size_t r = 0; r <= 2; ++r) {
        EXPECT_EQ(loaded.KanjiLevels[r], form->Table.KanjiLevels[r]);
        EXPECT_EQ(loaded.KanjiTable[r], form->Table.KanjiTable[r]);
    }
    EXPECT_EQ(form->Memo1->ConstLines().Text(), Sjis("作品") + "\r\n");

    // A save that fails keeps the document, the table and the file as they were.
    form->SetFileName = "no-such-folder/MSG.dll";
    RunEvent([&]() { form->Button8Click(); });
    EXPECT_EQ(dialogs.Take(), Boxes {"error: ファイル no-such-folder/MSG.dll を作成できません。フォルダがありません"});
    EXPECT_EQ(form->Memo1->ConstLines().Text(), Sjis("作品") + "\r\n");
    EXPECT_EQ(form->Table.KanjiTable[2][static_cast<size_t>(kan.direction)], kKan + kA);
}

TEST_F(TableEditorPageTest, SavingAnEmptyTableWritesAnEmptyFile)
{
    auto form = Start("");
    // A table without rows has MaxRow -1, so no level can match and the entry cannot be edited.
    EXPECT_EQ(form->Table.MaxRow, -1);
    EXPECT_EQ(dialogs.Take(), Boxes {kCannot});
    // Start has already written an empty MSG.dll, so the file needs some content for the save to
    // be seen emptying it.
    folder.Write("MSG.dll", "stale");
    form->Button8Click();
    EXPECT_EQ(folder.Read("MSG.dll"), "");
}
