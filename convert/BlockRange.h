#pragma once

#include <optional>

// The range of block sizes the block-size box offers for a picture.
struct BlockRange {
    int minimum;
    int maximum;
};

// Divisors of the adjustment setting: "自動調整" (upper 45, lower 180) and "しない" (upper 1,
// lower 1000).
inline constexpr int kAutoUpperDivisor = 45;
inline constexpr int kAutoLowerDivisor = 180;
inline constexpr int kPlainUpperDivisor = 1;
inline constexpr int kPlainLowerDivisor = 1000;

// The range for a width x height picture. The reference length L is the longer side, or the
// diagonal of the square over the shorter side when that is longer:
// d = (2 x shortest) / 1.414 in extended precision, L = Round(d) (ties to even) when d >
// longest. Minimum = L div lowerDivisor, at least 1. Maximum = (L div upperDivisor) - 1, at
// least 1, and never below the minimum (a picture with L under the upper divisor gets 1..1).
// A divisor of 0 raises "ゼロによる除算".
BlockRange ComputeBlockRange(int width, int height, int upperDivisor, int lowerDivisor);

// The block size the box holds after a picture is chosen: the minimum, written while the box
// still has the range 0..100, so never above 100.
int InitialBlockSize(const BlockRange& range);

// The grid a width x height picture makes at block size N: columns = width div N, rows =
// height div N; the pixels left over at the right and at the bottom belong to no cell. No
// cell at all when N <= 0. Every place that divides a picture into blocks goes through here.
struct Grid {
    int columns = 0;
    int rows = 0;
};
Grid GridOf(int width, int height, int blockSize);

// The smallest block size that keeps `length` pixels to at most `characters` cells
// (characters >= 0): length div N <= characters for every N above length div
// (characters + 1).
int SmallestBlockWithin(int length, int characters);

// How a conversion's block size is chosen. It is resolved once, after the picture's header
// is read (Resolve with the picture's width and height as converted, its orientation
// applied), so no caller reads the picture to size it:
//   Given(N)            N as given (N <= 0 converts nothing)
//   Within(cols, rows)  the smallest block whose art is at most `cols` characters across and
//                       `rows` down (0: not limited that way), at least 1
//   WindowFirst()       the block the window's block-size box starts with for the picture
//                       under "自動調整" (InitialBlockSize of the range for divisors 45, 180)
// A plain block size converts to Given, and std::nullopt to WindowFirst.
class BlockSizing {
public:
    static BlockSizing Given(int blockSize) { return BlockSizing(Rule::Given, blockSize, 0, 0); }
    static BlockSizing Within(int columns, int rows) { return BlockSizing(Rule::Within, 0, columns, rows); }
    static BlockSizing WindowFirst() { return BlockSizing(Rule::WindowFirst, 0, 0, 0); }

    BlockSizing(int blockSize) : BlockSizing(Given(blockSize)) {}  // NOLINT: a block size is a sizing
    BlockSizing(std::nullopt_t) : BlockSizing(WindowFirst()) {}  // NOLINT
    BlockSizing(std::optional<int> blockSize)  // NOLINT
        : BlockSizing(blockSize ? Given(*blockSize) : WindowFirst())
    {
    }

    int Resolve(int width, int height) const;

private:
    enum class Rule { Given, Within, WindowFirst };
    BlockSizing(Rule rule, int blockSize, int columns, int rows)
        : m_rule(rule), m_blockSize(blockSize), m_columns(columns), m_rows(rows)
    {
    }

    Rule m_rule;
    int m_blockSize;
    int m_columns;
    int m_rows;
};
