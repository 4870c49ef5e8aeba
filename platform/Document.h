#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Builds a document's text line by line into `text`, as Document::Text gives it: the lines
// joined by CR LF, and one more CR LF after the last line when the text ends with a line end
// (EndWithBreak). The conversion's art, written line by line, and a rebuilt document share
// this one rule.
class DocumentTextWriter {
public:
    explicit DocumentTextWriter(std::string& text) : m_text(text) {}
    void AddLine(const std::string& line)
    {
        if (m_lines++ > 0) {
            m_text += "\r\n";
        }
        m_text += line;
    }
    // The line end after the last line; nothing when no line was added.
    void EndWithBreak()
    {
        if (m_lines > 0) {
            m_text += "\r\n";
        }
    }
    std::size_t Lines() const { return m_lines; }

private:
    std::string& m_text;
    std::size_t m_lines = 0;
};

// A text of Shift-JIS bytes whose lines are separated by CR LF: the document of the text
// area, and the line buffer through which settings and set files are read and written.
// Positions and lengths count bytes. The text is held as it is, one block of bytes with CR LF
// between its lines, plus where each line starts (4 bytes a line): an art file of many short
// lines takes little more than its own size, and a file read is taken over without a copy.
// Reading a line costs nothing; replacing or deleting one moves the text after it.
class Document {
public:
    // The largest text a document takes: 1 GiB. A picture of the largest size the loader
    // accepts (2^28 pixels) converted at block size 1 makes about 513 MiB of art, so every
    // convertible picture fits; a file above the limit is refused with
    // "文字列の大きさが メモ の制限を越えました" before it is read.
    static constexpr std::uint64_t kMaxBytes = std::uint64_t{1} << 30;
    // Line reading returns at most this many bytes of a line.
    static constexpr std::size_t kMaxLineBytes = 4096;

    // Number of lines; a final empty line (the text after the last CR LF) does not count.
    int LineCount() const { return static_cast<int>(m_starts.size()); }
    // Line i without its line end, cut to its first 4096 bytes; "" past the last line.
    std::string Line(int i) const;
    // Line i whole, not cut; "" past the last line. Valid until the document next changes.
    std::string_view FullLine(int i) const;
    // Byte length of line i whole (0 past the last line).
    std::size_t LineLength(int i) const;
    // Replaces the bytes of line i, not its line end; nothing when line i does not exist.
    void Replace(int i, const std::string& s);
    // Removes line i with its line end; the last line loses only its bytes and the line end
    // before it stays. Nothing when line i does not exist.
    void Delete(int i);
    // Adds s as a new line: s + CR LF when the text is empty or ends with CR LF, otherwise
    // CR LF + s.
    void Append(const std::string& s);
    void Clear();
    bool Empty() const { return m_starts.empty(); }

    // The text's rows, as a text area shows them: the text split at its line ends, so a text
    // that ends with CR LF has an empty last row and the empty text has one empty row.
    // Row i is line i for every line; the rows never hold CR or LF.
    int RowCount() const { return LineCount() + (m_starts.empty() || m_endsWithBreak ? 1 : 0); }
    std::string_view Row(int i) const { return FullLine(i); }
    // Replaces rows [first, first + count) by `rows` (at least one row, none holding CR or
    // LF): the text becomes the rows joined by CR LF. Costs the rows replaced and inserted
    // plus one move of the text after them (no search of it for line ends). Nothing when
    // the range is not within the rows.
    void ReplaceRows(int first, int count, std::vector<std::string> rows);

    // The whole text, and replacing it. Every lone CR and lone LF in the new text becomes CR
    // LF (the second byte of a double-byte character is never taken for a line end). A text
    // given as an rvalue is taken over without a copy when it has no lone CR or LF.
    const std::string& Text() const { return m_text; }
    void SetText(const std::string& text);
    void SetText(std::string&& text);
    // Byte length of Text().
    std::uint64_t ByteLength() const;

    // Loads a whole file as SetText does. Raises "ファイル %s は開けません" or
    // "文字列の大きさが メモ の制限を越えました"; the text is unchanged then.
    void LoadFromFile(const std::string& name);
    // Creates or replaces the file with the text byte for byte (no conversion, no added line
    // end), through the safe save. Raises "ファイル %s を作成できません".
    void SaveToFile(const std::string& name) const;

    // Keeps of every line the part `part` gives ({offset, length} within the line), in
    // place, without a second copy of the text: lines whose part is empty are removed. The
    // text then ends with a line end when endWithBreak(), asked after the pass, answers true
    // and a line is left. `part` is called
    // once per line, in order; if it throws, the document is left half rewritten, so a caller
    // that may stop keeps a copy.
    using LinePart = std::function<std::pair<std::size_t, std::size_t>(int i, std::string_view line)>;
    void KeepLineParts(const LinePart& part, const std::function<bool()>& endWithBreak);

    bool operator==(const Document& other) const = default;

private:
    std::size_t LineStart(int i) const { return m_starts[static_cast<std::size_t>(i)]; }
    std::size_t LineEnd(int i) const;
    // Finds the lines of m_text from line `first` on, which starts at byte `from`.
    void IndexFrom(int first, std::size_t from);
    void DropUnendedEmptyLastLine();
    static void CheckSize(std::uint64_t bytes);

    std::string m_text;                 // the text, lines joined by CR LF, no lone CR or LF
    std::vector<std::uint32_t> m_starts;  // byte where each line starts
    bool m_endsWithBreak = false;       // the text ends with CR LF (only when there are lines)
};
