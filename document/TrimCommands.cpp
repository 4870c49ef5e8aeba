#include "document/TrimCommands.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace {

// Lengths are measured on whole lines, not on the 4096 bytes that line reading returns: a
// wide art (more than 2048 characters a row) would otherwise look rectangular, and a trim
// would cut it against the wrong line.
std::size_t Length(const Document& doc, int i)
{
    return doc.LineLength(i);
}

std::size_t LongestLine(const Document& doc)
{
    std::size_t longest = 0;
    for (int i = 0; i < doc.LineCount(); ++i) {
        longest = std::max(longest, Length(doc, i));
    }
    return longest;
}

// Length of the short line met `which`-th (1 = first), 0 when there are fewer.
std::size_t ShortLineLength(const Document& doc, std::size_t longest, int which)
{
    int met = 0;
    for (int i = 0; i < doc.LineCount(); ++i) {
        if (Length(doc, i) < longest && ++met == which) {
            return Length(doc, i);
        }
    }
    return 0;
}

void Report(const TrimProgress& progress, int position)
{
    if (progress) {
        progress(position);
    }
}

int PassPosition(int a, int n)
{
    if (n <= 1) {
        return 100;
    }
    return static_cast<int>(static_cast<long long>(a) * 100 / (n - 1));
}

enum class Keep { Front, Back };

bool HasEmptyLine(const Document& doc)
{
    for (int i = 0; i < doc.LineCount(); ++i) {
        if (Length(doc, i) == 0) {
            return true;
        }
    }
    return false;
}

// The rewriting pass shared by both commands, with the blank-line removal that ends them: the
// document's lines rewritten, the empty ones left out. Each line is read from the document,
// which is left as it is, and written once into a new list of lines, so a huge art is copied
// once rather than cut line by line and then joined and split again. The result is the text
// RemoveBlankLines would make of the rewritten lines: the text ends with a line end when it
// did before or when its last line was emptied.
Document Rewritten(const Document& doc, Keep keep, const TrimProgress& progress)
{
    const int n = doc.LineCount();
    if (n == 0) {
        return doc;
    }
    const std::size_t longest = LongestLine(doc);
    const std::size_t cut = ShortLineLength(doc, longest, keep == Keep::Front ? 1 : 2);
    const std::size_t start = longest - cut;  // 0-based form of P = M - L + 1
    std::vector<std::string> kept;
    kept.reserve(static_cast<std::size_t>(n) + 1);
    bool lastEmptied = false;
    int k = 0;
    for (int a = 0; a < n; ++a) {
        Report(progress, PassPosition(a, n));
        const std::string& line = doc.FullLine(a);
        if (line.size() < longest) {
            ++k;
        }
        std::string rewritten;
        bool unchanged = false;
        if (k == 1) {
            unchanged = keep == Keep::Front;
        } else if (k == 2) {
            unchanged = keep == Keep::Back;
            k = 3;
        } else if (keep == Keep::Front) {
            if (line.size() > cut) {
                rewritten = line.substr(0, cut);
            } else {
                unchanged = true;
            }
        } else if (start < line.size()) {
            rewritten = line.substr(start, cut);
        }
        const bool empty = unchanged ? line.empty() : rewritten.empty();
        if (a == n - 1) {
            lastEmptied = empty;
        }
        if (!empty) {
            kept.push_back(unchanged ? line : std::move(rewritten));
        }
    }
    // A document of rows: the empty row after a final line end, one empty row for no text.
    const bool endedWithBreak = doc.RowCount() > doc.LineCount();
    if (kept.empty() || endedWithBreak || lastEmptied) {
        kept.emplace_back();
    }
    Document result;
    result.ReplaceRows(0, result.RowCount(), std::move(kept));
    return result;
}

}  // namespace

void RemoveBlankLines(Document& doc)
{
    const int n = doc.LineCount();
    if (!HasEmptyLine(doc)) {
        return;
    }
    std::uint64_t bytes = 0;
    for (int i = 0; i < n; ++i) {
        bytes += Length(doc, i) + 2;
    }
    // Deleting line by line from the end would move the tail of the line list once per
    // empty line; one rebuild gives the same text in linear time. Deleting an empty last
    // line keeps the line end before it, so the text then ends with CR LF.
    const bool endsWithBreak = doc.ByteLength() == bytes || Length(doc, n - 1) == 0;
    std::string text;
    text.reserve(static_cast<std::size_t>(bytes));
    DocumentTextWriter writer(text);
    for (int i = 0; i < n; ++i) {
        if (Length(doc, i) != 0) {
            writer.AddLine(doc.FullLine(i));
        }
    }
    if (endsWithBreak) {
        writer.EndWithBreak();
    }
    doc.SetText(text);
}

void KeepFront(Document& doc, const TrimProgress& progress)
{
    Report(progress, 0);
    RemoveBlankLines(doc);
    doc = Rewritten(doc, Keep::Front, progress);
}

void KeepBack(Document& doc, const TrimProgress& progress)
{
    RemoveBlankLines(doc);
    Report(progress, 0);
    doc = Rewritten(doc, Keep::Back, progress);
}

Document KeptFront(const Document& source, const TrimProgress& progress)
{
    Report(progress, 0);
    if (!HasEmptyLine(source)) {
        return Rewritten(source, Keep::Front, progress);
    }
    Document doc = source;
    RemoveBlankLines(doc);
    return Rewritten(doc, Keep::Front, progress);
}

Document KeptBack(const Document& source, const TrimProgress& progress)
{
    if (!HasEmptyLine(source)) {
        Report(progress, 0);
        return Rewritten(source, Keep::Back, progress);
    }
    Document doc = source;
    RemoveBlankLines(doc);
    Report(progress, 0);
    return Rewritten(doc, Keep::Back, progress);
}
