#pragma once

#include "convert/ConversionOptions.h"
#include "convert/ToneRowConverter.h"
#include "picture/SourcePicture.h"
#include "platform/Document.h"
#include "platform/RandomGenerator.h"
#include "table/CharacterTable.h"

#include <string>

// The conversion of a picture into character art: one double-byte character per N x N
// block, one document line (2 x columns bytes) per grid row, appended to the document.
// Columns = width div N, rows = height div N; the pixels left over at the right and at the
// bottom belong to no cell. Characters are picked cell by cell from left to right and row
// by row from top to bottom, so the random draws happen in that order.
//
// Every mode raises, at the first pixel it would read, "ビットマップを持っている時のみイメージ
// の変更が可能です" when the picture is not a bitmap; the modes for N >= 2 raise the
// classifier's "0 による浮動小数点数除算" at the first block when maxRow is 0; PickChar's
// errors come at the cell that needs them. Lines completed before an error stay in the
// document. A grid with no columns appends one empty line per grid row and reads nothing.

// The window's Convert step: N = 1, N = 2 or N >= 3 mode; N <= 0 appends nothing. Every
// conversion below takes an optional fine picker: given, the fine rule picks the characters
// (ToneRowConverter), and nothing is drawn from `random`. `contrast` is how far the tones
// reach (Contrast.h). ConvertPicture takes them in its options (ConversionOptions.h): the
// picker, the threads, inverted tones and the reach; the block size is the one given and the
// picture is loaded with its orientation already.
void ConvertPicture(const SourcePicture& picture, int blockSize, const CharacterTable& table, RandomGenerator& random,
                    Document& document, const ConversionOptions& options = {});

// The same conversion, handing each line to `appendLine` instead of appending it to a
// document.
void ConvertPicture(const SourcePicture& picture, int blockSize, const CharacterTable& table, RandomGenerator& random,
                    const LineSink& appendLine, const ConversionOptions& options = {});

// One pixel per character, direction class 0; row = MaxRow - Round(t x MaxRow / 256).
void ConvertPixelByPixel(const SourcePicture& picture, const CharacterTable& table, RandomGenerator& random,
                         Document& document, FinePicker* fine = nullptr, Contrast contrast = Contrast::Table);

// 2 x 2 pixels per character: each quadrant is one pixel; the same characters as BlockChar
// with N = 2.
void ConvertPixelSquares(const SourcePicture& picture, const CharacterTable& table, RandomGenerator& random,
                         Document& document, FinePicker* fine = nullptr, Contrast contrast = Contrast::Table);

// N x N pixels per character for N >= 3, each cell as BlockChar gives it (N = 2 gives the
// squares of two pixels; a smaller N appends nothing).
void ConvertBlocks(const SourcePicture& picture, int blockSize, const CharacterTable& table, RandomGenerator& random,
                   Document& document, FinePicker* fine = nullptr, Contrast contrast = Contrast::Table);

// The character for the block of side n whose top-left pixel is (x, y): its quadrant tones
// TL, TR, BL, BR (RegionTone each, quadrant sides n div 2 and n - n div 2), the direction
// class of the darknesses 256 - TL .. 256 - BR with overall darkness 256 - (S div 4), and the
// row MaxRow - Round(S x MaxRow / 256 / 4), S = TL + TR + BL + BR. Reads the pixels one by
// one; the modes above give the same characters faster.
std::string BlockChar(const SourcePicture& picture, int x, int y, int n, const CharacterTable& table,
                      RandomGenerator& random);
