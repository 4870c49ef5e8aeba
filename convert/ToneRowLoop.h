#pragma once

#include "convert/ConversionOptions.h"
#include "convert/ToneRowConverter.h"
#include "picture/PictureSource.h"
#include "platform/RandomGenerator.h"
#include "table/CharacterTable.h"

// The one loop that feeds a started source's tone rows to the conversion at block size
// blockSize >= 1: rows go in bands as far as the grid reaches, then the source is finished,
// then the conversion (so a source's errors further down come before the first cell's).
// `options.fine`, when given, picks the characters by the fine rule (ToneRowConverter).
//
// `options.threads` 1 runs everything on the calling thread; 2 or more reads the source on a
// second thread while the calling thread converts (OverlappedRows.h), with the same bytes,
// draws and errors; 0 takes 2 when the process may run on two processors or more, else 1. The
// sink is always called on the calling thread. `options.invertTones` and `options.contrast`
// are ToneRowConverter's; the block size is the one given (`options.sizing` is not read) and
// the source was opened with its orientation already.
void ConvertToneRows(PictureSource& source, int blockSize, const CharacterTable& table, RandomGenerator& random,
                     const LineSink& appendLine, const ConversionOptions& options = {});
