#pragma once

#include "convert/CharacterPicking.h"
#include "convert/FinePicker.h"
#include "glyph/MeasuringCell.h"
#include "table/CharacterTable.h"

#include <unordered_map>
#include <memory>
#include <string>

// The fine rule's picker for a character table, with every character's ink on kInkGrid x
// kInkGrid squares measured on a measuring cell of the cache's own (the window's cell, which the table editor
// shows, is never drawn on). Characters are measured once, the first time a table holds
// them; the picker is made again only when the table's characters or MaxRow change, so
// converting many pictures with one table measures nothing after the first.
//
// Measuring all of a default table's characters takes a few tenths of a second, longer than
// converting a large photograph, so the inks are also kept on disk, in the file
// "glyph-ink" of `diskFolder`, named by the font file they were measured with (its path,
// size and modification time) and the measuring cell's size. A file that is missing, damaged,
// or of another font is measured anew and replaced; failing to read or write it is never an
// error. (An older program's "quadrant-ink", four inks a character, is neither read nor
// touched.)
class FinePickerCache {
public:
    explicit FinePickerCache(std::string diskFolder = DefaultInkFolder());
    ~FinePickerCache();
    FinePickerCache(const FinePickerCache&) = delete;
    FinePickerCache& operator=(const FinePickerCache&) = delete;

    // The picker for the characters of rows 0..MaxRow (every row when those hold none).
    // Raises the measuring cell's font errors ("フォント %s が見つかりません").
    FinePicker& For(const CharacterTable& table);

    // The picker a conversion by `rule` picks with: For(table) for the fine rule, nullptr for
    // the standard rule. Not to be shared between threads (FinePicker): each picks with a copy.
    FinePicker* PickerFor(CharacterPicking rule, const CharacterTable& table)
    {
        return rule == CharacterPicking::Fine ? &For(table) : nullptr;
    }

    // $XDG_CACHE_HOME/tessarune, else $HOME/.cache/tessarune; "" (no disk file) without
    // either.
    static std::string DefaultInkFolder();

private:
    std::array<float, kInkSquares> Measure(const std::string& piece);
    void PrepareCell();
    void LoadDiskFile();
    void SaveDiskFile() const;

    std::string m_diskFolder;
    std::string m_fontIdentity;

    MeasuringCell m_cell;
    int m_cellSize = 0;  // 0 until the cell is prepared
    std::unordered_map<std::string, std::array<std::uint8_t, kInkSquares>> m_measured;  // black pixels a square
    std::array<std::uint8_t, kInkSquares> m_squarePixels {};  // pixels in each square
    std::array<float, kInkSquares> m_percentPerPixel {};
    std::string m_key;  // the characters and MaxRow the picker was made for
    std::unique_ptr<FinePicker> m_picker;
};

// The characters of rows 0..MaxRow of a table in row and class order, each once: pieces of
// 2 bytes, and the single byte a cell of odd length ends with.
std::vector<std::string> TableCharacters(const CharacterTable& table);
