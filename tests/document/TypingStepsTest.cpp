#include "document/TypingSteps.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

Document Doc(const std::string& text)
{
    Document document;
    document.SetText(text);
    return document;
}

// The text area's side of the steps, for one row at a time: an edit replaces the caret's row
// and is recorded with the caret before and after it, as the view records it.
struct Area {
    Document document = Doc("abc\r\ndef");
    TypingSteps steps;
    TextPosition caret {0, 3};
    TypingSteps::ApplyRows apply = [this](int first, int count, std::vector<std::string> rows) {
        document.ReplaceRows(first, count, std::move(rows));
    };

    void Edit(const std::string& row, int newByte, TypingSteps::Kind kind)
    {
        TypingSteps::RowEdit edit {caret.row, {std::string(document.Row(caret.row))}, 1};
        document.ReplaceRows(caret.row, 1, {row});
        const TextPosition before = caret;
        caret.byte = newByte;
        steps.Record(std::move(edit), 1, kind, before, before, caret);
    }
    void Type(const std::string& text)
    {
        std::string row(document.Row(caret.row));
        row.insert(static_cast<std::size_t>(caret.byte), text);
        Edit(row, caret.byte + static_cast<int>(text.size()), TypingSteps::Kind::Typing);
    }
    void Backspace()
    {
        std::string row(document.Row(caret.row));
        row.erase(static_cast<std::size_t>(caret.byte - 1), 1);
        Edit(row, caret.byte - 1, TypingSteps::Kind::Deleting);
    }
};

}  // namespace

TEST(TypingSteps, ARunOfTypingIsOneStepUntilSomethingComesBetweenAndRedoPutsItBack)
{
    Area area;
    area.Type("x");
    area.Type("y");
    area.Backspace();  // deleting after typing starts a step of its own
    area.Backspace();
    area.steps.CloseRun();  // the caret moved
    area.Type("z");
    EXPECT_EQ(area.document, Doc("abcz\r\ndef"));

    // Each undo: the text then and the caret where the step began.
    const std::vector<std::pair<std::string, TextPosition>> undone = {
        {"abc\r\ndef", {0, 3}},    // "z"
        {"abcxy\r\ndef", {0, 5}},  // both deletions at once
        {"abc\r\ndef", {0, 3}},    // "xy" at once
    };
    for (const auto& [text, caret] : undone) {
        const auto back = area.steps.Undo(area.document, area.apply);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(area.document.Text(), text);
        EXPECT_EQ(back->caret, caret) << text;
    }
    EXPECT_FALSE(area.steps.CanUndo());
    EXPECT_FALSE(area.steps.Undo(area.document, area.apply).has_value());

    ASSERT_TRUE(area.steps.Redo(area.document, area.apply).has_value());
    EXPECT_EQ(area.document, Doc("abcxy\r\ndef"));
    // A new edit drops what was left to redo.
    area.caret = {1, 3};
    area.Type("!");
    EXPECT_FALSE(area.steps.CanRedo());
    EXPECT_EQ(area.document, Doc("abcxy\r\ndef!"));
}

TEST(TypingSteps, TheDocumentBeforeUnreportedStepsAndTheUndoneStepsTakenAndRestored)
{
    Area area;
    area.Type("x");
    EXPECT_TRUE(area.steps.HasUnreported());
    EXPECT_EQ(area.steps.DocumentBeforeUnreported(area.document), Doc("abc\r\ndef"));
    area.steps.MarkReported();
    EXPECT_FALSE(area.steps.HasUnreported());
    area.Type("y");  // a new step after the report, not joined to "x"
    EXPECT_EQ(area.steps.DocumentBeforeUnreported(area.document), Doc("abcx\r\ndef"));

    ASSERT_TRUE(area.steps.Undo(area.document, area.apply).has_value());
    EXPECT_EQ(area.document, Doc("abcx\r\ndef"));
    std::any undone = area.steps.TakeUndone();
    EXPECT_FALSE(area.steps.CanRedo());
    area.steps.RestoreUndone(std::move(undone));
    ASSERT_TRUE(area.steps.Redo(area.document, area.apply).has_value());
    EXPECT_EQ(area.document, Doc("abcxy\r\ndef"));
}
