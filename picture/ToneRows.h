#pragma once

#include <cstdint>
#include <string>

// Tones of whole rows of pixels, one byte per pixel, each exactly PixelTone of the pixel's
// colour: FastTone's integer form, 32 pixels at a time where the processor has AVX2 and 16
// where it has SSSE3, one at a time otherwise; the few colours whose sum lands on a half are
// settled one by one as FastTone settles them. The kernels of each instruction set live in a
// file of their own (ToneRowsSsse3.cpp, ToneRowsAvx2.cpp, declared in ToneRowKernels.h);
// ToneRows.cpp chooses among them and holds the scalar reference.

// A row of 8-bit RGB pixels: red, green, blue bytes (QImage::Format_RGB888).
void RgbRowTones(const std::uint8_t* rgb, int count, std::uint8_t* tones);

// A row of 8-bit BGR pixels: blue, green, red bytes (a 24-bit bitmap's rows in its file).
void BgrRowTones(const std::uint8_t* bgr, int count, std::uint8_t* tones);

// A row of 32-bit pixels stored blue, green, red, alpha (QImage::Format_RGB32 and
// Format_ARGB32 in memory); alpha is not part of the colour.
void BgraRowTones(const std::uint8_t* bgra, int count, std::uint8_t* tones);

// sums[x] += tones[x] for x < count.
void AddToColumnSums(const std::uint8_t* tones, int count, std::uint32_t* sums);

// The instruction sets the tone rows may use. TESSARUNE_SIMD=none|ssse3|avx2 chooses one, so
// that every kernel can be tested on one machine: "none" the scalar reference alone, "ssse3"
// the 16-pixel kernel without the 32-pixel one, "avx2" both. Unset or empty: the widest the
// processor runs.
enum class ToneKernels { None, Ssse3, Avx2 };

struct ToneKernelChoice {
    ToneKernels kernels = ToneKernels::None;
    // Empty when the choice is allowed; otherwise the message that refuses it (a name no set
    // has, or a set this processor lacks). A refused choice runs the widest set the
    // processor has, and the programs end at their start with this message.
    std::string refusal;
};

// The choice for a value of TESSARUNE_SIMD (nullptr when unset) on a processor that runs
// SSSE3 and AVX2 as told.
ToneKernelChoice ChooseToneKernels(const char* value, bool hasSsse3, bool hasAvx2);

// The choice of this run: TESSARUNE_SIMD and the processor, read once.
const ToneKernelChoice& ToneKernelsInUse();
