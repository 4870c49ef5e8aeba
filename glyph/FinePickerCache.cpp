#include "glyph/FinePickerCache.h"

#include "document/ArtRender.h"
#include "document/PainterArtCanvas.h"
#include "platform/Files.h"
#include "platform/FontSubstitution.h"
#include "platform/PlatformError.h"
#include "platform/ShiftJis.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_set>
#include <sys/stat.h>

namespace {

// Version 2: inks of the characters as drawn at 12 and 16 pixels, in half percents (version
// 1 held the measuring cell's black pixels).
constexpr const char* kInkFileMagic = "tessarune glyph ink 12x12 2\n";
constexpr const char* kInkFileName = "/glyph-ink";
constexpr const char* kBoldInkFileName = "/glyph-ink-bold";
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

// The cells, in pixels, each character is drawn in to measure its ink: the text area's 16
// (12 points at 96 dots an inch) and 12, which the export and the preview of a large art
// come near. Over the quality benchmark's pictures, the inks of these two drawings put the
// fine rule ahead of the standard one at 8, 12 and 16 pixels a character and at the export's
// cell; the inks of a single size suit that size only.
constexpr int kDrawnCells[] = {12, 16};

// An ink is kept in half percents, 0 .. 200, a byte.
constexpr float kHalfPercents = 2.0F;
constexpr std::uint8_t kFullInk = 200;

// Along a side of a cell of `pixels`, the pixels square j of kInkGrid covers with the share of
// each (the shares of a square add up to 1).
struct SquareSpans {
    std::array<std::vector<std::pair<int, float>>, kInkGrid> of;

    explicit SquareSpans(int pixels)
    {
        const double scale = static_cast<double>(pixels) / kInkGrid;
        for (int j = 0; j < kInkGrid; ++j) {
            const double lo = j * scale;
            const double hi = (j + 1) * scale;
            for (int p = static_cast<int>(std::floor(lo)); p < hi && p < pixels; ++p) {
                const double overlap = std::min(hi, p + 1.0) - std::max(lo, static_cast<double>(p));
                if (overlap > 0) {
                    of[static_cast<std::size_t>(j)].emplace_back(p, static_cast<float>(overlap / scale));
                }
            }
        }
    }
};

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

// One cell of each size drawn on by the program's own renderer, as the export draws a grid.
struct FinePickerCache::Drawing {
    struct Cell {
        int pixels = 0;
        QImage image;
        std::unique_ptr<QPainter> painter;
        std::unique_ptr<PainterArtCanvas> canvas;
        ArtFont font;
        SquareSpans spans;

        Cell(int side, bool bold) : pixels(side), image(side, side, QImage::Format_RGB888), spans(side)
        {
            painter = std::make_unique<QPainter>(&image);
            canvas = std::make_unique<PainterArtCanvas>(*painter, MeasuringCell::kDotsPerInch);
            canvas->SetGlyphCache(false);  // each character is drawn once
            font = ArtFont {kMsGothic, FitFontHeight(*canvas, kMsGothic, side), kArtBlack, bold};
        }
    };
    std::vector<std::unique_ptr<Cell>> cells;
};

FinePickerCache::FinePickerCache(std::string diskFolder, std::function<void()> prepareDrawing, bool bold)
    : m_diskFolder(std::move(diskFolder)), m_bold(bold), m_prepareDrawing(std::move(prepareDrawing))
{
}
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
    // The measuring cell draws nothing here; preparing it finds the font, or raises its
    // errors, and names the font file the inks belong to.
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
// 2), its bytes and the ink of each of its 144 squares in half percents (0 .. 200), a byte
// each, rows from the top.
void FinePickerCache::LoadDiskFile()
{
    if (m_diskFolder.empty()) {
        return;
    }
    std::string bytes;
    try {
        bytes = ReadWholeFile(m_diskFolder + (m_bold ? kBoldInkFileName : kInkFileName), kInkFileLimit, "too large");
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
        if (std::any_of(counts.begin(), counts.end(), [](std::uint8_t ink) { return ink > kFullInk; })) {
            return;  // more ink than a square holds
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
        SaveWholeFile(m_diskFolder + (m_bold ? kBoldInkFileName : kInkFileName), bytes);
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
    // The tone scale ends at the densest character's ink, in whole percents, not at MaxRow.
    float densest = 0;
    for (const GlyphInk& glyph : glyphs) {
        float sum = 0;
        for (const float ink : glyph.ink) {
            sum += ink;
        }
        densest = std::max(densest, sum / kInkSquares);
    }
    const int black = densest >= 0.5F ? static_cast<int>(std::lround(densest)) : table.MaxRow;
    m_picker = std::make_unique<FinePicker>(std::move(glyphs), black);
    m_key = std::move(key);
    return *m_picker;
}

// The ink of each square in percent, the mean of the drawings at kDrawnCells: the share of
// each pixel the drawing darkens (white 0, black 100), averaged over the square's pixels by
// how much of each it covers.
std::array<float, kInkSquares> FinePickerCache::Measure(const std::string& piece)
{
    auto found = m_measured.find(piece);
    if (found == m_measured.end()) {
        if (!m_drawing) {
            if (m_prepareDrawing) {
                m_prepareDrawing();
            }
            m_drawing = std::make_unique<Drawing>();
            for (const int side : kDrawnCells) {
                m_drawing->cells.push_back(std::make_unique<Drawing::Cell>(side, m_bold));
            }
        }
        const std::string text = SjisToUtf8(piece);
        std::array<float, kInkSquares> sum {};
        for (const auto& cell : m_drawing->cells) {
            cell->canvas->FillRect(0, 0, cell->pixels, cell->pixels, kArtWhite);
            cell->canvas->DrawText(0, 0, text, cell->font);
            for (int y = 0; y < kInkGrid; ++y) {
                for (int x = 0; x < kInkGrid; ++x) {
                    float white = 0;
                    for (const auto& [row, rowShare] : cell->spans.of[static_cast<std::size_t>(y)]) {
                        const uchar* line = cell->image.constScanLine(row);
                        for (const auto& [column, share] : cell->spans.of[static_cast<std::size_t>(x)]) {
                            // Black text on white: the three channels are alike; green is taken.
                            white += rowShare * share * static_cast<float>(line[3 * column + 1]);
                        }
                    }
                    sum[static_cast<std::size_t>(y * kInkGrid + x)] += 100.0F * (1.0F - white / 255.0F);
                }
            }
        }
        std::array<std::uint8_t, kInkSquares> inks {};
        for (std::size_t q = 0; q < inks.size(); ++q) {
            const float percent = sum[q] / static_cast<float>(std::size(kDrawnCells));
            inks[q] = static_cast<std::uint8_t>(std::clamp(std::lround(percent * kHalfPercents), 0L, static_cast<long>(kFullInk)));
        }
        found = m_measured.emplace(piece, inks).first;
    }
    std::array<float, kInkSquares> ink {};
    for (std::size_t q = 0; q < ink.size(); ++q) {
        ink[q] = static_cast<float>(found->second[q]) / kHalfPercents;
    }
    return ink;
}
