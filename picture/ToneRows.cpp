// The dispatcher of ToneRows.h: each row goes through the widest kernel the processor runs
// (ToneRowKernels.h: AVX2, else SSSE3) or the one TESSARUNE_SIMD chooses, and the scalar
// reference here does the rest of the row and settles the halves one pixel at a time.
#include "picture/ToneRows.h"

#include "picture/FastTone.h"
#include "picture/ToneRowKernels.h"

#include <cstddef>
#include <cstdlib>

// A name that is unknown or that the processor lacks still yields the widest set, with the refusal
// beside it, so callers must look at both fields. With SSSE3 only, "avx2" gives Ssse3 and a
// message offering "none, ssse3". The comparison is exact, so "AVX2" is refused too.
ToneKernelChoice ChooseToneKernels(const char* value, bool hasSsse3, bool hasAvx2)
{
    const ToneKernels widest = hasAvx2 ? ToneKernels::Avx2 : hasSsse3 ? ToneKernels::Ssse3 : ToneKernels::None;
    std::string runs = "none";
    runs += hasSsse3 ? ", ssse3" : "";
    runs += hasAvx2 ? ", avx2" : "";
    if (value == nullptr || *value == '\0') {
        return {widest, {}};
    }
    const std::string name = value;
    if (name == "none") {
        return {ToneKernels::None, {}};
    }
    if (name == "ssse3" || name == "avx2") {
        if (name == "ssse3" ? hasSsse3 : hasAvx2) {
            return {name == "ssse3" ? ToneKernels::Ssse3 : ToneKernels::Avx2, {}};
        }
        return {widest, "TESSARUNE_SIMD=" + name + " の命令はこのプロセッサにありません。TESSARUNE_SIMD を " + runs +
                            " のどれかにするか、消してください"};
    }
    return {widest, "TESSARUNE_SIMD=" + name + " は分かりません。TESSARUNE_SIMD を " + runs +
                        " のどれかにするか、消してください"};
}

const ToneKernelChoice& ToneKernelsInUse()
{
#ifdef TESSARUNE_X86_SIMD
    // The first call fixes the choice for the whole run; the language makes this initialisation
    // thread-safe, and later changes to the environment are not seen.
    static const ToneKernelChoice choice = ChooseToneKernels(
        std::getenv("TESSARUNE_SIMD"), __builtin_cpu_supports("ssse3") != 0, __builtin_cpu_supports("avx2") != 0);
#else
    static const ToneKernelChoice choice = ChooseToneKernels(std::getenv("TESSARUNE_SIMD"), false, false);
#endif
    return choice;
}

namespace {

#ifdef TESSARUNE_X86_SIMD
bool UseAvx2()
{
    return ToneKernelsInUse().kernels == ToneKernels::Avx2;
}

// True for Avx2 as well, so the 16-pixel kernel can take what the 32-pixel one leaves.
bool UseSsse3()
{
    return ToneKernelsInUse().kernels != ToneKernels::None;
}
#endif

// The scalar reference: the tone of pixel x, FastTone of its colour.
template <int Bytes, int RedAt, int GreenAt, int BlueAt>
int ScalarTone(const std::uint8_t* pixels, int x)
{
    const std::uint8_t* p = pixels + static_cast<std::ptrdiff_t>(x) * Bytes;
    return FastTone::Of(p[RedAt], p[GreenAt], p[BlueAt]);
}

// Works down from the widest kernel to single pixels. With both kernels in use, a row of 55 takes
// 32 by AVX2, 16 by SSSE3 and the last 7 by the scalar loop. RedAt, GreenAt and BlueAt are byte
// offsets within a pixel and must match the layout the two kernels expect.
template <int Bytes, int RedAt, int GreenAt, int BlueAt>
void RowTones(const std::uint8_t* pixels, int count, std::uint8_t* tones, [[maybe_unused]] ToneKernel avx2,
              [[maybe_unused]] ToneKernel ssse3)
{
    int x = 0;
#ifdef TESSARUNE_X86_SIMD
    int halfBits[kKernelGroups];
    while (count - x >= 16) {
        // 32 pixels at a time while there are as many, then 16; each call takes whole groups.
        const ToneKernel kernel = UseAvx2() && count - x >= 32 ? avx2 : UseSsse3() ? ssse3 : nullptr;
        if (kernel == nullptr) {
            break;
        }
        // A kernel writes one halfBits entry per 16 pixels, so the cap of 16384 pixels keeps it
        // inside the array. Longer rows take several calls; 16384 is a multiple of 32, so a capped
        // call leaves no remainder of its own.
        const int span = count - x < 16 * kKernelGroups ? count - x : 16 * kKernelGroups;
        const int done = kernel(pixels + static_cast<std::ptrdiff_t>(x) * Bytes, span, tones + x, halfBits);
        for (int g = 0; g < done / 16; ++g) {
            // Visits the set bits from the lowest up, clearing each in turn: halfBits[1] = 0b1010
            // redoes pixels x + 17 and x + 19.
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

#ifdef TESSARUNE_X86_SIMD
#define TESSARUNE_KERNELS(avx2, ssse3) avx2, ssse3
#else
// The kernels are not declared on other processors, so the macro drops their names before they
// reach the compiler.
#define TESSARUNE_KERNELS(avx2, ssse3) nullptr, nullptr
#endif

void RgbRowTones(const std::uint8_t* rgb, int count, std::uint8_t* tones)
{
    RowTones<3, 0, 1, 2>(rgb, count, tones, TESSARUNE_KERNELS(RgbTonesAvx2, RgbTonesSsse3));
}

void BgrRowTones(const std::uint8_t* bgr, int count, std::uint8_t* tones)
{
    RowTones<3, 2, 1, 0>(bgr, count, tones, TESSARUNE_KERNELS(BgrTonesAvx2, BgrTonesSsse3));
}

void BgraRowTones(const std::uint8_t* bgra, int count, std::uint8_t* tones)
{
    RowTones<4, 2, 1, 0>(bgra, count, tones, TESSARUNE_KERNELS(BgraTonesAvx2, BgraTonesSsse3));
}

// Adds to what sums already holds, so the caller clears it before the first row. A column takes
// 16843009 rows of tone 255 before 32 bits wrap.
void AddToColumnSums(const std::uint8_t* tones, int count, std::uint32_t* sums)
{
    int x = 0;
#ifdef TESSARUNE_X86_SIMD
    if (UseAvx2()) {
        x = AddToColumnSumsAvx2(tones, count, sums);
    }
    // After the AVX2 kernel fewer than 8 columns remain, so this returns 0 and the scalar loop
    // finishes.
    if (UseSsse3()) {
        x += AddToColumnSumsSsse3(tones + x, count - x, sums + x);
    }
#endif
    for (; x < count; ++x) {
        sums[x] += tones[x];
    }
}
