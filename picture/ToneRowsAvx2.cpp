// The AVX2 kernels of ToneRows.h; this file is built with AVX2 enabled and is called only on
// processors that have it (see ToneRows.cpp). Each 256-bit step works on two 128-bit lanes
// the way the SSSE3 kernels work on one: the low lane holds pixels 0 to 15 and the high lane
// 16 to 31, and every step stays within its lane, so the results come out in pixel order.
#include "picture/ToneRowKernels.h"

#ifdef TESSARUNE_X86_SIMD

#include <immintrin.h>

namespace {

// The same 16-byte shuffle in both lanes.
__m256i BothLanes(const ShuffleMask& mask)
{
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(mask.index)));
}

// Two 16-byte loads, `apart` bytes from each other, as the low and high lanes.
__attribute__((always_inline)) inline __m256i LoadLanes(const std::uint8_t* p, int apart)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + apart)), 1);
}

// The tones of 32 pixels, in FastTone's integer form as the SSSE3 kernels compute them;
// returns a bit per pixel whose sum lands on a half.
__attribute__((always_inline)) inline std::uint32_t ThirtyTwoTones(__m256i red, __m256i green, __m256i blue,
                                                                  std::uint8_t* tones)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k7 = _mm256_set1_epi16(7);
    const __m256i k36 = _mm256_set1_epi16(36);
    const __m256i k17 = _mm256_set1_epi16(17);
    const __m256i k10 = _mm256_set1_epi16(10);
    const __m256i k60 = _mm256_set1_epi16(60);
    const __m256i kDiv = _mm256_set1_epi16(17477);
    __m256i halves[2];
    __m256i results[2];
    for (int part = 0; part < 2; ++part) {
        const __m256i r = part == 0 ? _mm256_unpacklo_epi8(red, zero) : _mm256_unpackhi_epi8(red, zero);
        const __m256i g = part == 0 ? _mm256_unpacklo_epi8(green, zero) : _mm256_unpackhi_epi8(green, zero);
        const __m256i b = part == 0 ? _mm256_unpacklo_epi8(blue, zero) : _mm256_unpackhi_epi8(blue, zero);
        const __m256i plus = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(b, k7), _mm256_mullo_epi16(g, k36)),
                                              _mm256_add_epi16(_mm256_mullo_epi16(r, k17), k10));
        const __m256i tone = _mm256_srli_epi16(_mm256_mulhi_epu16(plus, kDiv), 4);
        halves[part] = _mm256_cmpeq_epi16(_mm256_mullo_epi16(tone, k60), plus);
        results[part] = tone;
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(tones), _mm256_packus_epi16(results[0], results[1]));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(halves[0], halves[1])));
}

template <bool Bgr>
int ThreeByteTones(const std::uint8_t* rgb, int count, std::uint8_t* tones, int* halfBits)
{
    const auto& gather = kThreeByteGathers.mask;
    const __m256i r0 = BothLanes(gather[0][0]);
    const __m256i r1 = BothLanes(gather[0][1]);
    const __m256i r2 = BothLanes(gather[0][2]);
    const __m256i g0 = BothLanes(gather[1][0]);
    const __m256i g1 = BothLanes(gather[1][1]);
    const __m256i g2 = BothLanes(gather[1][2]);
    const __m256i b0 = BothLanes(gather[2][0]);
    const __m256i b1 = BothLanes(gather[2][1]);
    const __m256i b2 = BothLanes(gather[2][2]);
    int x = 0;
    int groups = 0;
    for (; x + 32 <= count; x += 32, rgb += 96) {
        const __m256i a = LoadLanes(rgb, 48);
        const __m256i b = LoadLanes(rgb + 16, 48);
        const __m256i c = LoadLanes(rgb + 32, 48);
        const __m256i first = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, r0), _mm256_shuffle_epi8(b, r1)),
                                              _mm256_shuffle_epi8(c, r2));
        const __m256i green = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, g0), _mm256_shuffle_epi8(b, g1)),
                                              _mm256_shuffle_epi8(c, g2));
        const __m256i third = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a, b0), _mm256_shuffle_epi8(b, b1)),
                                              _mm256_shuffle_epi8(c, b2));
        const std::uint32_t bits = Bgr ? ThirtyTwoTones(third, green, first, tones + x)
                                       : ThirtyTwoTones(first, green, third, tones + x);
        halfBits[groups++] = static_cast<int>(bits & 0xFFFF);
        halfBits[groups++] = static_cast<int>(bits >> 16);
    }
    return x;
}

}  // namespace

int RgbTonesAvx2(const std::uint8_t* rgb, int count, std::uint8_t* tones, int* halfBits)
{
    return ThreeByteTones<false>(rgb, count, tones, halfBits);
}

int BgrTonesAvx2(const std::uint8_t* bgr, int count, std::uint8_t* tones, int* halfBits)
{
    return ThreeByteTones<true>(bgr, count, tones, halfBits);
}

int BgraTonesAvx2(const std::uint8_t* bgra, int count, std::uint8_t* tones, int* halfBits)
{
    const auto& gather = kFourByteGathers.mask;
    __m256i masks[3][4];
    for (int channel = 0; channel < 3; ++channel) {
        for (int load = 0; load < 4; ++load) {
            masks[channel][load] = BothLanes(gather[channel][load]);
        }
    }
    int x = 0;
    int groups = 0;
    for (; x + 32 <= count; x += 32, bgra += 128) {
        __m256i channels[3] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
        for (int load = 0; load < 4; ++load) {
            const __m256i v = LoadLanes(bgra + 16 * load, 64);
            for (int channel = 0; channel < 3; ++channel) {
                channels[channel] = _mm256_or_si256(channels[channel], _mm256_shuffle_epi8(v, masks[channel][load]));
            }
        }
        const std::uint32_t bits = ThirtyTwoTones(channels[2], channels[1], channels[0], tones + x);
        halfBits[groups++] = static_cast<int>(bits & 0xFFFF);
        halfBits[groups++] = static_cast<int>(bits >> 16);
    }
    return x;
}

int AddToColumnSumsAvx2(const std::uint8_t* tones, int count, std::uint32_t* sums)
{
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i t = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(tones + x)));
        auto* at = reinterpret_cast<__m256i*>(sums + x);
        _mm256_storeu_si256(at, _mm256_add_epi32(_mm256_loadu_si256(at), t));
    }
    return x;
}

#endif  // TESSARUNE_X86_SIMD
