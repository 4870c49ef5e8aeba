// Art text files and the document's line operations: any bytes loaded as the text, then a
// script of replacing, deleting and appending lines, replacing rows as the text area does,
// clearing and loading again. After every
// step the document must still be the text it shows: its Text() loaded again gives the same
// lines, and each operation changes the text exactly as its rule says in terms of bytes.

#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzTargets.h"
#include "platform/Document.h"

#include <string>
#include <vector>

namespace {

const std::string kCrLf = "\r\n";

bool EndsWithCrLf(const std::string& text)
{
    return text.size() >= 2 && text.compare(text.size() - 2, 2, kCrLf) == 0;
}

std::string WithoutLineEnds(const std::string& text)
{
    std::string kept;
    for (const char c : text) {
        if (c != '\r' && c != '\n') {
            kept.push_back(c);
        }
    }
    return kept;
}

bool HasLoneCrOrLf(const std::string& text)
{
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\r' && (k + 1 == text.size() || text[k + 1] != '\n')) {
            return true;
        }
        if (text[k] == '\n' && (k == 0 || text[k - 1] != '\r')) {
            return true;
        }
    }
    return false;
}

// The text as loading it makes it: every lone CR and LF turned into CR LF.
std::string Loaded(const std::string& text)
{
    Document document;
    document.SetText(text);
    return document.Text();
}

// The rows of a text whose line ends are all CR LF: the text split at them.
std::vector<std::string> RowsOf(const std::string& text)
{
    std::vector<std::string> rows;
    std::size_t at = 0;
    for (std::size_t found = text.find(kCrLf); found != std::string::npos; found = text.find(kCrLf, at)) {
        rows.push_back(text.substr(at, found - at));
        at = found + 2;
    }
    rows.push_back(text.substr(at));
    return rows;
}

std::string Joined(const std::vector<std::string>& rows)
{
    std::string text;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        text += (k > 0 ? kCrLf : "") + rows[k];
    }
    return text;
}

// Byte offset of line i in a text whose line ends are all CR LF.
std::size_t LineStart(const std::string& text, int i)
{
    std::size_t at = 0;
    for (int k = 0; k < i; ++k) {
        at = text.find(kCrLf, at) + 2;
    }
    return at;
}

void CheckDocument(const Document& document)
{
    const std::string text = document.Text();
    FuzzCheck(document.ByteLength() == text.size(), "ByteLength differs from the text's length");
    FuzzCheck(!HasLoneCrOrLf(text), "the text holds a lone CR or LF");

    Document again;
    again.SetText(text);
    FuzzCheck(again == document, "loading the document's own text gives other lines");

    // A text ending with CR LF has as many lines as line ends; otherwise one more, unless
    // it is empty.
    int lineEnds = 0;
    for (std::size_t at = text.find(kCrLf); at != std::string::npos; at = text.find(kCrLf, at + 2)) {
        ++lineEnds;
    }
    const int expectedLines = lineEnds + (!text.empty() && !EndsWithCrLf(text) ? 1 : 0);
    FuzzCheck(document.LineCount() == expectedLines, "line count " + std::to_string(document.LineCount()) +
                                                         " for a text of " + std::to_string(lineEnds) + " line ends");
    for (int i = 0; i < document.LineCount(); ++i) {
        const std::string_view full = document.FullLine(i);
        FuzzCheck(full.find_first_of("\r\n") == std::string::npos, "a line holds a line end");
        FuzzCheck(document.Line(i) == full.substr(0, Document::kMaxLineBytes), "line reading does not cut at 4096 bytes");
    }
    FuzzCheck(document.Line(document.LineCount()).empty() && document.Line(-1).empty(), "a line past the ends is not empty");
}

}  // namespace

void FuzzDocument(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    Document document;
    const std::string first = input.Bytes(1 << 15);
    document.SetText(first);
    FuzzCheck(WithoutLineEnds(document.Text()) == WithoutLineEnds(first), "loading lost or added bytes");
    if (!HasLoneCrOrLf(first)) {
        FuzzCheck(document.Text() == first, "loading changed a text with only CR LF line ends");
    }
    CheckDocument(document);

    while (!input.Empty()) {
        const std::string old = document.Text();
        const int operation = input.Byte() % 6;
        const int i = input.IntIn(-1, document.LineCount());
        const bool exists = i >= 0 && i < document.LineCount();
        // Line i's bytes are old[start, end); its line end, if any, follows.
        const std::size_t start = exists ? LineStart(old, i) : 0;
        const std::size_t lineEnd = exists ? old.find(kCrLf, start) : std::string::npos;
        const std::size_t end = lineEnd == std::string::npos ? old.size() : lineEnd;
        std::string expected = old;
        switch (operation) {
        case 0: {  // the bytes of line i replaced, not its line end
            const std::string s = input.Bytes(4200);
            document.Replace(i, s);
            if (exists) {
                expected = Loaded(old.substr(0, start) + s + old.substr(end));
            }
            break;
        }
        case 1:  // line i removed with its line end; the last line only loses its bytes
            document.Delete(i);
            if (exists) {
                expected = old.substr(0, start) + old.substr(lineEnd == std::string::npos ? end : end + 2);
            }
            break;
        case 2: {  // s + CR LF after a text that is empty or ends with CR LF, else CR LF + s
            const std::string s = input.Bytes(4200);
            document.Append(s);
            expected = Loaded(old + (old.empty() || EndsWithCrLf(old) ? s + kCrLf : kCrLf + s));
            break;
        }
        case 4: {  // rows [first, first + count) replaced by up to three rows without line ends
            const int rowCount = document.RowCount();
            const int first = input.IntIn(-1, rowCount);
            const int count = input.IntIn(-1, rowCount + 1);
            std::vector<std::string> rows(input.Byte() % 4);
            for (std::string& row : rows) {
                row = WithoutLineEnds(input.Bytes(64));
            }
            document.ReplaceRows(first, count, rows);
            if (first >= 0 && count >= 0 && first + count <= rowCount && !rows.empty()) {
                std::vector<std::string> all = RowsOf(old);
                FuzzCheck(static_cast<int>(all.size()) == rowCount, "RowCount is not the text's rows");
                all.erase(all.begin() + first, all.begin() + first + count);
                all.insert(all.begin() + first, rows.begin(), rows.end());
                expected = Joined(all);
            }
            break;
        }
        case 3:
            document.Clear();
            expected.clear();
            break;
        default: {
            const std::string text = input.Bytes(1 << 12);
            document.SetText(text);
            expected = Loaded(text);
            FuzzCheck(WithoutLineEnds(expected) == WithoutLineEnds(text), "loading lost or added bytes");
            break;
        }
        }
        FuzzCheck(document.Text() == expected, "operation " + std::to_string(operation) + " on line " +
                                                   std::to_string(i) + " left another text than its rule");
        CheckDocument(document);
    }
}

TESSARUNE_FUZZ_ENTRY(FuzzDocument)
