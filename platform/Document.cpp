#include "platform/Document.h"

#include "platform/Files.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

const std::string kEmpty;

bool HasLineBreak(const std::string& s)
{
    return s.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

std::string Document::Line(int i) const
{
    const std::string& line = FullLine(i);
    return line.size() > kMaxLineBytes ? line.substr(0, kMaxLineBytes) : line;
}

const std::string& Document::FullLine(int i) const
{
    if (i < 0 || i >= LineCount()) {
        return kEmpty;
    }
    return m_lines[static_cast<size_t>(i)];
}

std::size_t Document::LineLength(int i) const
{
    return FullLine(i).size();
}

void Document::Replace(int i, const std::string& s)
{
    if (i < 0 || i >= LineCount()) {
        return;
    }
    if (HasLineBreak(s)) {
        // A replacement that carries line ends becomes several lines, as in the text area.
        std::string before;
        for (int k = 0; k < i; ++k) {
            before += m_lines[static_cast<size_t>(k)] + "\r\n";
        }
        std::string after;
        for (int k = i + 1; k < LineCount(); ++k) {
            after += "\r\n" + m_lines[static_cast<size_t>(k)];
        }
        SetText(before + s + after + (m_endsWithBreak ? "\r\n" : ""));
        return;
    }
    m_lines[static_cast<size_t>(i)] = s;
    DropUnendedEmptyLastLine();
}

void Document::Delete(int i)
{
    if (i < 0 || i >= LineCount()) {
        return;
    }
    const bool wasLast = i == LineCount() - 1;
    m_lines.erase(m_lines.begin() + i);
    if (m_lines.empty()) {
        m_endsWithBreak = false;
    } else if (wasLast) {
        m_endsWithBreak = true;  // the line end before the deleted line stays
    }
}

void Document::Append(const std::string& s)
{
    if (HasLineBreak(s)) {
        std::string text = Text();
        text += (text.empty() || m_endsWithBreak) ? s + "\r\n" : "\r\n" + s;
        SetText(text);
        return;
    }
    const bool breakAfter = m_lines.empty() || m_endsWithBreak;
    m_lines.push_back(s);
    m_endsWithBreak = breakAfter;
    DropUnendedEmptyLastLine();
}

void Document::ReplaceRows(int first, int count, std::vector<std::string> rows)
{
    if (first < 0 || count < 0 || first + count > RowCount() || rows.empty()) {
        return;
    }
    // Held as rows for the splice: the empty row after a final line end becomes a line.
    if (m_lines.empty() || m_endsWithBreak) {
        m_lines.emplace_back();
    }
    const auto at = m_lines.begin() + first;
    const size_t common = std::min(static_cast<size_t>(count), rows.size());
    std::move(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(common), at);
    if (rows.size() > common) {
        m_lines.insert(at + static_cast<std::ptrdiff_t>(common), std::make_move_iterator(rows.begin() + static_cast<std::ptrdiff_t>(common)),
                       std::make_move_iterator(rows.end()));
    } else {
        m_lines.erase(at + static_cast<std::ptrdiff_t>(common), at + count);
    }
    // An empty last row is the text after its final line end, not a line.
    if (m_lines.back().empty()) {
        m_lines.pop_back();
        m_endsWithBreak = !m_lines.empty();
    } else {
        m_endsWithBreak = false;
    }
}

// An empty last line without a line end is no line: the text ends with the CR LF before it
// ("a" + CR LF + "" is "a" CR LF, one line). Keeping it would count a line that the text,
// saved and opened again, does not have.
void Document::DropUnendedEmptyLastLine()
{
    if (!m_lines.empty() && !m_endsWithBreak && m_lines.back().empty()) {
        m_lines.pop_back();
        m_endsWithBreak = !m_lines.empty();
    }
}

void Document::Clear()
{
    m_lines.clear();
    m_endsWithBreak = false;
}

std::uint64_t Document::ByteLength() const
{
    std::uint64_t total = 0;
    for (const auto& line : m_lines) {
        total += line.size() + 2;
    }
    if (!m_lines.empty() && !m_endsWithBreak) {
        total -= 2;
    }
    return total;
}

std::string Document::Text() const
{
    std::string text;
    text.reserve(static_cast<size_t>(ByteLength()));
    DocumentTextWriter writer(text);
    for (const std::string& line : m_lines) {
        writer.AddLine(line);
    }
    if (m_endsWithBreak) {
        writer.EndWithBreak();
    }
    return text;
}

void Document::SetText(const std::string& text)
{
    // Every CR and every LF ends a line: the second byte of a double-byte character is never
    // CR or LF (a lead byte before one stays a lone byte of its line), so the lines are the
    // text split at its line ends, CR LF counting as one, and each is copied whole.
    std::vector<std::string> lines;
    const char* const end = text.data() + text.size();
    const auto next = [end](const char* from, char c) {
        const void* found = std::memchr(from, c, static_cast<size_t>(end - from));
        return found != nullptr ? static_cast<const char*>(found) : end;
    };
    const char* start = text.data();
    const char* cr = next(start, '\r');
    const char* lf = next(start, '\n');
    while (cr != end || lf != end) {
        const char* at = std::min(cr, lf);
        lines.emplace_back(start, at);
        if (at == cr && lf != end && at + 1 == lf) {
            ++at;
        }
        start = at + 1;
        if (cr < start) {
            cr = next(start, '\r');
        }
        if (lf < start) {
            lf = next(start, '\n');
        }
    }
    const bool endsWithBreak = !text.empty() && start == end;
    if (start != end) {
        lines.emplace_back(start, end);
    }
    m_lines = std::move(lines);
    m_endsWithBreak = !m_lines.empty() && endsWithBreak;
}

void Document::LoadFromFile(const std::string& name)
{
    const std::string bytes = ReadWholeFile(name, kMaxBytes, PlatformMessages::kMemoTooLarge);
    SetText(bytes);
}

void Document::SaveToFile(const std::string& name) const
{
    SaveWholeFile(name, Text());
}
