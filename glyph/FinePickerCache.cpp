#include "glyph/FinePickerCache.h"

#include "platform/Files.h"
#include "platform/FontSubstitution.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_set>
#include <sys/stat.h>

namespace {

constexpr const char* kInkFileMagic = "tessarune glyph ink 12x12 1\n";
constexpr const char* kInkFileName = "/glyph-ink";
constexpr std::uint64_t kInkFileLimit = 16 << 20;  // far above the 7,300 characters of CP932

std::vector<std::string> CharactersOfRows(const CharacterTable& table, int lastRow)
{
    std::vector<std::string> pieces;
    std::unordered_set<std::string> seen;
    seen.reserve(8192);
    for (int r = 0; r <= lastRow && r < kTableRows; ++r) {
        for (const std::string& cell : table.KanjiTable[static_cast<std::size_t>(r)]) {
            for (std::size_t i = 0; i < cell.size(); i += 2) {
                std::string piece = cell.substr(i, 2);
                if (seen.insert(piece).second) {
                    pieces.push_back(std::move(piece));
                }
            }
        }
    }
    return pieces;
}

// Squares of the measuring cell along a side: square j covers pixels floor(j x size / 12) up
// to floor((j + 1) x size / 12). The cell (at most the bitmap's 177 pixels) makes squares of
// at most 15 x 15 pixels, so a square's count of black pixels fits a byte.
int SquareStart(int cellSize, int j)
{
    return j * cellSize / kInkGrid;
}

int SquareSide(int cellSize, int j)
{
    return SquareStart(cellSize, j + 1) - SquareStart(cellSize, j);
}

}  // namespace

std::vector<std::string> TableCharacters(const CharacterTable& table)
{
    std::vector<std::string> pieces = CharactersOfRows(table, table.MaxRow);
    if (pieces.empty()) {
        // As PickChar lends the nearest row that has a character, rows past MaxRow serve
        // when rows 0..MaxRow are empty.
        pieces = CharactersOfRows(table, kTableRows - 1);
    }
    return pieces;
}

FinePickerCache::FinePickerCache(std::string diskFolder) : m_diskFolder(std::move(diskFolder)) {}
FinePickerCache::~FinePickerCache() = default;

std::string FinePickerCache::DefaultInkFolder()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/tessarune";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.cache/tessarune";
    }
    return {};
}

void FinePickerCache::PrepareCell()
{
    if (m_cellSize != 0) {
        return;
    }
    m_cellSize = m_cell.Prepare();
    for (int y = 0; y < kInkGrid; ++y) {
        for (int x = 0; x < kInkGrid; ++x) {
            const int area = SquareSide(m_cellSize, x) * SquareSide(m_cellSize, y);
            m_squarePixels[static_cast<std::size_t>(y * kInkGrid + x)] = static_cast<std::uint8_t>(area);
            m_percentPerPixel[static_cast<std::size_t>(y * kInkGrid + x)] = area > 0 ? 100.0F / static_cast<float>(area) : 0.0F;
        }
    }
    const std::string file = FindFontFile(SubstituteFontFamily(kMsGothic));
    struct stat info {};
    if (!file.empty() && ::stat(file.c_str(), &info) == 0) {
        m_fontIdentity = file + '|' + std::to_string(info.st_size) + '|' + std::to_string(info.st_mtim.tv_sec) + '.' +
                         std::to_string(info.st_mtim.tv_nsec) + '|' + std::to_string(m_cellSize) + '\n';
        LoadDiskFile();
    }
}

// The file: the magic line, the font's identity line, then per character its length (1 or
// 2), its bytes and the count of black pixels of each of its 144 squares, a byte each, rows
// from the top.
void FinePickerCache::LoadDiskFile()
{
    if (m_diskFolder.empty()) {
        return;
    }
    std::string bytes;
    try {
        bytes = ReadWholeFile(m_diskFolder + kInkFileName, kInkFileLimit, "too large");
    } catch (const EPlatformError&) {
        return;
    }
    const std::string head = kInkFileMagic + m_fontIdentity;
    if (bytes.compare(0, head.size(), head) != 0) {
        return;
    }
    std::unordered_map<std::string, std::array<std::uint8_t, kInkSquares>> read;
    read.reserve(bytes.size() / (3 + kInkSquares) + 1);
    std::size_t at = head.size();
    while (at < bytes.size()) {
        const auto length = static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]));
        if ((length != 1 && length != 2) || bytes.size() - at < 1 + length + kInkSquares) {
            return;  // damaged: measure everything anew
        }
        std::array<std::uint8_t, kInkSquares> counts {};
        std::memcpy(counts.data(), bytes.data() + at + 1 + length, counts.size());
        bool tooMany = false;
        for (std::size_t q = 0; q < counts.size(); ++q) {
            tooMany |= counts[q] > m_squarePixels[q];
        }
        if (tooMany) {
            return;  // more black pixels than a square holds
        }
        read.emplace(bytes.substr(at + 1, length), counts);
        at += 1 + length + counts.size();
    }
    if (m_measured.empty()) {
        m_measured = std::move(read);
    } else {
        m_measured.merge(read);
    }
}

void FinePickerCache::SaveDiskFile() const
{
    if (m_diskFolder.empty() || m_fontIdentity.empty()) {
        return;
    }
    std::string bytes = kInkFileMagic + m_fontIdentity;
    // In the order of the characters' bytes, so the same characters make the same file.
    std::vector<const std::pair<const std::string, std::array<std::uint8_t, kInkSquares>>*> entries;
    entries.reserve(m_measured.size());
    for (const auto& entry : m_measured) {
        entries.push_back(&entry);
    }
    std::sort(entries.begin(), entries.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    bytes.reserve(bytes.size() + entries.size() * (3 + kInkSquares));
    for (const auto* entry : entries) {
        const auto& [piece, counts] = *entry;
        bytes += static_cast<char>(piece.size());
        bytes += piece;
        bytes.append(reinterpret_cast<const char*>(counts.data()), counts.size());
    }
    std::error_code ignored;
    std::filesystem::create_directories(m_diskFolder, ignored);
    try {
        SaveWholeFile(m_diskFolder + kInkFileName, bytes);
    } catch (const EPlatformError&) {
        // A read-only or full disk only costs the next run the measuring.
    }
}

FinePicker& FinePickerCache::For(const CharacterTable& table)
{
    const std::vector<std::string> pieces = TableCharacters(table);
    std::string key = std::to_string(table.MaxRow) + ':';
    for (const std::string& piece : pieces) {
        key += piece;
        key += '\n';  // a one-byte piece stays apart from the next
    }
    if (m_picker && key == m_key) {
        return *m_picker;
    }
    PrepareCell();
    const std::size_t known = m_measured.size();
    std::vector<GlyphInk> glyphs;
    glyphs.reserve(pieces.size());
    for (const std::string& piece : pieces) {
        glyphs.push_back(GlyphInk {piece, Measure(piece)});
    }
    if (m_measured.size() != known) {
        SaveDiskFile();
    }
    m_picker = std::make_unique<FinePicker>(std::move(glyphs), table.MaxRow);
    m_key = std::move(key);
    return *m_picker;
}

// The ink of each square in percent of its pixels, not rounded.
std::array<float, kInkSquares> FinePickerCache::Measure(const std::string& piece)
{
    auto found = m_measured.find(piece);
    if (found == m_measured.end()) {
        m_cell.DrawText(piece);
        std::array<std::uint8_t, kInkSquares> counts {};
        for (int y = 0; y < kInkGrid; ++y) {
            for (int x = 0; x < kInkGrid; ++x) {
                counts[static_cast<std::size_t>(y * kInkGrid + x)] = static_cast<std::uint8_t>(
                    m_cell.CountBlack(SquareStart(m_cellSize, x), SquareStart(m_cellSize, y), SquareSide(m_cellSize, x),
                                      SquareSide(m_cellSize, y)));
            }
        }
        found = m_measured.emplace(piece, counts).first;
    }
    std::array<float, kInkSquares> ink {};
    for (std::size_t q = 0; q < ink.size(); ++q) {
        ink[q] = static_cast<float>(found->second[q]) * m_percentPerPixel[q];
    }
    return ink;
}
