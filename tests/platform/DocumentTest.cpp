#include "platform/Document.h"
#include "platform/PlatformError.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

Document FromText(const std::string& text)
{
    Document doc;
    doc.SetText(text);
    return doc;
}

}  // namespace

TEST(Document, LineCountAndLines)
{
    const struct {
        const char* text;
        int count;
    } cases[] = {
        {"", 0}, {"a", 1}, {"a\r\n", 1}, {"a\r\nb", 2}, {"\r\n", 1}, {"a\r\n\r\n", 2}, {"a\r\n\r\n\r\n", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromText(c.text).LineCount(), c.count) << c.text;
        EXPECT_EQ(FromText(c.text).Text(), c.text);
    }
    const Document doc = FromText("ab\r\ncd");
    EXPECT_EQ(doc.Line(0), "ab");
    EXPECT_EQ(doc.Line(1), "cd");
    EXPECT_EQ(doc.Line(2), "");
    EXPECT_EQ(doc.Line(-1), "");
    const Document longLine = FromText(std::string(5000, 'x'));
    EXPECT_EQ(longLine.Line(0).size(), 4096u);
    EXPECT_EQ(longLine.FullLine(0).size(), 5000u);
}

TEST(Document, LoneCrAndLfBecomeCrLfButTrailBytesNeverEndALine)
{
    EXPECT_EQ(FromText("a\rb\nc\r\n\n").Text(), "a\r\nb\r\nc\r\n\r\n");
    // 0x8D 0x0A is not valid Shift-JIS, so the LF still ends the line; 0x83 0x5C (a trail
    // byte that is "\") and 0x81 0x40 stay whole.
    EXPECT_EQ(FromText("\x83\x5c\r\n\x81\x40").LineCount(), 2);
    EXPECT_EQ(FromText("\x8d\n").Text(), "\x8d\r\n");
}

TEST(Document, ReplaceDeleteAppendClear)
{
    Document doc;
    doc.Append("one");
    doc.Append("two");
    EXPECT_EQ(doc.Text(), "one\r\ntwo\r\n");
    doc.Replace(1, "TWO");
    doc.Replace(5, "none");
    EXPECT_EQ(doc.Text(), "one\r\nTWO\r\n");
    doc.Delete(0);
    EXPECT_EQ(doc.Text(), "TWO\r\n");
    doc.Delete(3);
    EXPECT_EQ(doc.Text(), "TWO\r\n");

    Document noEnd = FromText("a\r\nb");
    noEnd.Append("c");  // no line end at the end: CR LF goes before
    EXPECT_EQ(noEnd.Text(), "a\r\nb\r\nc");
    noEnd.Delete(2);  // the last line loses its bytes; the line end before it stays
    EXPECT_EQ(noEnd.Text(), "a\r\nb\r\n");
    noEnd.Delete(1);
    noEnd.Delete(0);
    EXPECT_EQ(noEnd.Text(), "");
    EXPECT_EQ(noEnd.LineCount(), 0);

    Document middle = FromText("a\r\nb\r\nc");
    middle.Delete(1);
    EXPECT_EQ(middle.Text(), "a\r\nc");
    middle.Clear();
    EXPECT_TRUE(middle.Empty());
    EXPECT_EQ(middle.ByteLength(), 0u);
}

// An empty line added or written as the last line of a text without a final line end only
// adds the CR LF; the document then has the lines its text has when opened again.
TEST(Document, EmptyLastLineWithoutLineEndIsNoLine)
{
    const struct {
        const char* text;
        int replaced;  // -1: append "" instead
        const char* after;
        int lines;
    } cases[] = {
        {"a", -1, "a\r\n", 1},
        {"a\r\nb", -1, "a\r\nb\r\n", 2},
        {"a\r\nb", 1, "a\r\n", 1},
        {"b", 0, "", 0},
        {"a\r\nb\r\n", 1, "a\r\n\r\n", 2},
    };
    for (const auto& c : cases) {
        Document doc = FromText(c.text);
        if (c.replaced < 0) {
            doc.Append("");
        } else {
            doc.Replace(c.replaced, "");
        }
        EXPECT_EQ(doc.Text(), c.after) << c.text;
        EXPECT_EQ(doc.LineCount(), c.lines) << c.text;
        EXPECT_EQ(doc, FromText(doc.Text())) << c.text;
    }
}

TEST(Document, RowsAreTheTextSplitAtItsLineEnds)
{
    const struct {
        const char* text;
        std::vector<std::string> rows;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\r\n", {"a", ""}},
        {"a\r\n\r\n", {"a", "", ""}},
        {"\x88\xea\r\nb", {"\x88\xea", "b"}},
    };
    for (const auto& c : cases) {
        const Document doc = FromText(c.text);
        std::vector<std::string> rows;
        for (int i = 0; i < doc.RowCount(); ++i) {
            rows.emplace_back(doc.Row(i));
        }
        EXPECT_EQ(rows, c.rows) << c.text;
    }
}

TEST(Document, ReplacingRowsJoinsThemByCrLf)
{
    const struct {
        const char* text;
        int first;
        int count;
        std::vector<std::string> rows;
        const char* after;
    } cases[] = {
        {"", 0, 1, {"x"}, "x"},
        {"", 0, 1, {"x", ""}, "x\r\n"},
        {"", 0, 0, {"x"}, "x\r\n"},              // a row inserted before the empty row
        {"a\r\nb\r\n", 2, 1, {"xyz"}, "a\r\nb\r\nxyz"},  // typing after the final line end
        {"a\r\nb\r\n", 1, 2, {"b"}, "a\r\nb"},            // the final line end deleted
        {"a\r\nb\r\nc", 0, 3, {""}, ""},                 // everything deleted
        {"ab\r\ncd", 0, 1, {"a", "b"}, "a\r\nb\r\ncd"},      // a line split
        {"a\r\nb\r\ncd", 0, 2, {"ab"}, "ab\r\ncd"},         // two lines joined
        {"a\r\nb\r\nc\r\n", 1, 1, {"1", "2", "3"}, "a\r\n1\r\n2\r\n3\r\nc\r\n"},
        {"a\r\nb", 1, 0, {"x"}, "a\r\nx\r\nb"},            // inserted between lines
        {"a\r\nb", 2, 0, {"x", "y"}, "a\r\nb\r\nx\r\ny"},   // after the last row
        {"a\r\nb\r\n", 2, 0, {"x"}, "a\r\nb\r\nx\r\n"},     // before the empty last row
        {"ab\r\ncd\r\nef\r\n", 0, 1, {"abcdef"}, "abcdef\r\ncd\r\nef\r\n"},  // the lines after move
        {"abcd\r\ncd\r\nef", 0, 2, {""}, "\r\nef"},          // the lines after move back
        {"a\r\nb", 1, 2, {"x"}, "a\r\nb"},  // beyond the rows: nothing
        {"a\r\nb", 0, 1, {}, "a\r\nb"},     // no row given: nothing
    };
    for (const auto& c : cases) {
        Document doc = FromText(c.text);
        doc.ReplaceRows(c.first, c.count, c.rows);
        EXPECT_EQ(doc.Text(), c.after) << c.text << " " << c.first;
        EXPECT_EQ(doc, FromText(c.after)) << c.text << " " << c.first;
    }
}

TEST(Document, LoadAndSaveByteForByte)
{
    TempFolder folder;
    folder.Write("in.txt", "\x8a\xbf\x8e\x9a\n\x81\x40\r");
    Document doc;
    doc.LoadFromFile("in.txt");
    EXPECT_EQ(doc.Text(), "\x8a\xbf\x8e\x9a\r\n\x81\x40\r\n");
    doc.SaveToFile("out.txt");
    EXPECT_EQ(folder.Read("out.txt"), doc.Text());
    EXPECT_EQ(doc.ByteLength(), doc.Text().size());

    try {
        doc.LoadFromFile("missing.txt");
        FAIL();
    } catch (const EPlatformError& e) {
        EXPECT_STREQ(e.what(), "ファイル missing.txt は開けません");
    }
    EXPECT_EQ(doc.LineCount(), 2);  // unchanged by the failed load
}
