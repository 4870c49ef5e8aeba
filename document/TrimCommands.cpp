#include "document/TrimCommands.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <string>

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

// The rewriting pass shared by both commands. It replaces line contents only; deletions are
// left to the final RemoveBlankLines, so every index stays valid during the pass.
void Trim(Document& doc, Keep keep, const TrimProgress& progress)
{
    const std::size_t longest = LongestLine(doc);
    const std::size_t cut = ShortLineLength(doc, longest, keep == Keep::Front ? 1 : 2);
    const std::size_t start = longest - cut;  // 0-based form of P = M - L + 1
    const int n = doc.LineCount();
    int k = 0;
    for (int a = 0; a < n; ++a) {
        Report(progress, PassPosition(a, n));
        if (Length(doc, a) < longest) {
            ++k;
        }
        if (k == 1) {
            if (keep == Keep::Back) {
                doc.Replace(a, std::string());
            }
        } else if (k == 2) {
            if (keep == Keep::Front) {
                doc.Replace(a, std::string());
            }
            k = 3;
        } else if (keep == Keep::Front) {
            if (Length(doc, a) > cut) {
                doc.Replace(a, doc.FullLine(a).substr(0, cut));
            }
        } else {
            const std::string& line = doc.FullLine(a);
            doc.Replace(a, start < line.size() ? line.substr(start, cut) : std::string());
        }
    }
}

}  // namespace

void RemoveBlankLines(Document& doc)
{
    const int n = doc.LineCount();
    std::uint64_t bytes = 0;
    bool anyEmpty = false;
    for (int i = 0; i < n; ++i) {
        bytes += Length(doc, i) + 2;
        anyEmpty = anyEmpty || Length(doc, i) == 0;
    }
    if (!anyEmpty) {
        return;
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
    Trim(doc, Keep::Front, progress);
    RemoveBlankLines(doc);
}

void KeepBack(Document& doc, const TrimProgress& progress)
{
    RemoveBlankLines(doc);
    Report(progress, 0);
    Trim(doc, Keep::Back, progress);
    RemoveBlankLines(doc);
}
