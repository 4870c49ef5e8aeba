#pragma once

#include "convert/ToneRowConverter.h"
#include "picture/PictureSource.h"

// ConvertToneRows' loop on two threads: a reading thread takes the source's bands of rows
// while the calling thread feeds the band before to the converter. A source that reads pixel
// bands (a JPEG or plain bitmap file) hands over its pixels, whose tones the calling thread
// computes unless the reader is more than half the ring ahead and computes them itself;
// other sources hand over tone rows. At most
// kQueuedToneBands bands wait between the two, so the memory stays that of a few bands
// whatever the picture's height. The decoding runs faster on some parts of a picture than
// on others while the conversion's pace stays even, so the reader may run up to
// kQueuedToneBands - 1 bands ahead; 8 bands of 4 rows hold what 2 bands of 16 held.
//
// The converter, its random draws and the sink run on the calling thread only, in row order,
// so the art is the same bytes as the one-thread loop's. Errors come in the same order too: a
// source's error after the rows read before it, a conversion error kept by the converter
// after the source's Finish. An exception from the sink or the converter stops the reading
// thread before it leaves. Should the converter stop wanting rows early, the bands already
// read ahead are dropped and a reading error met in them is raised as the source's Finish
// would raise it.
void ConvertToneRowsOverlapped(PictureSource& source, ToneRowConverter& converter, int gridRows);

inline constexpr int kQueuedToneBands = 8;
