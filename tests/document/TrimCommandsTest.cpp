/*
 * Checks the commands that split art into a front and a back part and the one that deletes blank
 * lines. Each case runs the trims that change a document in place and the forms that return a new
 * one, and both must give the same text. The cases are byte strings with explicit line ends,
 * because what happens to the last line end is part of the result.
 */
#include "document/TrimCommands.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Document FromText(const std::string& text)
{
    Document doc;
    doc.SetText(text);
    return doc;
}

// Lines ended by CR LF, as the Convert command and the art files have them.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

}  // namespace

// Two short lines steer the cuts: the length of the first is where the front ends, and the full
// length minus that of the second is where the back begins. With no short line both results are
// empty, and with only one the back is.
TEST(TrimCommands, KeepFrontAndKeepBack)
{
    const std::string wide(6000, 'W');
    // In the first case "abcd" ends the front at 4 bytes, and "efghij" starts the back at byte 10
    // - 6 = 4. Each of the two stays only in its own part, and the full line between them stays
    // whole in front and is left out of the back. In the fourth case the back also starts at 10 -
    // 6 = 4, so the later "abcdefg" leaves "efg" and "abc", too short to reach byte 4, disappears.
    const struct {
        const char* what;
        std::string text;
        std::string front;
        std::string back;
    } cases[] = {
        {"lengths 10, 10, 4, 10, 6, 10",
         Lines({"ABCDEFGHIJ", "KLMNOPQRST", "abcd", "UVWXYZ0123", "efghij", "4567890123"}),
         Lines({"ABCD", "KLMN", "abcd", "UVWXYZ0123", "4567"}),
         Lines({"EFGHIJ", "OPQRST", "efghij", "890123"})},
        {"all lines equal", Lines({"abcd", "efgh", "ijkl"}), "", ""},
        {"one short line", Lines({"ABCDEF", "GHIJKL", "abc", "MNOPQR"}),
         Lines({"ABC", "GHI", "abc", "MNOPQR"}), ""},
        {"empty lines are deleted first and are not short",
         "\r\nABCDEFGHIJ\r\n\r\nabcd\r\n\r\nefghij\r\nKLMNOPQRST\r\n\r\n",
         Lines({"ABCD", "abcd", "KLMN"}), Lines({"EFGHIJ", "efghij", "OPQRST"})},
        {"short lines after the second: cut from the front, or from byte P on",
         Lines({"ABCDEFGHIJ", "abcdefgh", "abcdef", "abcdefg", "abc", "KLMNOPQRST"}),
         Lines({"ABCDEFGH", "abcdefgh", "abcdefg", "abc", "KLMNOPQR"}),
         Lines({"EFGHIJ", "abcdef", "efg", "OPQRST"})},
        {"empty document", "", "", ""},
        {"one line", Lines({"abcd"}), "", ""},
        {"no line end after the last line", "ABCDEFGHIJ\r\nabcd\r\nefghij\r\nKLMNOPQRST",
         "ABCD\r\nabcd\r\nKLMN", "EFGHIJ\r\nefghij\r\nOPQRST"},
        {"the deleted last line leaves its line end", "ABCDEFGHIJ\r\nabcd\r\nKLMNOPQRST\r\nefg",
         "ABCD\r\nabcd\r\nKLMNOPQRST\r\n", "HIJ\r\nefg"},
        {"lines longer than 4096 bytes are measured whole",
         Lines({wide, wide, std::string(5000, 'S'), wide}),
         Lines({wide.substr(0, 5000), wide.substr(0, 5000), std::string(5000, 'S'), wide}), ""},
    };
    for (const auto& c : cases) {
        Document front = FromText(c.text);
        KeepFront(front);
        EXPECT_EQ(front.Text(), c.front) << "keep front: " << c.what;
        Document back = FromText(c.text);
        KeepBack(back);
        EXPECT_EQ(back.Text(), c.back) << "keep back: " << c.what;
        // The window's form of the trims reads the document and gives the same text.
        const Document source = FromText(c.text);
        EXPECT_EQ(KeptFront(source), front) << "kept front: " << c.what;
        EXPECT_EQ(KeptBack(source), back) << "kept back: " << c.what;
        EXPECT_EQ(source.Text(), c.text) << c.what;
    }
}

TEST(TrimCommands, ProgressStepsFromZeroToOneHundred)
{
    // The blank line is gone before counting: five lines remain, and after the starting 0 line i
    // reports i * 100 / 4. An empty document reports only the starting 0.
    const struct {
        std::string text;
        std::vector<int> positions;
    } cases[] = {
        {Lines({"ABCDEFGHIJ", "abcd", "", "KLMNOPQRST", "efghij", "UVWXYZ0123"}), {0, 0, 25, 50, 75, 100}},
        {Lines({"abcd"}), {0, 100}},  // one line: the bar shows 100, nothing divides by zero
        {"", {0}},
    };
    for (const auto& c : cases) {
        for (auto* trim : {&KeepFront, &KeepBack}) {
            Document doc = FromText(c.text);
            std::vector<int> seen;
            trim(doc, [&seen](int position) { seen.push_back(position); });
            EXPECT_EQ(seen, c.positions) << c.text;
        }
    }
}

TEST(TrimCommands, RemoveBlankLinesKeepsLinesOfSpacesAndTheLastLineEnd)
{
    // Blank means zero bytes long: a space, or the two-byte full-width space 0x81 0x40, keeps its
    // line.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a\r\n\r\n \r\nb", "a\r\n \r\nb"},
        {"a\r\nb\r\n\r\n\r\n", "a\r\nb\r\n"},
        {"\r\n\r\n", ""},
        {"\x81\x40\r\n\r\n\x96\xe2", "\x81\x40\r\n\x96\xe2"},
    };
    for (const auto& c : cases) {
        Document doc = FromText(c.text);
        RemoveBlankLines(doc);
        EXPECT_EQ(doc.Text(), c.expected);
    }
    // The same as deleting each empty line from the last to the first, including a last line
    // emptied by replacement in a text without a final line end.
    Document replaced = FromText("a\r\nb\r\nc");
    replaced.Replace(2, "");
    replaced.Replace(1, "");
    Document deleted = replaced;
    // Runs backwards because deleting a line moves the later ones up, and a forward loop would
    // skip the line after each deleted one.
    for (int i = deleted.LineCount() - 1; i >= 0; --i) {
        if (deleted.LineLength(i) == 0) {
            deleted.Delete(i);
        }
    }
    RemoveBlankLines(replaced);
    EXPECT_EQ(replaced.Text(), deleted.Text());
    EXPECT_EQ(replaced.Text(), "a\r\n");
}
