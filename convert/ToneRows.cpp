/*
 * Turns rows of three- or four-byte pixels into one tone byte per pixel, and adds rows of tones to
 * 32-bit column sums. Each public converter passes RowTones a byte layout and, on x86, the two
 * kernels that match it. A kernel writes the tones of whole groups of 16 pixels and one word of
 * half bits per group; RowTones then redoes the flagged pixels through FastTone, which also takes
 * the pixels left over at the end. The SSSE3 and AVX2 functions use instructions that not every
 * processor has, so they may only be reached after HasSsse3 or HasAvx2 has returned true.
 */
#include "convert/ToneRows.h"

#include "convert/FastTone.h"

#if defined(__x86_64__) || defined(__i386__)
#define TESSARUNE_X86_SIMD 1
#include <immintrin.h>
#endif

namespace {

#ifdef TESSARUNE_X86_SIMD

// 16 tones from the channel bytes of 16 pixels, in the integer form of FastTone:
// tone = (7 B + 36 G + 17 R + 10) div 60, the division as (x * 17477) >> 20 done as a high
// 16-bit product and a shift by 4. Returns a bit per pixel whose sum lands on a half that
// may round either way (tone * 60 = x); those bits' tones are settled by the caller.
__attribute__((target("ssse3"), always_inline)) inline int SixteenTones(__m128i red, __m128i green, __m128i blue, std::uint8_t* tones)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i k7 = _mm_set1_epi16(7);
    const __m128i k36 = _mm_set1_epi16(36);
    const __m128i k17 = _mm_set1_epi16(17);
    const __m128i k10 = _mm_set1_epi16(10);
    const __m128i k60 = _mm_set1_epi16(60);
    const __m128i kDiv = _mm_set1_epi16(17477);
    __m128i halves[2];
    __m128i results[2];
    // The products need 16 bits, so the 16 bytes of a channel are widened in two halves: pixels 0
    // to 7 in part 0, pixels 8 to 15 in part 1.
    for (int part = 0; part < 2; ++part) {
        const __m128i r = part == 0 ? _mm_unpacklo_epi8(red, zero) : _mm_unpackhi_epi8(red, zero);
        const __m128i g = part == 0 ? _mm_unpacklo_epi8(green, zero) : _mm_unpackhi_epi8(green, zero);
        const __m128i b = part == 0 ? _mm_unpacklo_epi8(blue, zero) : _mm_unpackhi_epi8(blue, zero);
        // The weights add up to 60, so the largest sum is 60 * 255 + 10 = 15310. That fits a
        // 16-bit lane even as a signed number; larger weights could wrap without notice.
        const __m128i plus = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(b, k7), _mm_mullo_epi16(g, k36)),
                                           _mm_add_epi16(_mm_mullo_epi16(r, k17), k10));
        // 17477 / 2^20 is slightly more than 1/60, by 44 / (60 * 2^20). The excess cannot carry a
        // quotient past the next whole number while x * 44 stays below 2^20, that is for x up to
        // 23831, and x ends at 15310. For x = 60 the product is 1048620, its high half 16, and 16
        // >> 4 gives 1.
        const __m128i tone = _mm_srli_epi16(_mm_mulhi_epu16(plus, kDiv), 4);
        // Equality means the division left no remainder. Red 0, green 1, blue 2 gives 36 + 14 + 10
        // = 60, tone 1, and 1 * 60 = 60 sets the lane. A grey pixel of value v sums to 60v + 10
        // and is never flagged.
        halves[part] = _mm_cmpeq_epi16(_mm_mullo_epi16(tone, k60), plus);
        results[part] = tone;
    }
    // Packing part 0 before part 1 restores pixel order. The tones are at most 255, so the
    // saturation of the pack changes none of them.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(tones), _mm_packus_epi16(results[0], results[1]));
    // The signed pack keeps an all-ones lane as an all-ones byte, so bit i of the result belongs
    // to pixel i.
    return _mm_movemask_epi8(_mm_packs_epi16(halves[0], halves[1]));
}

// Three bytes a pixel; the first is red, or blue when Bgr.
template <bool Bgr>
__attribute__((target("ssse3"))) int ThreeByteTonesSsse3(const std::uint8_t* rgb, int count, std::uint8_t* tones,
                                                         int* halfBits)
{
    // Byte positions of the first, second and third byte of 16 pixels over three 16-byte
    // loads.
    const __m128i r0 = _mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    // A mask byte of -1 makes the shuffle write 0, and for each output byte just one of the three
    // masks names a source, so OR joins the pieces. Pixel 5 has its first byte at offset 15, the
    // last of load one; pixel 6 has it at offset 18, which is byte 2 of load two, hence the 2 at
    // index 6 here.
    const __m128i r1 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1);
    const __m128i r2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13);
    const __m128i g0 = _mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i g1 = _mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1);
    const __m128i g2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14);
    const __m128i b0 = _mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m128i b1 = _mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1);
    const __m128i b2 = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15);
    int x = 0;
    int groups = 0;
    // 16 pixels are exactly 48 bytes, so the three loads never read beyond the pixels counted. A
    // rest of fewer than 16 pixels is left to the caller, who learns of it from the returned x.
    for (; x + 16 <= count; x += 16, rgb += 48) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 32));
        const __m128i first = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, r0), _mm_shuffle_epi8(b, r1)),
                                            _mm_shuffle_epi8(c, r2));
        const __m128i green = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, g0), _mm_shuffle_epi8(b, g1)),
                                            _mm_shuffle_epi8(c, g2));
        const __m128i third = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, b0), _mm_shuffle_epi8(b, b1)),
                                           _mm_shuffle_epi8(c, b2));
        // The masks only know first, second and third byte; Bgr decides here which of the outer
        // two is passed as red.
        halfBits[groups++] = Bgr ? SixteenTones(third, green, first, tones + x) : SixteenTones(first, green, third, tones + x);
    }
    return x;
}

__attribute__((target("ssse3"))) int BgraTonesSsse3(const std::uint8_t* bgra, int count, std::uint8_t* tones,
                                                    int* halfBits)
{
    // Channel k of the four pixels of load j goes to bytes 4j .. 4j + 3.
    const auto gather = [](int channel, int load) {
        // Bytes that are not named stay -1 and come out as 0, so the four loads can be joined by
        // OR. Channel 2 of load 1 gives 2, 6, 10, 14 at mask bytes 4 to 7: the third byte of
        // pixels 4 to 7.
        alignas(16) signed char mask[16];
        for (int i = 0; i < 16; ++i) {
            mask[i] = -1;
        }
        for (int p = 0; p < 4; ++p) {
            mask[4 * load + p] = static_cast<signed char>(4 * p + channel);
        }
        return _mm_load_si128(reinterpret_cast<const __m128i*>(mask));
    };
    __m128i masks[3][4];
    // Only bytes 0 to 2 of a pixel are gathered. The fourth byte has no mask and does not
    // influence the tone.
    for (int channel = 0; channel < 3; ++channel) {
        for (int load = 0; load < 4; ++load) {
            masks[channel][load] = gather(channel, load);
        }
    }
    int x = 0;
    int groups = 0;
    for (; x + 16 <= count; x += 16, bgra += 64) {
        __m128i channels[3] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
        for (int load = 0; load < 4; ++load) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgra + 16 * load));
            for (int channel = 0; channel < 3; ++channel) {
                channels[channel] = _mm_or_si128(channels[channel], _mm_shuffle_epi8(v, masks[channel][load]));
            }
        }
        // Byte 0 of a pixel is blue and byte 2 red, so the channels go in from last to first.
        halfBits[groups++] = SixteenTones(channels[2], channels[1], channels[0], tones + x);
    }
    return x;
}

// The same as SixteenTones for 32 pixels: the low 128-bit lane holds pixels 0 to 15 and
// the high lane 16 to 31, and every step stays within its lane, so the results come out in
// pixel order.
__attribute__((target("avx2"), always_inline)) inline std::uint32_t ThirtyTwoTones(__m256i red, __m256i green,
                                                                                  __m256i blue, std::uint8_t* tones)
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
    // The 256-bit unpack and pack both work inside each 128-bit lane, so the pack undoes the split
    // made by the unpack and no permute across lanes is needed.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(tones), _mm256_packus_epi16(results[0], results[1]));
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(halves[0], halves[1])));
}

// Two 16-byte loads, `apart` bytes from each other, as the low and high lanes.
__attribute__((target("avx2"), always_inline)) inline __m256i LoadLanes(const std::uint8_t* p, int apart)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + apart)), 1);
}

// The 256-bit byte shuffle looks up positions within its own lane, so the same 16-byte mask has to
// stand in both.
__attribute__((target("avx2"), always_inline)) inline __m256i BothLanes(__m128i mask)
{
    return _mm256_broadcastsi128_si256(mask);
}

// Works as ThreeByteTonesSsse3 does, with the same masks, on two runs of 16 pixels at once. The
// low lanes hold bytes 0 to 47 of a step and the high lanes bytes 48 to 95, so each lane sees the
// layout the masks were made for. Loading 32 bytes in a row instead would break the masks.
template <bool Bgr>
__attribute__((target("avx2"))) int ThreeByteTonesAvx2(const std::uint8_t* rgb, int count, std::uint8_t* tones,
                                                       int* halfBits)
{
    const __m256i r0 = BothLanes(_mm_setr_epi8(0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i r1 = BothLanes(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14, -1, -1, -1, -1, -1));
    const __m256i r2 = BothLanes(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1, 4, 7, 10, 13));
    const __m256i g0 = BothLanes(_mm_setr_epi8(1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i g1 = BothLanes(_mm_setr_epi8(-1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15, -1, -1, -1, -1, -1));
    const __m256i g2 = BothLanes(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 2, 5, 8, 11, 14));
    const __m256i b0 = BothLanes(_mm_setr_epi8(2, 5, 8, 11, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
    const __m256i b1 = BothLanes(_mm_setr_epi8(-1, -1, -1, -1, -1, 1, 4, 7, 10, 13, -1, -1, -1, -1, -1, -1));
    const __m256i b2 = BothLanes(_mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 3, 6, 9, 12, 15));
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
        // RowTones expects one word per 16 pixels whichever kernel ran, so the 32 bits are split,
        // with the earlier pixels first.
        halfBits[groups++] = static_cast<int>(bits & 0xFFFF);
        halfBits[groups++] = static_cast<int>(bits >> 16);
    }
    return x;
}

__attribute__((target("avx2"))) int BgraTonesAvx2(const std::uint8_t* bgra, int count, std::uint8_t* tones,
                                                  int* halfBits)
{
    __m256i masks[3][4];
    for (int channel = 0; channel < 3; ++channel) {
        for (int load = 0; load < 4; ++load) {
            alignas(16) signed char mask[16];
            for (int i = 0; i < 16; ++i) {
                mask[i] = -1;
            }
            for (int p = 0; p < 4; ++p) {
                mask[4 * load + p] = static_cast<signed char>(4 * p + channel);
            }
            // The same masks as in BgraTonesSsse3, doubled because the two lanes hold pixels that
            // lie 64 bytes, or 16 pixels, apart.
            masks[channel][load] = BothLanes(_mm_load_si128(reinterpret_cast<const __m128i*>(mask)));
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

// Widens eight tones at a time to 32 bits and adds them to eight sums. `done` receives the number
// of columns handled, a multiple of 8, so that the caller goes on from there and counts no column
// twice.
__attribute__((target("avx2"))) void AddToColumnSumsAvx2(const std::uint8_t* tones, int count, std::uint32_t* sums,
                                                         int& done)
{
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i t = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(tones + x)));
        auto* at = reinterpret_cast<__m256i*>(sums + x);
        _mm256_storeu_si256(at, _mm256_add_epi32(_mm256_loadu_si256(at), t));
    }
    done = x;
}

// The processor is asked once and the answer kept in a static, since RowTones checks it for each
// kernel call and AddToColumnSums for each row.
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool HasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

#endif  // TESSARUNE_X86_SIMD

// The tone of pixel x by FastTone itself. The template arguments give the pixel size and the
// channel offsets, which must describe the same layout as the kernels passed to RowTones beside
// them.
template <int Bytes, int RedAt, int GreenAt, int BlueAt>
int ScalarTone(const std::uint8_t* pixels, int x)
{
    const std::uint8_t* p = pixels + static_cast<std::ptrdiff_t>(x) * Bytes;
    return FastTone::Of(p[RedAt], p[GreenAt], p[BlueAt]);
}

// Pixels per call of a kernel: its half bits fit a small array on the stack.
constexpr int kKernelGroups = 1024;

using Kernel = int (*)(const std::uint8_t* pixels, int count, std::uint8_t* tones, int* halfBits);

// Rows go through the widest kernel the processor runs (AVX2, else SSSE3), the rest of a row
// and the settling of halves one pixel at a time.
template <int Bytes, int RedAt, int GreenAt, int BlueAt>
void RowTones(const std::uint8_t* pixels, int count, std::uint8_t* tones, [[maybe_unused]] Kernel avx2,
              [[maybe_unused]] Kernel ssse3)
{
    int x = 0;
#ifdef TESSARUNE_X86_SIMD
    int halfBits[kKernelGroups];
    while (count - x >= 16) {
        // 32 pixels at a time while there are as many, then 16; each call takes whole groups.
        const Kernel kernel = HasAvx2() && count - x >= 32 ? avx2 : HasSsse3() ? ssse3 : nullptr;
        // Without a kernel x stays where it is and the loop at the end does the remaining pixels.
        if (kernel == nullptr) {
            break;
        }
        // At most 1024 groups, or 16384 pixels, go into one call, because a kernel writes a word
        // per group and does not check the size of halfBits.
        const int span = count - x < 16 * kKernelGroups ? count - x : 16 * kKernelGroups;
        // A kernel is chosen only when at least one of its steps fits, so done is never 0 and the
        // loop ends. With both kernels and 50 pixels, AVX2 takes 32, SSSE3 takes 16 of the 18
        // left, and the last 2 are done singly.
        const int done = kernel(pixels + static_cast<std::ptrdiff_t>(x) * Bytes, span, tones + x, halfBits);
        for (int g = 0; g < done / 16; ++g) {
            // Clearing the lowest set bit each time visits only the flagged pixels. For bits
            // 100100 in binary, the pixels at 2 and 5 of the group are redone.
            for (int bits = halfBits[g]; bits != 0; bits &= bits - 1) {
                const int at = x + 16 * g + __builtin_ctz(static_cast<unsigned>(bits));
                tones[at] = static_cast<std::uint8_t>(ScalarTone<Bytes, RedAt, GreenAt, BlueAt>(pixels, at));
            }
        }
        x += done;
    }
#endif
    for (; x < count; ++x) {
        tones[x] = static_cast<std::uint8_t>(ScalarTone<Bytes, RedAt, GreenAt, BlueAt>(pixels, x));
    }
}

}  // namespace

// The offsets 0, 1, 2 and the kernels' Bgr = false state the same byte order twice. Change them
// together, or flagged and leftover pixels would be weighted differently from the rest.
void RgbRowTones(const std::uint8_t* rgb, int count, std::uint8_t* tones)
{
#ifdef TESSARUNE_X86_SIMD
    RowTones<3, 0, 1, 2>(rgb, count, tones, ThreeByteTonesAvx2<false>, ThreeByteTonesSsse3<false>);
#else
    RowTones<3, 0, 1, 2>(rgb, count, tones, nullptr, nullptr);
#endif
}

// Red is at offset 2 here, and Bgr = true makes the kernels swap the outer bytes to agree.
void BgrRowTones(const std::uint8_t* bgr, int count, std::uint8_t* tones)
{
#ifdef TESSARUNE_X86_SIMD
    RowTones<3, 2, 1, 0>(bgr, count, tones, ThreeByteTonesAvx2<true>, ThreeByteTonesSsse3<true>);
#else
    RowTones<3, 2, 1, 0>(bgr, count, tones, nullptr, nullptr);
#endif
}

void BgraRowTones(const std::uint8_t* bgra, int count, std::uint8_t* tones)
{
#ifdef TESSARUNE_X86_SIMD
    RowTones<4, 2, 1, 0>(bgra, count, tones, BgraTonesAvx2, BgraTonesSsse3);
#else
    RowTones<4, 2, 1, 0>(bgra, count, tones, nullptr, nullptr);
#endif
}

// Adds to what the sums already hold, so they must be set before the first row. A column can take
// 16843009 rows of tone 255 before it passes the largest 32-bit value.
void AddToColumnSums(const std::uint8_t* tones, int count, std::uint32_t* sums)
{
    int x = 0;
#ifdef TESSARUNE_X86_SIMD
    if (HasAvx2()) {
        AddToColumnSumsAvx2(tones, count, sums, x);
    }
    const __m128i zero = _mm_setzero_si128();
    // After the AVX2 pass fewer than 8 columns are left, so this loop only has work without AVX2.
    // Of 20 columns it takes 16 and leaves 4 to the loop below.
    for (; x + 16 <= count; x += 16) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tones + x));
        const __m128i low = _mm_unpacklo_epi8(t, zero);
        const __m128i high = _mm_unpackhi_epi8(t, zero);
        // Two rounds of unpacking with zero widen the bytes to 32 bits, and this order keeps the
        // four parts in column order.
        const __m128i parts[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                                  _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
        for (int k = 0; k < 4; ++k) {
            auto* at = reinterpret_cast<__m128i*>(sums + x + 4 * k);
            _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), parts[k]));
        }
    }
#endif
    for (; x < count; ++x) {
        sums[x] += tones[x];
    }
}
