#pragma once

#include <cstdint>
#include <string>

// The largest picture the readers accept, in pixels. It starts at SourcePicture::kMaxPixels
// (2^28) and can be lowered for the whole process (tessarune-cli --max-pixels, the settings
// file's line for it) to keep the memory a picture may cost small: every reader checks the
// size its header gives against it before it allocates the pixels, and Qt's image readers
// get an allocation limit from it as well (ReaderAllocationLimitMiB), so a small file that
// unpacks to gigabytes is refused before that memory is taken.
//
// Set it before pictures are read (at start-up, or on the window's thread while no work
// runs); reading it is safe from any thread.
std::int64_t PixelLimit();

// Sets the limit; a value below 1 or above SourcePicture::kMaxPixels counts as
// SourcePicture::kMaxPixels. Also hands Qt's readers the allocation limit it gives.
void SetPixelLimit(std::int64_t pixels);

// The allocation limit, in MiB, that Qt's image readers get for the current pixel limit:
// 0 (none, as ever) at the full 2^28 pixels, which every reader checks from the header
// already; otherwise 16 bytes for each pixel allowed (the widest form a reader decodes
// into, four channels of 32-bit floats), rounded up.
int ReaderAllocationLimitMiB();

// Hands Qt's image readers ReaderAllocationLimitMiB(); readers call it before their first
// use of Qt (Qt's own default, 128 MiB, would refuse pictures the program accepts).
void PrepareImageReaders();

// "画像の大きさ W x H は大きすぎます (上限 N 画素)": the message of a picture over a limit
// of N pixels, read or drawn.
std::string PictureTooLargeMessage(long long width, long long height, std::int64_t limit);

// Raises PictureTooLargeMessage(width, height, PixelLimit()) when a picture of at least one
// pixel a side is over the limit; a picture of no pixels is left to its reader's own message
// (it is damaged, not too large).
void RefuseOverPixelLimit(std::int64_t width, std::int64_t height);

// The most bytes a picture read from a stream (standard input, a named FIFO) may have: 8 for
// each pixel allowed (16-bit RGBA, uncompressed) and 16 MiB for headers, colour profiles
// and other data beside the pixels.
std::uint64_t StreamByteLimit();
