// Work is not lost without a way back: Ctrl+Z and the context menu's "元に戻す(&U)" bring
// back the document from before a trim, a conversion or an opening, several steps deep,
// and the user's own typing; closing with unsaved art asks first.

#include "window/ShownWindow.h"

#include "app/TextView.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Shift-JIS bytes with CRLF line ends. The tests compare these exact bytes with the document's
// text, so a changed or dropped final line break fails them too.
const std::string kArtA = "\x88\xea\x88\xea\r\n\x93\xf1\x93\xf1\r\n";  // 一一 / 二二

// googletest builds this fixture anew for every test, so each one starts with its own window and
// nothing yet to undo.
class UndoAndCloseTest : public ::testing::Test {
protected:
    UndoAndCloseTest()
    {
        // The files are in place before Start(), so the tests can click their list entries
        // straight away.
        window.Folder().Write("MSG.dll", ShippedSetFile());
        window.Folder().Write("pic.bmp", SmallPicture(20, 12, 4));
        window.Folder().Write("a.txt", kArtA);
        window.Start();
    }

    // Converts pic.bmp and returns the art.
    std::string Convert()
    {
        window.ClickTab(0);
        window.ClickEntry(window.Form().FileListBox1->Widget(), "pic.bmp");
        window.Click(window.Form().Button2);
        return window.Form().Memo1->ConstLines().Text();
    }

    void CtrlZInTheTextArea()
    {
        TextView* area = window.Form().Memo1->Widget();
        // The key goes to whatever has the focus. The click is made only when that is not the text
        // area, since clicking again between two undos would move the caret for no reason.
        if (window.FocusWidget() != area) {
            window.Click(area->viewport(), Qt::LeftButton, QPoint(5, 5));
        }
        window.Key(Qt::Key_Z, Qt::ControlModifier);
    }

    std::string Text() { return window.Form().Memo1->ConstLines().Text(); }

    ShownWindow window;
};

}  // namespace

TEST_F(UndoAndCloseTest, UndoAndRedoAreTheLastItemsOfTheContextMenuAfterASeparator)
{
    QStringList captions;
    for (QAction* action : window.Form().PopupMenu1->actions()) {
        captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(captions.join(QLatin1Char('|')).toStdString(), "前残す(&F)|後残す(&R)|保存(&S)|新規保存(&A)|-|元に戻す(&U)|やり直し(&Y)");
}

// The history runs from the empty document to the converted art, then kArtA, then empty again
// after the trim. Three undos walk it backwards: kArtA, art, empty.
TEST_F(UndoAndCloseTest, TrimsOpeningsAndConversionsAreUndoneStepByStep)
{
    const std::string art = Convert();
    ASSERT_FALSE(art.empty());
    // Queued before the click, because the question comes up while the entry is being opened.
    window.Boxes().SaveAnswers = {SaveAnswer::No};  // the unsaved art is dropped
    window.ClickEntry(window.Form().FileListBox2->Widget(), "a.txt");
    ASSERT_EQ(Text(), kArtA);
    // No cut is marked in the art: keeping the front empties the document, once agreed.
    window.ContextMenuItem("前残す(&F)");
    ASSERT_EQ(Text(), "");
    // Take() also empties the record, so the check at the end of the test sees only boxes raised
    // by the undos.
    EXPECT_EQ(window.Boxes().Take(), (std::vector<std::string> {"ask: 文書は変更されています。保存しますか？",
                                                                "no/yes: 印の行がないため、すべての行が消えます。続けますか？"}));

    CtrlZInTheTextArea();
    EXPECT_EQ(Text(), kArtA);
    // Both the lines Memo1 holds and the text shown must come back, so an undo that reaches only
    // one of them fails.
    EXPECT_EQ(window.ShownText(), kArtA);
    CtrlZInTheTextArea();
    EXPECT_EQ(Text(), art);
    EXPECT_EQ(window.ShownText(), art);
    // The last step back goes through the menu, which has to continue the same history that Ctrl+Z
    // has been walking.
    window.ContextMenuItem("元に戻す(&U)");
    EXPECT_EQ(Text(), "");
    // Nothing further back: undo changes nothing.
    window.ContextMenuItem("元に戻す(&U)");
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(window.Boxes().Boxes.empty());
}

TEST_F(UndoAndCloseTest, TheUsersTypingIsUndoneFirstThenTheOpening)
{
    window.ClickTab(1);
    window.ClickEntry(window.Form().FileListBox2->Widget(), "a.txt");
    TextView* area = window.Form().Memo1->Widget();
    window.Click(area->viewport(), Qt::LeftButton, QPoint(5, 5));
    // Ctrl+End puts the caret after the final line break, so the typed letters land exactly at the
    // end of kArtA.
    window.Key(Qt::Key_End, Qt::ControlModifier);
    window.Type("xyz");
    ASSERT_EQ(Text(), kArtA + "xyz");
    // The typing may come back as one step or letter by letter, so up to three undos are allowed.
    // Stopping as soon as kArtA is back leaves the next undo to the opening alone.
    for (int i = 0; i < 3 && Text() != kArtA; ++i) {
        CtrlZInTheTextArea();
    }
    EXPECT_EQ(Text(), kArtA);
    CtrlZInTheTextArea();
    EXPECT_EQ(Text(), "");
}

TEST_F(UndoAndCloseTest, ClosingWithUnsavedArtAsksAndCancelKeepsTheWindow)
{
    const std::string art = Convert();
    const std::string question = "ask: 文書は変更されています。保存しますか？";
    window.Boxes().SaveAnswers = {SaveAnswer::Cancel};
    window.ClickTab(0);
    window.Click(window.Form().Button5);
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {question});
    EXPECT_TRUE(window.Form().isVisible());

    // Cancel left the art unsaved, so the second click must ask the same question again. Yes then
    // writes the art under the picture's name, pic.bmp giving pic.txt, before the window closes.
    window.Boxes().SaveAnswers = {SaveAnswer::Yes};
    window.Click(window.Form().Button5);
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {question});
    EXPECT_FALSE(window.Form().isVisible());
    EXPECT_EQ(window.Folder().Read("pic.txt"), art);
}

// Each case builds its own window, so no document or history carries over from the case before.
TEST(ClosingTheWindow, AsksOnlyWhileTheDocumentDiffersFromItsLastSaveOrOpening)
{
    const auto openA = [](ShownWindow& w) {
        w.ClickTab(1);
        w.ClickEntry(w.Form().FileListBox2->Widget(), "a.txt");
    };
    const auto typeQ = [](ShownWindow& w) {
        w.ClickTab(1);
        w.Click(w.Form().Memo1->Widget()->viewport());
        w.Type("q");
    };
    // The "typed and undone" case expects no question: what counts is whether the document differs
    // now, not whether it was ever edited.
    const struct {
        const char* name;
        bool asks;
        std::function<void(ShownWindow&)> work;
    } cases[] = {
        {"nothing done", false, [](ShownWindow&) {}},
        {"opened", false, openA},
        {"trimmed", true, [&](ShownWindow& w) { openA(w); w.ContextMenuItem("後残す(&R)"); }},
        {"typed", true, typeQ},
        {"typed and undone", false, [&](ShownWindow& w) { typeQ(w); w.Key(Qt::Key_Z, Qt::ControlModifier); }},
        {"opened, typed and saved", false, [&](ShownWindow& w) { openA(w); typeQ(w); w.ContextMenuItem("保存(&S)"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownWindow window;
        window.Folder().Write("MSG.dll", ShippedSetFile());
        window.Folder().Write("a.txt", kArtA);
        window.Start();
        c.work(window);
        // No is queued for every case, even those that should not ask. The window then closes
        // either way, and a needless question shows up as a wrong count.
        window.Boxes().SaveAnswers = {SaveAnswer::No};
        window.ClickTab(0);
        window.Click(window.Form().Button5);
        std::size_t questions = 0;
        for (const std::string& box : window.Boxes().Take()) {
            // Only the save question is counted; other boxes, such as one a trim raises, do not
            // matter here.
            questions += box == "ask: 文書は変更されています。保存しますか？" ? 1 : 0;
        }
        EXPECT_EQ(questions, c.asks ? 1U : 0U);
        EXPECT_FALSE(window.Form().isVisible());
    }
}
