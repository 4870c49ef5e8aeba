#pragma once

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
