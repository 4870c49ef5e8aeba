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

// The rewriting pass shared by both commands, with the blank-line removal that ends them:
// each line keeps a part of itself (or all, or nothing), the empty ones are left out. The
// document is rewritten in place, each line moved once, so a huge art needs no second copy.
// The result is the text RemoveBlankLines would make of the rewritten lines: the text ends
// with a line end when it did before or when its last line was emptied.
void Rewrite(Document& doc, Keep keep, const TrimProgress& progress)
{
    const int n = doc.LineCount();
    if (n == 0) {
        return;
    }
    const std::size_t longest = LongestLine(doc);
    const std::size_t cut = ShortLineLength(doc, longest, keep == Keep::Front ? 1 : 2);
    const std::size_t start = longest - cut;  // 0-based form of P = M - L + 1
    bool lastEmptied = false;
    int k = 0;
    const bool endedWithBreak = doc.RowCount() > doc.LineCount();
    doc.KeepLineParts(
        [&](int a, std::string_view line) -> std::pair<std::size_t, std::size_t> {
            Report(progress, PassPosition(a, n));
            if (line.size() < longest) {
                ++k;
            }
            std::pair<std::size_t, std::size_t> part {0, line.size()};
            if (k == 1) {
                part.second = keep == Keep::Front ? line.size() : 0;
            } else if (k == 2) {
                part.second = keep == Keep::Back ? line.size() : 0;
                k = 3;
            } else if (keep == Keep::Front) {
                part.second = std::min(line.size(), cut);
            } else {
                part = start < line.size() ? std::pair<std::size_t, std::size_t> {start, cut}
                                           : std::pair<std::size_t, std::size_t> {0, 0};
            }
            if (a == n - 1) {
                lastEmptied = part.second == 0 || part.first >= line.size();
            }
            return part;
        },
        // Asked after the pass: the last line's fate is known only then.
        [&]() { return endedWithBreak || lastEmptied; });
}

}  // namespace

void RemoveBlankLines(Document& doc)
{
    const int n = doc.LineCount();
    if (!HasEmptyLine(doc)) {
        return;
    }
    // Deleting an empty last line keeps the line end before it, so the text then ends with
    // CR LF. One pass in place gives the same text as deleting line by line, in linear time.
    const bool endsWithBreak = doc.RowCount() > n || Length(doc, n - 1) == 0;
    doc.KeepLineParts([](int, std::string_view line) { return std::pair<std::size_t, std::size_t> {0, line.size()}; },
                      [endsWithBreak]() { return endsWithBreak; });
}

void KeepFront(Document& doc, const TrimProgress& progress)
{
    Report(progress, 0);
    RemoveBlankLines(doc);
    Rewrite(doc, Keep::Front, progress);
}

void KeepBack(Document& doc, const TrimProgress& progress)
{
    RemoveBlankLines(doc);
    Report(progress, 0);
    Rewrite(doc, Keep::Back, progress);
}

Document KeptFront(const Document& source, const TrimProgress& progress)
{
    Report(progress, 0);
    // The copy is rewritten, so a progress that stops the command leaves the source whole.
    Document doc = source;
    RemoveBlankLines(doc);
    Rewrite(doc, Keep::Front, progress);
    return doc;
}

Document KeptBack(const Document& source, const TrimProgress& progress)
{
    Document doc = source;
    RemoveBlankLines(doc);
    Report(progress, 0);
    Rewrite(doc, Keep::Back, progress);
    return doc;
}
