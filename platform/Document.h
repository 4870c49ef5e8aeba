#pragma once

#include <cstdint>
#include <string>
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
// Positions and lengths count bytes. The text is held as its lines plus whether it ends
// with a line end, so reading, replacing and appending a line never copy the whole text.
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
    int LineCount() const { return static_cast<int>(m_lines.size()); }
    // Line i without its line end, cut to its first 4096 bytes; "" past the last line.
    std::string Line(int i) const;
    // Line i whole, not cut; "" past the last line.
    const std::string& FullLine(int i) const;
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
    bool Empty() const { return m_lines.empty(); }

    // The text's rows, as a text area shows them: the text split at its line ends, so a text
    // that ends with CR LF has an empty last row and the empty text has one empty row.
    // Row i is line i for every line; the rows never hold CR or LF.
    int RowCount() const { return LineCount() + (m_lines.empty() || m_endsWithBreak ? 1 : 0); }
    const std::string& Row(int i) const { return FullLine(i); }
    // Replaces rows [first, first + count) by `rows` (at least one row, none holding CR or
    // LF): the text becomes the rows joined by CR LF. Costs the rows replaced and inserted,
    // never the whole text. Nothing when the range is not within the rows.
    void ReplaceRows(int first, int count, std::vector<std::string> rows);

    // The whole text, and replacing it. Every lone CR and lone LF in the new text becomes CR
    // LF (the second byte of a double-byte character is never taken for a line end).
    std::string Text() const;
    void SetText(const std::string& text);
    // Byte length of Text().
    std::uint64_t ByteLength() const;

    // Loads a whole file as SetText does. Raises "ファイル %s は開けません" or
    // "文字列の大きさが メモ の制限を越えました"; the text is unchanged then.
    void LoadFromFile(const std::string& name);
    // Creates or replaces the file with the text byte for byte (no conversion, no added line
    // end), through the safe save. Raises "ファイル %s を作成できません".
    void SaveToFile(const std::string& name) const;

    bool operator==(const Document& other) const = default;

private:
    void DropUnendedEmptyLastLine();

    std::vector<std::string> m_lines;
    bool m_endsWithBreak = false;  // the text ends with CR LF (only when there are lines)
};
