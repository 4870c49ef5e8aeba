#include "document/DocumentHistory.h"

#include <gtest/gtest.h>

namespace {

Document Doc(const std::string& text)
{
    Document document;
    document.SetText(text);
    return document;
}

}  // namespace

TEST(DocumentHistory, UndoGivesTheStepsBackNewestFirstAndSkipsStepsThatChangedNothing)
{
    DocumentHistory history;
    history.Push(Doc(""));
    history.Push(Doc("a\r\n"));
    history.Push(Doc("b\r\n"));
    history.Push(Doc("c\r\n"));  // a command that left "c" as it was
    Document restored = Doc("untouched");
    ASSERT_TRUE(history.Undo(Doc("c\r\n"), restored));
    EXPECT_EQ(restored, Doc("b\r\n"));
    ASSERT_TRUE(history.Undo(restored, restored));
    EXPECT_EQ(restored, Doc("a\r\n"));
    ASSERT_TRUE(history.Undo(restored, restored));
    EXPECT_EQ(restored, Doc(""));
    EXPECT_FALSE(history.Undo(restored, restored));
    EXPECT_EQ(history.Steps(), 0U);
    EXPECT_EQ(history.KeptBytes(), 0U);
}

TEST(DocumentHistory, TheBudgetDropsTheOldestStepsAndAStepAboveItDropsAll)
{
    const Document tenLines = Doc("0123456789\r\n0123456789\r\n");  // 24 bytes, 2 lines
    const std::uint64_t each = DocumentHistory::Footprint(tenLines);
    EXPECT_EQ(each, 24 + 2 * sizeof(std::string));

    DocumentHistory history(3 * each);
    for (int i = 0; i < 5; ++i) {
        Document step = tenLines;
        step.Replace(0, "step" + std::to_string(i) + "xxxxx");
        history.Push(step);
        EXPECT_LE(history.KeptBytes(), 3 * each);
    }
    EXPECT_EQ(history.Steps(), 3U);
    Document restored;
    ASSERT_TRUE(history.Undo(Doc(""), restored));
    EXPECT_EQ(restored.Line(0), "step4xxxxx");
    ASSERT_TRUE(history.Undo(restored, restored));
    ASSERT_TRUE(history.Undo(restored, restored));
    EXPECT_EQ(restored.Line(0), "step2xxxxx");
    EXPECT_FALSE(history.Undo(restored, restored));

    history.Push(tenLines);
    history.Push(Doc(std::string(4 * each, 'x')));
    EXPECT_EQ(history.Steps(), 0U);
    EXPECT_EQ(history.KeptBytes(), 0U);
}

TEST(DocumentHistory, UnsavedComparesWithTheLastSaveOrOpening)
{
    DocumentHistory history;
    EXPECT_FALSE(history.Unsaved(Doc("")));
    EXPECT_TRUE(history.Unsaved(Doc("a\r\n")));
    history.MarkSaved(Doc("a\r\nb"));
    const struct {
        const char* text;
        bool unsaved;
    } cases[] = {{"a\r\nb", false}, {"a\nb", false}, {"a\r\nb\r\n", true}, {"a\r\nc", true}, {"ab", true}, {"", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(history.Unsaved(Doc(c.text)), c.unsaved) << c.text;
    }
}
