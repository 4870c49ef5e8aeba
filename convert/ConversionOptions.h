#pragma once

#include "convert/BlockRange.h"
#include "convert/Contrast.h"

class FinePicker;

// How one conversion runs, apart from what it reads (the picture, the table, the random
// generator) and where its lines go: one object that ConvertPictureFile, ConvertToneRows,
// ConvertPicture and their callers (the command line, the window, the benchmarks, the fuzz
// targets) hand on, rather than a row of positional arguments. Its defaults are the window's
// conversion with the standard settings.
struct ConversionOptions {
    // The block size, or the rule that decides it from the picture's width and height once its
    // header is read (BlockSizing, BlockRange.h). Read by ConvertPictureFile, which decides
    // the block; ConvertToneRows and ConvertPicture are handed the block decided and read the
    // rest. The default: the size the block-size box starts with under "自動調整".
    BlockSizing sizing = BlockSizing::WindowFirst();
    // The picking rule ("文字の選び方", CharacterPicking.h) as the picker it picks with: the
    // fine rule's picker of the converting thread (FinePickerCache::PickerFor), or nullptr
    // for the standard rule, which draws from the random generator.
    FinePicker* fine = nullptr;
    // 1 converts on the calling thread alone; 2 or more reads the picture on a second thread
    // (OverlappedRows.h) with the same bytes, draws and errors; 0 takes 2 when the process
    // may run on two processors or more.
    int threads = 0;
    // false converts a picture as its rows are stored, ignoring its EXIF or TIFF orientation.
    bool autoOrient = true;
    // Picks from inverted tones (255 - tone), for a dark background (ToneRowConverter).
    bool invertTones = false;
    // How far the tones reach ("濃淡の幅", Contrast.h).
    Contrast contrast = Contrast::Table;
};
