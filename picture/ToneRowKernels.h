#pragma once

// The instruction-set kernels behind ToneRows.h, for its dispatcher only. Each set has a file
// of its own, built with that set's compiler options (ToneRowsSsse3.cpp with SSSE3,
// ToneRowsAvx2.cpp with AVX2), and ToneRows.cpp calls a kernel only when the processor runs
// its set; the scalar reference beside the dispatcher handles the rest. A kernel exists on
// x86 only (TESSARUNE_X86_SIMD).

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define TESSARUNE_X86_SIMD 1
#endif

// A tone kernel: the tones of the first count - count % W pixels of a row (W = 16 for SSSE3,
// 32 for AVX2), in FastTone's integer form. For each group of 16 pixels, halfBits[g] has a bit
// per pixel whose sum lands on a half that may round either way (tone * 60 = x); those tones
// are settled by the dispatcher. Returns the pixels done; count is at most 16 x kKernelGroups.
using ToneKernel = int (*)(const std::uint8_t* pixels, int count, std::uint8_t* tones, int* halfBits);

// Groups of 16 pixels a kernel takes in one call: its half bits fit a small array on the
// stack.
inline constexpr int kKernelGroups = 1024;

// A byte shuffle's 16 indexes (as _mm_shuffle_epi8 and, per lane, _mm256_shuffle_epi8 take
// them) that gather channel `channel` of 16 pixels of `bytesPerPixel` bytes, pixel i into
// byte i, from the 16-byte load number `load` of those pixels' bytes; -1 (a zero byte) where
// pixel i's byte lies in another load. ORing the shuffles of every load gives the channel.
struct ShuffleMask {
    alignas(16) signed char index[16];
};

consteval ShuffleMask GatherChannel(int bytesPerPixel, int channel, int load)
{
    ShuffleMask mask {};
    for (int i = 0; i < 16; ++i) {
        const int at = bytesPerPixel * i + channel;
        mask.index[i] = static_cast<signed char>(at / 16 == load ? at % 16 : -1);
    }
    return mask;
}

// The gathers of every channel (red or blue first, green, then the other) from each load of
// 16 pixels of Bytes bytes, [channel][load]: 16 pixels of Bytes bytes take Bytes loads.
template <int Bytes>
struct ChannelGathers {
    ShuffleMask mask[3][Bytes];
};

template <int Bytes>
consteval ChannelGathers<Bytes> MakeChannelGathers()
{
    ChannelGathers<Bytes> gathers {};
    for (int channel = 0; channel < 3; ++channel) {
        for (int load = 0; load < Bytes; ++load) {
            gathers.mask[channel][load] = GatherChannel(Bytes, channel, load);
        }
    }
    return gathers;
}

inline constexpr ChannelGathers<3> kThreeByteGathers = MakeChannelGathers<3>();
inline constexpr ChannelGathers<4> kFourByteGathers = MakeChannelGathers<4>();

#ifdef TESSARUNE_X86_SIMD
// SSSE3 (ToneRowsSsse3.cpp): 16 pixels at a time.
int RgbTonesSsse3(const std::uint8_t* rgb, int count, std::uint8_t* tones, int* halfBits);
int BgrTonesSsse3(const std::uint8_t* bgr, int count, std::uint8_t* tones, int* halfBits);
int BgraTonesSsse3(const std::uint8_t* bgra, int count, std::uint8_t* tones, int* halfBits);
// sums[x] += tones[x] for the first count - count % 16 columns; returns them.
int AddToColumnSumsSsse3(const std::uint8_t* tones, int count, std::uint32_t* sums);

// AVX2 (ToneRowsAvx2.cpp): 32 pixels at a time.
int RgbTonesAvx2(const std::uint8_t* rgb, int count, std::uint8_t* tones, int* halfBits);
int BgrTonesAvx2(const std::uint8_t* bgr, int count, std::uint8_t* tones, int* halfBits);
int BgraTonesAvx2(const std::uint8_t* bgra, int count, std::uint8_t* tones, int* halfBits);
// sums[x] += tones[x] for the first count - count % 8 columns; returns them.
int AddToColumnSumsAvx2(const std::uint8_t* tones, int count, std::uint32_t* sums);
#endif
