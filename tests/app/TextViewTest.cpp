// The text area's editing commands, driven by key events, checked against the document's
// bytes: the view edits the document's rows in place.

#include "app/Memo.h"
#include "app/TextView.h"
#include "platform/ShiftJis.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Tests for the text view, driven the way a user drives it: synthetic key, input-method and
// clipboard events go to the widget, and the result is read back from the memo's document. The
// fixture places one memo in a shown window; a test loads text with Open, sends events, then
// compares Text() with bytes in code page 932. This helper turns UTF-8 literals into those bytes.
// Several tests also check the view's own side, such as shown text, caret, scroll range and undo
// steps, since view and document must agree after an edit.
std::string Sjis(const char* utf8)
{
    return Utf8ToSjis(utf8);
}

class TextViewTest : public ::testing::Test {
public:
    TextViewTest() : memo(&parent, "ＭＳ ゴシック", 12)
    {
        // No layout manages the view, so it is sized by hand; the scroll range and caret
        // visibility checks depend on its viewport having a real size.
        parent.resize(400, 300);
        view()->resize(400, 300);
        parent.show();
    }

    TextView* view() { return memo.Widget(); }

    // Key sequences in the tests count from the start of the text, so loading has to leave the
    // caret at row 0, column 0 wherever the previous case left it.
    void Open(const std::string& text)
    {
        memo.Lines().SetText(text);
        memo.RefreshView();
    }

    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(view(), key, modifiers); }
    void Type(const char* latin1) { QTest::keyClicks(view(), QString::fromLatin1(latin1)); }
    // Delivers text as an input method does, bypassing key handling. sendEvent returns after the
    // view has handled the event, so the event can live on the stack and the document can be read
    // at once.
    void Commit(const char* utf8)
    {
        QInputMethodEvent event;
        event.setCommitString(QString::fromUtf8(utf8));
        QApplication::sendEvent(view(), &event);
    }

    // This read is not passive: if typing has happened since the last read, the memo passes the
    // earlier document to OnTypingTaken. It leaves the undo steps in place, so it may be called
    // between them.
    std::string Text() { return memo.ConstLines().Text(); }

    // Must stay declared before memo, whose constructor takes its address; members are built in
    // this order and destroyed in reverse.
    QWidget parent;
    TMemo memo;
};

}  // namespace

TEST_F(TextViewTest, KeysEditTheDocumentsBytes)
{
    using Keys = std::function<void(TextViewTest&)>;
    const struct {
        const char* name;
        std::string before;
        Keys keys;
        std::string after;
    } cases[] = {
        {"typing at the end", Sjis("一二"), [](TextViewTest& t) { t.Key(Qt::Key_End, Qt::ControlModifier); t.Type("ab"); },
         Sjis("一二ab")},
        {"a full-width character at a line end is one step left",
         Sjis("一二\r\nx"), [](TextViewTest& t) { t.Key(Qt::Key_End); t.Key(Qt::Key_Left); t.Type("a"); }, Sjis("一a二\r\nx")},
        {"backspace takes a whole full-width character", Sjis("一二\r\nx"),
         [](TextViewTest& t) { t.Key(Qt::Key_End); t.Key(Qt::Key_Backspace); }, Sjis("一\r\nx")},
        {"enter in the middle of a line", "abcd", [](TextViewTest& t) { t.Key(Qt::Key_Right); t.Key(Qt::Key_Right); t.Key(Qt::Key_Return); },
         "ab\r\ncd"},
        {"enter at the end of the text", "ab\r\n", [](TextViewTest& t) { t.Key(Qt::Key_End, Qt::ControlModifier); t.Key(Qt::Key_Enter); },
         "ab\r\n\r\n"},
        {"backspace at a line start joins the lines", "ab\r\ncd",
         [](TextViewTest& t) { t.Key(Qt::Key_Down); t.Key(Qt::Key_Home); t.Key(Qt::Key_Backspace); }, "abcd"},
        {"delete at a line end joins the lines", "ab\r\ncd\r\n", [](TextViewTest& t) { t.Key(Qt::Key_End); t.Key(Qt::Key_Delete); },
         "abcd\r\n"},
        {"delete of the final line end", "ab\r\n", [](TextViewTest& t) { t.Key(Qt::Key_End); t.Key(Qt::Key_Delete); }, "ab"},
        {"shift+arrows select, typing replaces", "abcdef",
         [](TextViewTest& t) {
             // The first Right puts the caret after "a", the two shifted ones select "bc", and the
             // typed letter replaces both.
             t.Key(Qt::Key_Right);
             t.Key(Qt::Key_Right, Qt::ShiftModifier);
             t.Key(Qt::Key_Right, Qt::ShiftModifier);
             t.Type("X");
         },
         "aXdef"},
        {"a selection over lines deleted", "ab\r\ncd\r\nef",
         [](TextViewTest& t) { t.Key(Qt::Key_Right); t.Key(Qt::Key_Down, Qt::ShiftModifier); t.Key(Qt::Key_Backspace); }, "ad\r\nef"},
        {"select all and type", Sjis("一\r\n二\r\n"), [](TextViewTest& t) { t.Key(Qt::Key_A, Qt::ControlModifier); t.Type("z"); }, "z"},
        {"up and down keep the column", "abcdef\r\nab\r\nabcdef",
         [](TextViewTest& t) { t.Key(Qt::Key_End); t.Key(Qt::Key_Down); t.Key(Qt::Key_Down); t.Type("X"); }, "abcdef\r\nab\r\nabcdefX"},
        {"columns are half widths across rows", Sjis("一二三\r\nabcdef"),
         [](TextViewTest& t) { t.Key(Qt::Key_Right); t.Key(Qt::Key_Down); t.Type("X"); }, Sjis("一二三\r\nabXcdef")},
        {"half a character left by a trim is one step", "\x88\xea\x88",
         [](TextViewTest& t) { t.Key(Qt::Key_End); t.Key(Qt::Key_Left); t.Type("x"); }, "\x88\xeax\x88"},
        {"home and ctrl+home", "ab\r\ncd",
         [](TextViewTest& t) {
             // Ctrl+End lands after "d" on the second row, where plain Home goes back to that
             // row's start; Ctrl+Home goes to the start of the text.
             t.Key(Qt::Key_End, Qt::ControlModifier);
             t.Key(Qt::Key_Home);
             t.Type("1");
             t.Key(Qt::Key_Home, Qt::ControlModifier);
             t.Type("0");
         },
         "0ab\r\n1cd"},
        {"japanese input commits at the caret", "ab",
         [](TextViewTest& t) { t.Key(Qt::Key_Right); t.Commit("漢字😀"); }, "a" + Sjis("漢字") + "?b"},
        {"ctrl+backspace and ctrl+delete take a word", "ab cd ef",
         [](TextViewTest& t) {
             // Two word jumps stop at columns 3 and 6, before "ef". Ctrl+Backspace then removes
             // "cd " and Ctrl+Delete removes "ef", leaving "ab ".
             t.Key(Qt::Key_Right, Qt::ControlModifier);
             t.Key(Qt::Key_Right, Qt::ControlModifier);
             t.Key(Qt::Key_Backspace, Qt::ControlModifier);
             t.Key(Qt::Key_Delete, Qt::ControlModifier);
         },
         "ab "},
        {"cut and paste", "abc\r\nd",
         [](TextViewTest& t) {
             // Shift+End stops short of the line end, so the cut leaves an empty first row and the
             // paste adds no break after "d".
             t.Key(Qt::Key_End, Qt::ShiftModifier);
             t.Key(Qt::Key_X, Qt::ControlModifier);
             t.Key(Qt::Key_End, Qt::ControlModifier);
             t.Key(Qt::Key_V, Qt::ControlModifier);
         },
         "\r\ndabc"},
        {"paste with lone LF and CR and what code page 932 cannot hold", "a",
         [](TextViewTest& t) {
             // LF, CR and CRLF each become one CRLF in the document. The emoji takes two UTF-16
             // units but must give a single "?".
             QApplication::clipboard()->setText(QString::fromUtf8("x\ny\rz\r\n😀"));
             t.Key(Qt::Key_End);
             t.Key(Qt::Key_V, Qt::ControlModifier);
         },
         "ax\r\ny\r\nz\r\n?"},
    };
    for (const auto& c : cases) {
        Open(c.before);
        c.keys(*this);
        EXPECT_EQ(Text(), c.after) << c.name;
        // Shown as the codec decodes the document, rows separated by LF.
        std::string shown = SjisToUtf8(Text());
        // The replacement leaves an LF at the found position, so searching on from there cannot
        // match the same line end twice.
        for (size_t at = shown.find("\r\n"); at != std::string::npos; at = shown.find("\r\n", at)) {
            shown.replace(at, 2, "\n");
        }
        EXPECT_EQ(view()->ShownText().toStdString(), shown) << c.name;
    }
}

TEST_F(TextViewTest, CopyGivesLfLineEndsAndReadOnlyKeepsTheDocument)
{
    Open(Sjis("一\r\n二\r\n"));
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("一\n二\n"));

    // Typing, deleting, splitting, cutting, pasting and committing reach the document by different
    // routes, so each is tried. The clipboard still holds the copied rows, so a paste that got
    // through would show.
    view()->setReadOnly(true);
    Key(Qt::Key_End);
    Type("x");
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Return);
    Key(Qt::Key_X, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
    Commit("人");
    EXPECT_EQ(Text(), Sjis("一\r\n二\r\n"));
    // Typing must work again, which shows that the unchanged text above came from the read-only
    // state and not from keys that were never delivered.
    view()->setReadOnly(false);
    Type("x");
    EXPECT_NE(Text(), Sjis("一\r\n二\r\n"));
}

TEST_F(TextViewTest, UndoGoesBackOneTypingStepAtATime)
{
    Open("ab\r\ncd");
    Key(Qt::Key_End);
    Type("xyz");                              // one run of typing
    Key(Qt::Key_Return);                      // a line split
    Type("q");
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);                   // a run of deleting
    Key(Qt::Key_Home, Qt::ControlModifier);
    // From column 0 this selects the whole first row with its line end, so the cut leaves "cd" and
    // each paste puts back a complete row.
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_X, Qt::ControlModifier);      // a cut
    Key(Qt::Key_V, Qt::ControlModifier);      // a paste
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Text(), "abxyz\r\nabxyz\r\ncd");
    std::vector<std::string> steps;
    while (memo.CanUndoTyping()) {
        memo.UndoTyping();
        steps.push_back(Text());
    }
    // Newest first: second paste, first paste, cut, both backspaces together, "q", the line split,
    // and "xyz" as one step.
    EXPECT_EQ(steps, (std::vector<std::string> {"abxyz\r\ncd", "cd", "abxyz\r\ncd", "abxyz\r\nq\r\ncd",
                                                "abxyz\r\n\r\ncd", "abxyz\r\ncd", "ab\r\ncd"}));
    EXPECT_EQ(view()->ShownText(), QStringLiteral("ab\ncd"));

    // Redo puts the steps back in order, until the next edit.
    std::vector<std::string> redone;
    // Four of the seven undone steps are redone, up to the backspaces. The cut and the pastes stay
    // pending, so the edit that follows has something to discard.
    for (int i = 0; i < 4; ++i) {
        Key(Qt::Key_Y, Qt::ControlModifier);
        redone.push_back(Text());
    }
    EXPECT_EQ(redone, (std::vector<std::string> {"abxyz\r\ncd", "abxyz\r\n\r\ncd", "abxyz\r\nq\r\ncd", "abxyz\r\ncd"}));
    Type("!");
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Text(), "abxyz!\r\ncd");  // typed where the last step redone left the caret
}

TEST_F(TextViewTest, AHandlersReadHandsOnTheDocumentFromBeforeTheTypingAndAChangeEndsTheSteps)
{
    std::vector<std::string> taken;
    // Loading text through Lines() is not typing, so the Open below hands nothing on, although the
    // handler is already set.
    memo.OnTypingTaken = [&taken](Document&& before) { taken.push_back(before.Text()); };
    Open("ab");
    Key(Qt::Key_End);
    Type("c");
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(), "abc\r\n");
    // The letter and the line split came between two reads, so they are handed on as one change,
    // with the document from before both.
    EXPECT_EQ(taken, (std::vector<std::string> {"ab"}));
    Type("d");
    EXPECT_EQ(Text(), "abc\r\nd");
    EXPECT_EQ(Text(), "abc\r\nd");  // nothing typed since the last read
    EXPECT_EQ(taken, (std::vector<std::string> {"ab", "abc\r\n"}));
    // Typing and taking it back again hands on nothing.
    Type("e");
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Text(), "abc\r\nd");
    EXPECT_EQ(taken.size(), 2U);

    // A change made by the program ends the undo steps, even those from typing just before it, and
    // returns the caret to the start.
    memo.Lines().Append("x");
    EXPECT_FALSE(memo.CanUndoTyping());
    EXPECT_EQ(view()->ShownText(), QStringLiteral("abc\nd\nx"));
    EXPECT_EQ(view()->Caret(), TextView::Position {});
}

TEST_F(TextViewTest, TheScrollRangeIsTheWidestRowWithoutLayingRowsOut)
{
    std::string wide;
    for (int i = 0; i < 3000; ++i) {
        wide += Sjis("漢");
    }
    Open("short\r\n" + wide + "a\r\n");
    for (int points : {12, 6, 3, 1}) {
        memo.SetFontSize(points);
        QApplication::processEvents();
        // Measures the whole row at once. An error of 0.01 pixel per character would add up to 30
        // pixels over 3000 characters, far beyond the tolerance of 4.
        const qreal drawn = QFontMetricsF(view()->font()).horizontalAdvance(QString::fromUtf8(SjisToUtf8(wide + "a")));
        // The furthest scroll position plus the visible width is the width the view believes its
        // content has.
        const int reach = view()->horizontalScrollBar()->maximum() + view()->viewport()->width();
        EXPECT_NEAR(reach, drawn, 4) << points << " points";
    }
    memo.SetFontSize(12);
    Key(Qt::Key_Down);
    Key(Qt::Key_End);
    // Columns count half widths: 3000 full-width characters make 6000, and the final "a" makes
    // 6001.
    EXPECT_EQ(view()->Caret(), (TextView::Position {1, 6001}));
    // The caret is in sight: the view scrolled to the row's end.
    EXPECT_TRUE(view()->viewport()->rect().contains(view()->CaretRect().center()));
    Key(Qt::Key_Backspace);
    // The caret comes from column 6000, but "short" has 5 columns, so it stops at that row's end.
    Key(Qt::Key_Up);
    EXPECT_EQ(view()->Caret(), (TextView::Position {0, 5}));
}

TEST_F(TextViewTest, TheInputMethodIsToldWhereTheCaretIs)
{
    // Asked as the input method asks the focus widget.
    const auto ask = [this](Qt::InputMethodQuery what) {
        QInputMethodQueryEvent query(what);
        QApplication::sendEvent(view(), &query);
        return query.value(what);
    };
    Open("ab");
    view()->setFocus();
    Key(Qt::Key_End);
    const QRectF before = ask(Qt::ImCursorRectangle).toRectF();
    Commit("漢");
    const QRectF after = ask(Qt::ImCursorRectangle).toRectF();
    // The committed character is full-width, so the caret moves by two half widths; the tolerance
    // allows for rounding to pixels.
    EXPECT_NEAR(after.left() - before.left(), 2 * view()->HalfWidth(), 1);
    EXPECT_EQ(after.top(), before.top());
    EXPECT_TRUE(view()->rect().contains(after.center().toPoint()));
    EXPECT_EQ(ask(Qt::ImSurroundingText).toString(), QStringLiteral("ab漢"));
    // The input method counts UTF-16 units, not document bytes: "ab漢" gives 3 here, while the
    // caret's column in the document would be 4.
    EXPECT_EQ(ask(Qt::ImCursorPosition).toInt(), 3);
}
