#pragma once

#include "platform/RandomGenerator.h"
#include "table/CharacterTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// PickChar for every cell of a conversion, a grid row at a time, without searching the table
// at each cell. Which cell a (row, class) pair takes its character from depends only on which
// cells are empty, so it is asked of PickChar itself, once per pair, over a probe table whose
// non-empty cells hold a 2-byte mark of their own position. The draws among a cell's
// characters then follow PickChar's rule with the same generator, in cell order, so the
// characters and the random sequence are exactly PickChar's.
class CellPicker {
public:
    struct Cell {
        const char* bytes = nullptr;  // nullptr until resolved
        std::size_t size = 0;
        RandomGenerator::PreparedBound bound;  // to draw among size div 2 characters
        std::uint32_t draws = 0;               // 1 when size > 2: the cell draws
        std::uint32_t unit = 0;                // bytes a pick writes: 1 for a one-byte cell, else 2
    };

    CellPicker(const CharacterTable& table, RandomGenerator& random);

    // The table cell PickChar(row, direction) takes its character from; raises PickChar's
    // errors.
    const Cell* CellFor(int row, int direction)
    {
        Cell* cell = nullptr;
        if (row >= kFirstCachedRow && row < kTableRows && direction >= 0 && direction < kDirectionClasses) {
            cell = &m_cells[static_cast<std::size_t>((row - kFirstCachedRow) * kDirectionClasses + direction)];
        } else {
            cell = &m_otherCells[(static_cast<long long>(row) << 32) ^ static_cast<unsigned>(direction)];
        }
        if (cell->bytes == nullptr) {
            Resolve(row, direction, *cell);
        }
        return cell;
    }

    // The characters of one grid row's cells, left to right, 2 bytes each (the one byte of a
    // one-byte cell), replacing the text of `line`. Draws for the cells of several
    // characters, in cell order.
    void WriteLine(const Cell* const* cells, std::size_t count, std::string& line);
    // The same for cells given by key: cell i is cellOfKey[keys[i]].
    void WriteLine(const std::uint8_t* keys, std::size_t count, const Cell* const* cellOfKey, std::string& line);

private:
    // Rows from MaxRow - Round(...) lie in -1..100 (MaxRow is -1 after an empty set file);
    // other rows, which only a table with MaxRow over 100 would give, are kept by key.
    static constexpr int kFirstCachedRow = -1;

    void Resolve(int row, int direction, Cell& cell);

    const CharacterTable& m_table;
    RandomGenerator& m_random;
    std::array<Cell, (kTableRows - kFirstCachedRow) * kDirectionClasses> m_cells {};
    std::map<long long, Cell> m_otherCells;
    CharacterTable m_probe;
    bool m_probeReady = false;
};
