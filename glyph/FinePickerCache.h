#pragma once

#include "convert/CharacterPicking.h"
#include "convert/FinePicker.h"
#include "glyph/MeasuringCell.h"
#include "table/CharacterTable.h"

#include <functional>
#include <memory>
#include <unordered_map>
#include <string>

// The fine rule's picker for a character table, with every character's ink on kInkGrid x
// kInkGrid squares measured as the art is seen: each character drawn by the program's own
// renderer (the export's and the preview's, antialiased, in the grid font fitted to the cell)
// in cells of 12 and 16 pixels (16: the text area's size), the two averaged. The 1-bit glyph
// on the 133-pixel measuring cell, which the table's densities come from, inks thin strokes
// differently from a drawing of a few pixels, and art picked by its ink looked right only at
// that size. Characters are measured once, the first time a table holds them; the picker is
// made again only when the table's characters or MaxRow change, so converting many pictures
// with one table measures nothing after the first.
//
// Measuring all of a default table's characters takes about 0.7 s of processor time, longer
// than converting a large photograph, so the inks are also kept on disk, in the file
// "glyph-ink" of `diskFolder`, named by the font file they were measured with (its path,
// size and modification time) and the measuring cell's size. A file that is missing, damaged,
// or of another font or an older program is measured anew and replaced; failing to read or
// write it is never an error. (An older program's "quadrant-ink", four inks a character, is
// neither read nor touched.)
//
// Drawing needs a QGuiApplication; `prepareDrawing`, when given, is called before the first
// character is drawn and makes one (the command line makes it only when a character has to be
// measured, as the inks are most often on disk).
class FinePickerCache {
public:
    // `bold`: the characters are measured as the art's bold weight draws them, and the inks
    // are kept in the file "glyph-ink-bold" instead.
    explicit FinePickerCache(std::string diskFolder = DefaultInkFolder(), std::function<void()> prepareDrawing = {},
                             bool bold = false);
    ~FinePickerCache();
    FinePickerCache(const FinePickerCache&) = delete;
    FinePickerCache& operator=(const FinePickerCache&) = delete;

    // The picker for the characters of rows 0..MaxRow (every row when those hold none), with
    // black standing for the densest character's mean ink (rounded to whole percent; MaxRow
    // when no character inks): as drawn, the densest characters ink less than MaxRow percent,
    // and a black that asked for more ink than any character has would carry ever more error
    // into its neighbours. Raises the measuring cell's font errors ("フォント %s が見つかりま
    // せん").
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
    struct Drawing;
    std::array<float, kInkSquares> Measure(const std::string& piece);
    void PrepareCell();
    void LoadDiskFile();
    void SaveDiskFile() const;

    std::string m_diskFolder;
    std::string m_fontIdentity;
    bool m_bold = false;

    std::function<void()> m_prepareDrawing;
    MeasuringCell m_cell;
    int m_cellSize = 0;  // 0 until the cell is prepared
    std::unique_ptr<Drawing> m_drawing;  // made when the first character is measured
    std::unordered_map<std::string, std::array<std::uint8_t, kInkSquares>> m_measured;  // half percents a square
    std::string m_key;  // the characters and MaxRow the picker was made for
    std::unique_ptr<FinePicker> m_picker;
};

// The characters of rows 0..MaxRow of a table in row and class order, each once: pieces of
// 2 bytes, and the single byte a cell of odd length ends with.
std::vector<std::string> TableCharacters(const CharacterTable& table);
