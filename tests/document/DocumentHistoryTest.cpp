/*
 * Tests the undo and redo history of a document that the caller, not the history, holds as the
 * shown one. A change takes two moves: the old document is pushed with the origin of its
 * successor, then the caller overwrites its variable. Undo and Redo exchange the shown document
 * for a kept one, so steps back and steps forward share one byte budget. MarkSaved records what a
 * file holds, and the later tests ask Unsaved, HandWork and IsShownFile about the shown document
 * against that record and its origin.
 */
#include "document/DocumentHistory.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <any>
#include <filesystem>

namespace {

Document Doc(const std::string& text)
{
    Document document;
    document.SetText(text);
    return document;
}

// Gives both text fields the same name and leaves the flag and the fingerprint, which the
// conversion test sets, at false and 0.
DocumentOrigin Named(const std::string& name)
{
    return DocumentOrigin {name, name, {}, false, 0};
}

}  // namespace

TEST(DocumentHistory, UndoAndRedoWalkTheStepsWithTheirNamesAndSkipStepsThatChangedNothing)
{
    DocumentHistory history;
    Document shown = Doc("");
    // The origin passed to Push belongs to the text that replaces the pushed one: undoing from "c"
    // to "b" has to show b.txt. Push comes first because it takes the old text out of shown by
    // move.
    const auto replace = [&](const std::string& text, const std::string& name) {
        history.Push(std::move(shown), Named(name));
        shown = Doc(text);
    };
    replace("a\r\n", "a.txt");
    replace("b\r\n", "b.txt");
    replace("c\r\n", "c.txt");
    history.Push(Doc("c\r\n"));  // a command that left "c" as it was

    // The newest step equals the shown text, so one call passes over it and lands on "b". The
    // string handed in stays with "c" until Redo reaches "c" again.
    ASSERT_TRUE(history.Undo(shown, std::string("typing of c")));
    EXPECT_EQ(shown, Doc("b\r\n"));
    EXPECT_EQ(history.Shown().nameBox, "b.txt");
    ASSERT_TRUE(history.Undo(shown));
    EXPECT_EQ(shown, Doc("a\r\n"));
    ASSERT_TRUE(history.Undo(shown));
    EXPECT_EQ(shown, Doc(""));
    EXPECT_EQ(history.Shown().nameBox, "");
    EXPECT_FALSE(history.CanUndo(shown));
    EXPECT_FALSE(history.Undo(shown));
    // "a", "b" and "c" went forward; the skipped duplicate left no step of its own.
    EXPECT_EQ(history.StepsForward(), 3U);

    std::any forward;
    const char* const again[] = {"a\r\n", "b\r\n", "c\r\n"};
    for (const char* text : again) {
        ASSERT_TRUE(history.Redo(shown, forward));
        EXPECT_EQ(shown, Doc(text));
    }
    EXPECT_EQ(history.Shown().nameBox, "c.txt");
    // The pointer form gives null for an empty or differently typed value, so a mismatch is
    // reported here instead of thrown by the next line.
    ASSERT_NE(std::any_cast<std::string>(&forward), nullptr);
    EXPECT_EQ(std::any_cast<std::string>(forward), "typing of c");
    EXPECT_FALSE(history.Redo(shown, forward));

    // Back two steps, then a new change: the way forward ends there.
    ASSERT_TRUE(history.Undo(shown));
    ASSERT_TRUE(history.Undo(shown));
    EXPECT_TRUE(history.CanRedo());
    history.Push(std::move(shown), Named("d.txt"));
    shown = Doc("d\r\n");
    EXPECT_FALSE(history.CanRedo());
    ASSERT_TRUE(history.Undo(shown));
    EXPECT_EQ(shown, Doc("a\r\n"));
}

TEST(DocumentHistory, TheBudgetDropsTheOldestStepsAndAStepAboveItDropsAllBeyondIt)
{
    const Document tenLines = Doc("0123456789\r\n0123456789\r\n");  // 24 bytes, 2 lines
    const std::uint64_t each = DocumentHistory::Footprint(tenLines);
    EXPECT_EQ(each, 24 + 2 * sizeof(std::string));

    DocumentHistory history(3 * each);
    Document shown = Doc("");
    for (int i = 0; i < 5; ++i) {
        Document step = tenLines;
        // "step", one digit and five x make ten characters, so each changed document has the
        // footprint of tenLines and exactly three fit the budget.
        step.Replace(0, "step" + std::to_string(i) + "xxxxx");
        history.Push(std::move(step));
        EXPECT_LE(history.KeptBytes(), 3 * each);
    }
    EXPECT_EQ(history.Steps(), 3U);
    shown = tenLines;
    ASSERT_TRUE(history.Undo(shown));
    EXPECT_EQ(shown.Line(0), "step4xxxxx");
    // The document replaced went forward, in the place of the one taken back.
    EXPECT_EQ(history.Steps() + history.StepsForward(), 3U);
    EXPECT_LE(history.KeptBytes(), 3 * each);
    ASSERT_TRUE(history.Undo(shown));
    ASSERT_TRUE(history.Undo(shown));
    EXPECT_EQ(shown.Line(0), "step2xxxxx");
    // step0 and step1 were dropped when step3 and step4 came in.
    EXPECT_FALSE(history.Undo(shown));
    std::any forward;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(history.Redo(shown, forward));
    }
    EXPECT_EQ(shown, tenLines);

    // A step back pushed over a full budget drops the farthest step forward last: here the
    // oldest step back goes first.
    ASSERT_TRUE(history.Undo(shown));
    Document extra = tenLines;
    extra.Replace(0, "extraxxxxx");
    ASSERT_TRUE(history.Redo(shown, forward));
    EXPECT_LE(history.KeptBytes(), 3 * each);

    // A document too large to keep ends the way back (and forward) at it.
    history.Push(tenLines);
    // The text alone takes 4 * each bytes against a budget of 3 * each, so dropping other steps
    // cannot make room for it.
    history.Push(Doc(std::string(4 * each, 'x')));
    EXPECT_EQ(history.Steps(), 0U);
    EXPECT_EQ(history.KeptBytes(), 0U);
    shown = tenLines;
    history.Push(Doc("small\r\n"));
    ASSERT_TRUE(history.Undo(shown));
    Document huge = Doc(std::string(4 * each, 'y'));
    history.Push(Doc("other\r\n"));
    ASSERT_TRUE(history.Undo(huge));
    EXPECT_FALSE(history.CanRedo()) << "the huge document could not be kept to go forward to";
}

TEST(DocumentHistory, UnsavedComparesWithWhatTheDocumentsOwnFileHolds)
{
    TempFolder folder;
    DocumentHistory history;
    EXPECT_FALSE(history.Unsaved(Doc("")));
    EXPECT_TRUE(history.Unsaved(Doc("a\r\n")));
    history.MarkSaved("a.txt", Doc("a\r\nb"));
    // Lines are compared, not raw bytes: a bare LF counts as the saved CR LF. A line end added
    // after the last line is still a change, and so is joining the lines to "ab".
    const struct {
        const char* text;
        bool unsaved;
    } cases[] = {{"a\r\nb", false}, {"a\nb", false}, {"a\r\nb\r\n", true}, {"a\r\nc", true}, {"ab", true}, {"", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(history.Unsaved(Doc(c.text)), c.unsaved) << c.text;
    }

    // Another document written over the same file: the document shown before is lost there.
    Document shown = Doc("a\r\nb");
    history.Push(std::move(shown), Named("b.txt"));
    shown = Doc("other\r\n");
    // The other spelling has to be recognised as a.txt; otherwise the undone document would still
    // count as saved although the file now holds "other".
    history.MarkSaved("./a.txt", shown);
    EXPECT_FALSE(history.Unsaved(shown));
    ASSERT_TRUE(history.Undo(shown));
    EXPECT_EQ(history.Shown().file, "a.txt");
    EXPECT_TRUE(history.Unsaved(shown));
}

TEST(DocumentHistory, HandWorkIsAChangeSinceTheConversionNotTheConversionUnsaved)
{
    DocumentHistory history;
    const Document art = Doc("art\r\n");
    // The last field is the fingerprint of the art as converted. Hand work is a difference from
    // that, while Unsaved is already true because nothing was marked as saved.
    history.Push(Doc(""), DocumentOrigin {"pic.bmp", "*.txt", {}, true, DocumentHistory::Fingerprint(art)});
    EXPECT_TRUE(history.Unsaved(art));
    EXPECT_FALSE(history.HandWork(art));
    EXPECT_TRUE(history.HandWork(Doc("art typed\r\n")));
    history.MarkSaved("pic.txt", art);
    EXPECT_FALSE(history.HandWork(Doc("art\r\n")));
}

TEST(DocumentHistory, TheShownFileIsKnownUnderAnyNameOfIt)
{
    TempFolder folder;
    folder.Write("a.txt", "x");
    // The link has another path but leads to the same file, so comparing spellings alone would
    // fail the link.txt check.
    std::filesystem::create_symlink("a.txt", "link.txt");
    DocumentHistory history;
    EXPECT_FALSE(history.IsShownFile("a.txt"));
    history.MarkSaved("a.txt", Doc("x"));
    EXPECT_TRUE(history.IsShownFile("a.txt"));
    EXPECT_TRUE(history.IsShownFile("./a.txt"));
    EXPECT_TRUE(history.IsShownFile("link.txt"));
    EXPECT_FALSE(history.IsShownFile("b.txt"));
}
