#include "platform/Document.h"

#include "platform/Files.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::string_view kBreak = "\r\n";

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// True when every CR and LF of the text stands in a CR LF pair.
bool OnlyPairedBreaks(const std::string& text)
{
    const char* const end = text.data() + text.size();
    for (const char* at = text.data(); at < end;) {
        const char* found = std::find_if(at, end, [](char c) { return c == '\r' || c == '\n'; });
        if (found == end) {
            return true;
        }
        if (*found == '\n' || found + 1 == end || found[1] != '\n') {
            return false;
        }
        at = found + 2;
    }
    return true;
}

// The text with every lone CR and lone LF made CR LF.
std::string PairBreaks(const std::string& text)
{
    std::string paired;
    paired.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            paired += kBreak;
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (c == '\n') {
            paired += kBreak;
        } else {
            paired += c;
        }
    }
    return paired;
}

std::string JoinRows(const std::vector<std::string>& rows)
{
    std::size_t bytes = 0;
    for (const auto& row : rows) {
        bytes += row.size() + 2;
    }
    std::string joined;
    joined.reserve(bytes);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            joined += kBreak;
        }
        joined += rows[i];
    }
    return joined;
}

}  // namespace

void Document::CheckSize(std::uint64_t bytes)
{
    // Line starts are 32-bit; a text this large is far past what any file loads (1 GiB).
    if (bytes > UINT32_MAX) {
        throw EPlatformError(PlatformMessages::kMemoTooLarge);
    }
}

std::size_t Document::LineEnd(int i) const
{
    if (i + 1 < LineCount()) {
        return LineStart(i + 1) - 2;
    }
    return m_text.size() - (m_endsWithBreak ? 2 : 0);
}

void Document::IndexFrom(int first, std::size_t from)
{
    m_starts.resize(static_cast<std::size_t>(first));
    const char* const base = m_text.data();
    const char* const end = base + m_text.size();
    m_starts.reserve(m_starts.size() + 1 + static_cast<std::size_t>(std::count(base + from, end, '\n')));
    // Every line end is a CR LF pair; a line starts at `from` and after each pair.
    std::size_t at = from;
    m_starts.push_back(static_cast<std::uint32_t>(at));
    for (;;) {
        const void* found = std::memchr(base + at, '\n', m_text.size() - at);
        if (found == nullptr) {
            break;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(found) - base) + 1;
        m_starts.push_back(static_cast<std::uint32_t>(at));
    }
    // The text after a final line end is no line.
    m_endsWithBreak = false;
    if (m_starts.back() == m_text.size()) {
        m_starts.pop_back();
        m_endsWithBreak = !m_starts.empty();
    }
}

std::string Document::Line(int i) const
{
    const std::string_view line = FullLine(i);
    return std::string(line.substr(0, kMaxLineBytes));
}

std::string_view Document::FullLine(int i) const
{
    if (i < 0 || i >= LineCount()) {
        return {};
    }
    const std::size_t start = LineStart(i);
    return std::string_view(m_text).substr(start, LineEnd(i) - start);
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
    const std::size_t start = LineStart(i);
    const std::size_t length = LineEnd(i) - start;
    CheckSize(m_text.size() - length + s.size());
    if (HasLineBreak(s)) {
        // A replacement that carries line ends becomes several lines, as in the text area.
        std::string text = m_text;
        text.replace(start, length, s);
        SetText(std::move(text));
        return;
    }
    m_text.replace(start, length, s);
    const auto delta = static_cast<std::int64_t>(s.size()) - static_cast<std::int64_t>(length);
    for (std::size_t k = static_cast<std::size_t>(i) + 1; k < m_starts.size(); ++k) {
        m_starts[k] = static_cast<std::uint32_t>(m_starts[k] + delta);
    }
    DropUnendedEmptyLastLine();
}

void Document::Delete(int i)
{
    if (i < 0 || i >= LineCount()) {
        return;
    }
    if (LineCount() == 1) {
        Clear();
        return;
    }
    const std::size_t start = LineStart(i);
    if (i == LineCount() - 1) {
        // The last line loses only its bytes: the line end before it stays.
        m_text.resize(start);
        m_starts.pop_back();
        m_endsWithBreak = true;
        return;
    }
    const std::size_t next = LineStart(i + 1);
    m_text.erase(start, next - start);
    m_starts.erase(m_starts.begin() + i);
    for (std::size_t k = static_cast<std::size_t>(i); k < m_starts.size(); ++k) {
        m_starts[k] = static_cast<std::uint32_t>(m_starts[k] - (next - start));
    }
}

void Document::Append(const std::string& s)
{
    CheckSize(std::uint64_t{m_text.size()} + s.size() + 2);
    if (HasLineBreak(s)) {
        std::string text = m_text;
        text += (text.empty() || m_endsWithBreak) ? s + "\r\n" : "\r\n" + s;
        SetText(std::move(text));
        return;
    }
    if (m_starts.empty() || m_endsWithBreak) {
        m_starts.push_back(static_cast<std::uint32_t>(m_text.size()));
        m_text += s;
        m_text += kBreak;
        m_endsWithBreak = true;
    } else {
        m_text += kBreak;
        m_starts.push_back(static_cast<std::uint32_t>(m_text.size()));
        m_text += s;
    }
    DropUnendedEmptyLastLine();
}

void Document::ReplaceRows(int first, int count, std::vector<std::string> rows)
{
    if (first < 0 || count < 0 || first + count > RowCount() || rows.empty()) {
        return;
    }
    // Row r starts where line r does; the empty row after a final line end (or of the empty
    // text) starts and ends at the text's end.
    const int lines = LineCount();
    const auto rowStart = [this, lines](int r) { return r < lines ? LineStart(r) : m_text.size(); };
    const auto rowEnd = [this, lines](int r) { return r < lines ? LineEnd(r) : m_text.size(); };
    const std::size_t oldSize = m_text.size();
    std::string joined = JoinRows(rows);
    std::size_t from = rowStart(first);
    std::size_t to = from;
    std::size_t newRowsAt = from;
    if (count > 0) {
        to = rowEnd(first + count - 1);
    } else if (first < RowCount()) {
        joined += kBreak;  // the rows go before row `first`
    } else {
        joined.insert(0, kBreak);  // after the last row: a line end, then the rows
        newRowsAt += 2;
    }
    CheckSize(std::uint64_t{m_text.size()} - (to - from) + joined.size());
    m_text.replace(from, to - from, joined);
    const auto delta = static_cast<std::int64_t>(joined.size()) - static_cast<std::int64_t>(to - from);

    // The row starts: those before `first` stay, the new rows' follow from their lengths,
    // those after the replaced rows move by what the text grew or shrank. Only the starts
    // are rebuilt, never searched for again in the text.
    if (m_starts.empty() || m_endsWithBreak) {
        m_starts.push_back(static_cast<std::uint32_t>(oldSize));
    }
    std::vector<std::uint32_t> inserted;
    inserted.reserve(rows.size());
    std::size_t at = newRowsAt;
    for (const std::string& row : rows) {
        inserted.push_back(static_cast<std::uint32_t>(at));
        at += row.size() + 2;
    }
    const auto firstAfter = m_starts.begin() + first + count;
    for (auto k = firstAfter; k != m_starts.end(); ++k) {
        *k = static_cast<std::uint32_t>(*k + delta);
    }
    const auto replaced = m_starts.begin() + first;
    m_starts.insert(m_starts.erase(replaced, replaced + count), inserted.begin(), inserted.end());
    // An empty last row is the text after its final line end, not a line.
    if (m_starts.back() == m_text.size()) {
        m_starts.pop_back();
        m_endsWithBreak = !m_starts.empty();
    } else {
        m_endsWithBreak = false;
    }
}

// An empty last line without a line end is no line: the text ends with the CR LF before it
// ("a" + CR LF + "" is "a" CR LF, one line). Keeping it would count a line that the text,
// saved and opened again, does not have.
void Document::DropUnendedEmptyLastLine()
{
    if (!m_starts.empty() && !m_endsWithBreak && LineStart(LineCount() - 1) == m_text.size()) {
        m_starts.pop_back();
        m_endsWithBreak = !m_starts.empty();
    }
}

void Document::Clear()
{
    m_text.clear();
    m_starts.clear();
    m_endsWithBreak = false;
}

std::uint64_t Document::ByteLength() const
{
    return m_text.size();
}

void Document::SetText(const std::string& text)
{
    SetText(std::string(text));
}

void Document::SetText(std::string&& text)
{
    // Every CR and every LF ends a line: the second byte of a double-byte character is never
    // CR or LF (a lead byte before one stays a lone byte of its line), so the lines are the
    // text split at its line ends, CR LF counting as one.
    std::string paired = OnlyPairedBreaks(text) ? std::move(text) : PairBreaks(text);
    CheckSize(paired.size());
    m_text = std::move(paired);
    m_starts.clear();
    if (m_text.empty()) {
        m_endsWithBreak = false;
        return;
    }
    IndexFrom(0, 0);
}

void Document::KeepLineParts(const LinePart& part, const std::function<bool()>& endWithBreak)
{
    const int n = LineCount();
    char* const base = m_text.data();
    std::size_t write = 0;
    std::size_t kept = 0;
    for (int i = 0; i < n; ++i) {
        // Read before anything at or before this line is written over: the text written so
        // far never reaches past the start of the line being read.
        const std::size_t start = LineStart(i);
        const std::string_view line(base + start, LineEnd(i) - start);
        auto [offset, length] = part(i, line);
        offset = std::min(offset, line.size());
        length = std::min(length, line.size() - offset);
        if (length == 0) {
            continue;
        }
        if (kept > 0) {
            std::memcpy(base + write, kBreak.data(), 2);
            write += 2;
        }
        std::memmove(base + write, base + start + offset, length);
        m_starts[kept++] = static_cast<std::uint32_t>(write);
        write += length;
    }
    m_text.resize(write);
    m_starts.resize(kept);
    m_endsWithBreak = kept > 0 && endWithBreak();
    if (m_endsWithBreak) {
        m_text += kBreak;
    }
}

void Document::LoadFromFile(const std::string& name)
{
    SetText(ReadWholeFile(name, kMaxBytes, PlatformMessages::kMemoTooLarge));
}

void Document::SaveToFile(const std::string& name) const
{
    SaveWholeFile(name, m_text);
}
