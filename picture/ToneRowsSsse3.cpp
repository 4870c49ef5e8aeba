// The SSSE3 kernels of ToneRows.h; this file is built with SSSE3 enabled and is called only
// on processors that have it (see ToneRows.cpp).
#include "picture/ToneRowKernels.h"

#ifdef TESSARUNE_X86_SIMD

#include <immintrin.h>

namespace {

// The load is the aligned form, which faults on an address that is not a multiple of 16, so the
// mask's index bytes must be 16-byte aligned.
__m128i Load(const ShuffleMask& mask)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(mask.index));
}

// 16 tones from the channel bytes of 16 pixels, in the integer form of FastTone:
// tone = (7 B + 36 G + 17 R + 10) div 60, the division as (x * 17477) >> 20 done as a high
// 16-bit product and a shift by 4. Returns a bit per pixel whose sum lands on a half.
__attribute__((always_inline)) inline int SixteenTones(__m128i red, __m128i green, __m128i blue, std::uint8_t* tones)
{
    // Unpacking against zero widens each byte to 16 bits, since the weighted sums do not fit in 8.
    const __m128i zero = _mm_setzero_si128();
    const __m128i k7 = _mm_set1_epi16(7);
    const __m128i k36 = _mm_set1_epi16(36);
    const __m128i k17 = _mm_set1_epi16(17);
    const __m128i k10 = _mm_set1_epi16(10);
    const __m128i k60 = _mm_set1_epi16(60);
    const __m128i kDiv = _mm_set1_epi16(17477);
    __m128i halves[2];
    __m128i results[2];
    // Part 0 takes pixels 0 to 7 and part 1 pixels 8 to 15; eight 16-bit lanes fill one register.
    for (int part = 0; part < 2; ++part) {
        const __m128i r = part == 0 ? _mm_unpacklo_epi8(red, zero) : _mm_unpackhi_epi8(red, zero);
        const __m128i g = part == 0 ? _mm_unpacklo_epi8(green, zero) : _mm_unpackhi_epi8(green, zero);
        const __m128i b = part == 0 ? _mm_unpacklo_epi8(blue, zero) : _mm_unpackhi_epi8(blue, zero);
        // The weights add up to 60, so the largest sum is 255 * 60 + 10 = 15310 and no 16-bit lane
        // overflows.
        const __m128i plus = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(b, k7), _mm_mullo_epi16(g, k36)),
                                           _mm_add_epi16(_mm_mullo_epi16(r, k17), k10));
        // The high product drops 16 bits and the shift 4 more. A sum of 60 gives 60 * 17477 =
        // 1048620, high half 16, tone 1; a sum of 59 gives tone 0.
        const __m128i tone = _mm_srli_epi16(_mm_mulhi_epu16(plus, kDiv), 4);
        // The lane becomes all ones when the division left no remainder: B = 2, G = 1, R = 0 gives
        // 14 + 36 + 10 = 60, tone 1, and the bit is set.
        halves[part] = _mm_cmpeq_epi16(_mm_mullo_epi16(tone, k60), plus);
        results[part] = tone;
    }
    // Tones are at most 255 (15310 div 60), so the unsigned pack never clips, and part 0 first
    // keeps pixel order.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(tones), _mm_packus_epi16(results[0], results[1]));
    // The signed pack turns 0xFFFF into 0xFF and leaves 0 alone, so bit i of the result belongs to
    // pixel i.
    return _mm_movemask_epi8(_mm_packs_epi16(halves[0], halves[1]));
}

// Three bytes a pixel; the first is red, or blue when Bgr.
template <bool Bgr>
int ThreeByteTones(const std::uint8_t* rgb, int count, std::uint8_t* tones, int* halfBits)
{
    const auto& gather = kThreeByteGathers.mask;
    const __m128i r0 = Load(gather[0][0]);
    const __m128i r1 = Load(gather[0][1]);
    const __m128i r2 = Load(gather[0][2]);
    const __m128i g0 = Load(gather[1][0]);
    const __m128i g1 = Load(gather[1][1]);
    const __m128i g2 = Load(gather[1][2]);
    const __m128i b0 = Load(gather[2][0]);
    const __m128i b1 = Load(gather[2][1]);
    const __m128i b2 = Load(gather[2][2]);
    int x = 0;
    int groups = 0;
    // Whole groups of 16 pixels (48 bytes) only, so nothing past the row is read. A count of 40
    // gives two groups and returns 32; the caller has to do the last 8 pixels. halfBits needs room
    // for count / 16 entries.
    for (; x + 16 <= count; x += 16, rgb += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 32));
        // A shuffle writes zero where its mask byte has the top bit set, so OR can merge the picks
        // of the three loads into one register of 16 channel bytes.
        const __m128i first = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, r0), _mm_shuffle_epi8(b, r1)),
                                            _mm_shuffle_epi8(c, r2));
        const __m128i green = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, g0), _mm_shuffle_epi8(b, g1)),
                                            _mm_shuffle_epi8(c, g2));
        const __m128i third = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, b0), _mm_shuffle_epi8(b, b1)),
                                           _mm_shuffle_epi8(c, b2));
        // Red and blue have different weights, so Bgr swaps the outer channels here; the gathering
        // is the same for both orders.
        halfBits[groups++] = Bgr ? SixteenTones(third, green, first, tones + x) : SixteenTones(first, green, third, tones + x);
    }
    return x;
}

}  // namespace

int RgbTonesSsse3(const std::uint8_t* rgb, int count, std::uint8_t* tones, int* halfBits)
{
    return ThreeByteTones<false>(rgb, count, tones, halfBits);
}

int BgrTonesSsse3(const std::uint8_t* bgr, int count, std::uint8_t* tones, int* halfBits)
{
    return ThreeByteTones<true>(bgr, count, tones, halfBits);
}

int BgraTonesSsse3(const std::uint8_t* bgra, int count, std::uint8_t* tones, int* halfBits)
{
    const auto& gather = kFourByteGathers.mask;
    // Loaded once before the loop, indexed by channel and then by which of the four 16-byte loads
    // the mask applies to.
    __m128i masks[3][4];
    for (int channel = 0; channel < 3; ++channel) {
        for (int load = 0; load < 4; ++load) {
            masks[channel][load] = Load(gather[channel][load]);
        }
    }
    int x = 0;
    int groups = 0;
    for (; x + 16 <= count; x += 16, bgra += 64) {
        __m128i channels[3] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
        for (int load = 0; load < 4; ++load) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgra + 16 * load));
            // Only three channels are gathered; the fourth byte of a pixel does not affect the
            // tone.
            for (int channel = 0; channel < 3; ++channel) {
                channels[channel] = _mm_or_si128(channels[channel], _mm_shuffle_epi8(v, masks[channel][load]));
            }
        }
        // Channel 0 is blue and channel 2 red, so they go in reversed to match the red, green,
        // blue parameters.
        halfBits[groups++] = SixteenTones(channels[2], channels[1], channels[0], tones + x);
    }
    return x;
}

// Adds one row of tones to running totals, so the caller sets the sums beforehand. Returns the
// columns done, a multiple of 16; the rest are left to the caller. A 32-bit total holds 16843009
// rows of 255 before it wraps.
int AddToColumnSumsSsse3(const std::uint8_t* tones, int count, std::uint32_t* sums)
{
    const __m128i zero = _mm_setzero_si128();
    int x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tones + x));
        const __m128i low = _mm_unpacklo_epi8(t, zero);
        const __m128i high = _mm_unpackhi_epi8(t, zero);
        // Two unpackings widen 8 bits to 32, and low before high keeps column order: parts[k]
        // holds columns x + 4k to x + 4k + 3.
        const __m128i parts[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                                  _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
        for (int k = 0; k < 4; ++k) {
            auto* at = reinterpret_cast<__m128i*>(sums + x + 4 * k);
            _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), parts[k]));
        }
    }
    return x;
}

#endif  // TESSARUNE_X86_SIMD
