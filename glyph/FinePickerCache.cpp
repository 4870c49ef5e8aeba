#include "glyph/FinePickerCache.h"

#include "platform/Files.h"
#include "platform/FontSubstitution.h"
#include "platform/PlatformError.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

constexpr const char* kInkFileMagic = "tessarune quadrant ink 1\n";
constexpr std::uint64_t kInkFileLimit = 16 << 20;  // far above the 7,300 characters of CP932

std::vector<std::string> CharactersOfRows(const CharacterTable& table, int lastRow)
{
    std::vector<std::string> pieces;
    std::set<std::string> seen;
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
    const std::string file = FindFontFile(SubstituteFontFamily(kMsGothic));
    struct stat info {};
    if (!file.empty() && ::stat(file.c_str(), &info) == 0) {
        m_fontIdentity = file + '|' + std::to_string(info.st_size) + '|' + std::to_string(info.st_mtim.tv_sec) + '.' +
                         std::to_string(info.st_mtim.tv_nsec) + '|' + std::to_string(m_cellSize) + '\n';
        LoadDiskFile();
    }
}

// The file: the magic line, the font's identity line, then per character its length (1 or
// 2), its bytes and its four inks as 32-bit floats in the machine's order.
void FinePickerCache::LoadDiskFile()
{
    if (m_diskFolder.empty()) {
        return;
    }
    std::string bytes;
    try {
        bytes = ReadWholeFile(m_diskFolder + "/quadrant-ink", kInkFileLimit, "too large");
    } catch (const EPlatformError&) {
        return;
    }
    const std::string head = kInkFileMagic + m_fontIdentity;
    if (bytes.compare(0, head.size(), head) != 0) {
        return;
    }
    std::map<std::string, std::array<float, 4>> read;
    std::size_t at = head.size();
    while (at < bytes.size()) {
        const auto length = static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]));
        if ((length != 1 && length != 2) || bytes.size() - at < 1 + length + sizeof(float) * 4) {
            return;  // damaged: measure everything anew
        }
        std::array<float, 4> ink {};
        std::memcpy(ink.data(), bytes.data() + at + 1 + length, sizeof(ink));
        for (const float v : ink) {
            if (!(v >= 0.0F && v <= 100.0F)) {
                return;
            }
        }
        read.emplace(bytes.substr(at + 1, length), ink);
        at += 1 + length + sizeof(ink);
    }
    m_measured.merge(read);
}

void FinePickerCache::SaveDiskFile() const
{
    if (m_diskFolder.empty() || m_fontIdentity.empty()) {
        return;
    }
    std::string bytes = kInkFileMagic + m_fontIdentity;
    for (const auto& [piece, ink] : m_measured) {
        bytes += static_cast<char>(piece.size());
        bytes += piece;
        bytes.append(reinterpret_cast<const char*>(ink.data()), sizeof(ink));
    }
    std::error_code ignored;
    std::filesystem::create_directories(m_diskFolder, ignored);
    try {
        SaveWholeFile(m_diskFolder + "/quadrant-ink", bytes);
    } catch (const EPlatformError&) {
        // A read-only or full disk only costs the next run the measuring.
    }
}

const FinePicker& FinePickerCache::For(const CharacterTable& table)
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
    std::vector<QuadrantInk> glyphs;
    glyphs.reserve(pieces.size());
    for (const std::string& piece : pieces) {
        glyphs.push_back(QuadrantInk {piece, Measure(piece)});
    }
    if (m_measured.size() != known) {
        SaveDiskFile();
    }
    m_picker = std::make_unique<FinePicker>(std::move(glyphs), table.MaxRow);
    m_key = std::move(key);
    return *m_picker;
}

// The quadrants are the measuring's: squares of GlyphCellSize div 2 pixels from the cell's
// top-left corner, in percent but not rounded.
std::array<float, 4> FinePickerCache::Measure(const std::string& piece)
{
    const auto found = m_measured.find(piece);
    if (found != m_measured.end()) {
        return found->second;
    }
    m_cell.DrawText(piece);
    const int half = m_cellSize / 2;
    const float area = static_cast<float>(half) * static_cast<float>(half) / 100.0F;
    const std::array<float, 4> ink {
        static_cast<float>(m_cell.CountBlack(0, 0, half, half)) / area,
        static_cast<float>(m_cell.CountBlack(half, 0, half, half)) / area,
        static_cast<float>(m_cell.CountBlack(0, half, half, half)) / area,
        static_cast<float>(m_cell.CountBlack(half, half, half, half)) / area,
    };
    m_measured.emplace(piece, ink);
    return ink;
}
