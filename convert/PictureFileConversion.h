#pragma once

#include "convert/BlockRange.h"
#include "convert/ConversionOptions.h"
#include "convert/ToneRowConverter.h"
#include "platform/RandomGenerator.h"
#include "table/CharacterTable.h"

#include <functional>
#include <string>

// Converts a picture file as choosing it in the window and pressing Convert does
// (LoadSourceImage, then ConvertPicture): the same lines, the same random draws, the same
// errors in the same order. The file is opened and checked once, as its PictureSource
// (PictureSource.h); a file that takes the JPEG decoder is converted while it is decoded, and
// an uncompressed 24- or 32-bit bitmap while it is read, a band of rows at a time, so their
// pixels are never held whole; other files are loaded whole first. `path` is the file read
// and `ruleName` the name that chooses the decoder.
//
// The block size is `options.sizing` resolved with the picture's width and height once its
// header is read (BlockSizing, BlockRange.h); by default the size the block-size box starts
// with for this picture under "自動調整". The rest of the options are ConvertToneRows'
// (ToneRowLoop.h), and `options.autoOrient` false converts a picture as stored, ignoring its
// orientation.
// `onGrid`, when given, learns the grid's columns and rows before the first line comes (a
// caller gathering the art can make room for it at once), with the picture's width and height
// in pixels as converted (its orientation applied); it is not called when the block size is 0
// or less. It may raise to stop the conversion before any pixel is read. Returns the block
// size used.
using GridSink = std::function<void(int columns, int rows, int width, int height)>;
int ConvertPictureFile(const std::string& path, const std::string& ruleName, const CharacterTable& table,
                       RandomGenerator& random, const LineSink& appendLine, const ConversionOptions& options = {},
                       const GridSink& onGrid = {});
