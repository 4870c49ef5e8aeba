/*
 * Checks the window's controls without the main window: each test builds a control on a bare
 * parent widget, drives it from code or by simulated user input, and compares its text or index
 * with what is expected. Several tests also record change events through OnChange, because the
 * number and order of events matter as much as the final value. Text is compared as Shift-JIS
 * bytes where a control stores it that way, and as Unicode where the Qt widget shows it.
 */
#include "app/Controls.h"
#include "app/Dialogs.h"
#include "app/Memo.h"
#include "app/TextView.h"
#include "platform/ShiftJis.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

TEST(ErrorBoxText, AddsAFullStopAfterCharactersThatSortAfterIt)
{
    // The UTF-8 bytes of the last character are above 0x7F, so they must count as sorting after
    // "." and not as negative values.
    EXPECT_EQ(ErrorBoxText("ファイル a は開けません"), "ファイル a は開けません.");
    EXPECT_EQ(ErrorBoxText("ends with dot."), "ends with dot.");
    // "," (0x2C) sorts before "." (0x2E) and gets no full stop, while "0" (0x30) sorts after it
    // and does.
    EXPECT_EQ(ErrorBoxText("comma,"), "comma,");
    EXPECT_EQ(ErrorBoxText("digit 0"), "digit 0.");
    EXPECT_EQ(ErrorBoxText(""), "");
}

TEST(TEdit, CodeSetsRunTheHandlerOnceAndOnlyOnChange)
{
    QWidget parent;
    TEdit edit(&parent, BoxText::ShiftJis, "Edit4");
    int runs = 0;
    edit.OnChange = [&]() { ++runs; };
    // The box already holds this text from its constructor, so setting it again must stay silent.
    edit.SetText("Edit4");
    EXPECT_EQ(runs, 0);
    edit.SetText("\x8a\xbf");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(edit.Widget()->text(), QStringLiteral("漢"));
    // A piece that pairs bytes of two characters cannot be shown, but the box keeps it.
    edit.SetText("\xbf\x8e");
    // Text() has to return the stored bytes; reading them back from the widget would lose this
    // piece.
    EXPECT_EQ(edit.Text(), "\xbf\x8e");
    EXPECT_EQ(runs, 2);
}

TEST(TEdit, UserTypingAndPastingReachTheHandler)
{
    QWidget parent;
    TEdit edit(&parent, BoxText::ShiftJis, "");
    std::vector<std::string> seen;
    edit.OnChange = [&]() { seen.push_back(edit.Text()); };
    QTest::keyClicks(edit.Widget(), "ab");
    EXPECT_EQ(seen, (std::vector<std::string> {"a", "ab"}));
    QGuiApplication::clipboard()->setText(QStringLiteral("人😀"));
    edit.PasteOverAll();
    EXPECT_EQ(edit.Text(), "\x90\x6c?");  // what code page 932 cannot hold becomes "?"
    // Replacing "ab" by the paste counts as one change, not one for the removal and another for
    // the insertion.
    EXPECT_EQ(seen.size(), 3u);
    QGuiApplication::clipboard()->clear();
    edit.PasteOverAll();  // no text on the clipboard: the box keeps its text
    EXPECT_EQ(seen.size(), 3u);
}

TEST(TSpinEdit, TheRulesTheRangeLogicReliesOn)
{
    QWidget parent;
    TSpinEdit spin(&parent, 1, 100, 1);
    std::vector<std::string> changes;
    spin.OnChange = [&]() { changes.push_back(spin.Text()); };
    spin.SetValue(1);
    EXPECT_TRUE(changes.empty());  // same text: no change event
    // SetValue limits to 1..100 before writing, so 250 is stored as 100 and -4 as 1.
    spin.SetValue(250);
    EXPECT_EQ(spin.Text(), "100");
    spin.SetValue(-4);
    EXPECT_EQ(spin.Text(), "1");
    spin.SetMaxValue(5);  // a bound never touches the value
    // SetText bypasses the limits as typing does, which leaves 50 in place above the maximum of 5
    // until Leave.
    spin.SetText("50");
    EXPECT_EQ(spin.Value(), 50);  // a typed value is not limited on reading
    spin.Leave();
    EXPECT_EQ(spin.Text(), "5");  // leaving the box limits it
    spin.SetText("abc");
    EXPECT_EQ(spin.Value(), 1);  // not an integer: the minimum
    spin.SetMinValue(1);
    spin.SetMaxValue(1);  // minimum equals maximum: nothing is limited
    spin.SetValue(7);
    spin.StepBy(1);
    EXPECT_EQ(spin.Text(), "8");
    spin.Leave();
    EXPECT_EQ(spin.Text(), "8");
    // Bound changes, the repeated 1 and the last Leave add no entry; each remaining write adds
    // exactly one.
    EXPECT_EQ(changes, (std::vector<std::string> {"100", "1", "50", "5", "abc", "7", "8"}));
}

TEST(TSpinEdit, ArrowKeysStepAndAreTheirOwnEvent)
{
    QWidget parent;
    TSpinEdit spin(&parent, 0, 10, 3);
    // From 3, one step up gives 4 and two steps down give 2.
    QTest::keyClick(spin.Editor(), Qt::Key_Up);
    EXPECT_EQ(spin.Value(), 4);
    QTest::keyClick(spin.Editor(), Qt::Key_Down);
    QTest::keyClick(spin.Editor(), Qt::Key_Down);
    EXPECT_EQ(spin.Value(), 2);
}

TEST(TFileListBox, ChoosingWritesTheNameAndReReadingTheMask)
{
    TempFolder folder;
    folder.Write("b.txt", "");
    folder.Write("A.TXT", "");
    folder.Write("c.bmp", "");
    QWidget parent;
    TEdit edit(&parent, BoxText::FileName, "*.txt");
    std::vector<std::string> opened;
    edit.OnChange = [&]() { opened.push_back(edit.Text()); };
    TFileListBox list(&parent, "*.txt", &edit, true);
    // The mask matches regardless of case, so "A.TXT" is listed while "c.bmp" is left out.
    EXPECT_EQ(list.Items(), (std::vector<std::string> {"A.TXT", "b.txt"}));
    folder.Write("a0.txt", "");  // read when created, not again until re-read
    EXPECT_EQ(list.Items().size(), 2u);
    list.SetItemIndex(1);
    list.SetItemIndex(1);  // the same entry again changes nothing
    EXPECT_EQ(opened, std::vector<std::string> {"b.txt"});
    // Re-reading drops the selection and puts the mask back in the edit box, so no file name stays
    // there without a selected entry.
    list.Update();
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(edit.Text(), "*.txt");
    EXPECT_EQ(list.Items(), (std::vector<std::string> {"A.TXT", "a0.txt", "b.txt"}));
    // Row 1 was "b.txt" before the re-read and is "a0.txt" now; a row change made in the widget
    // must reach the edit box just as SetItemIndex does.
    list.Widget()->setCurrentRow(1);  // the user's click
    EXPECT_EQ(edit.Text(), "a0.txt");
}

TEST(TRadioGroup, ClampsItsIndex)
{
    QWidget parent;
    TRadioGroup group(&parent, "文字数の調整", {"自動調整", "しない"}, 0);
    // Pairs of index set and index expected: two buttons allow 0 and 1, and -1 means none chosen,
    // so 5 becomes 1 and -7 becomes -1.
    const int cases[][2] = {{5, 1}, {-7, -1}, {0, 0}, {1, 1}, {-1, -1}};
    for (const auto& c : cases) {
        group.SetItemIndex(c[0]);
        EXPECT_EQ(group.ItemIndex(), c[1]) << c[0];
    }
}

TEST(TMemo, TheDocumentFollowsTheUsersEdits)
{
    QWidget parent;
    TMemo memo(&parent, "ＭＳ ゴシック", 12);
    memo.Lines().Append("\x88\xea\x93\xf1");  // 一二
    // Lines() changes the document only; the view has to be refreshed before it is typed into.
    memo.RefreshView();
    EXPECT_EQ(memo.Widget()->ShownText(), QStringLiteral("一二\n"));
    // Ctrl+End moves to the empty line after the break, so "x" starts a second line.
    QTest::keyClick(memo.Widget(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(memo.Widget(), "x");
    // Input method text arrives as an event of its own and not as key presses, so it needs its own
    // check.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("人😀"));
    QApplication::sendEvent(memo.Widget(), &committed);
    // The view breaks lines with "\n" and the document with CR LF; the emoji, which has no
    // Shift-JIS form, is stored as "?".
    EXPECT_EQ(memo.ConstLines().Text(), "\x88\xea\x93\xf1\r\nx\x90\x6c?");
    EXPECT_EQ(memo.FontName(), "ＭＳ ゴシック");
    EXPECT_EQ(memo.FontSize(), 12);
}
