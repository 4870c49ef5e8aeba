#pragma once

// The fuzz targets. Each one takes any bytes, runs them through one reader as the program
// does, and checks what the reader promises. The program's own errors (EPlatformError with a
// message in its own words) are an expected outcome; a crash, a hang, an unbounded
// allocation, any other exception or a broken rule (FuzzInvariantBroken) is a finding.
//
// The same bodies run under libFuzzer (one executable per target, built with the
// TESSARUNE_FUZZ option) and in the plain test suite, which replays the saved findings of
// fuzz/regressions/<target>/ through them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

class FuzzInvariantBroken : public std::logic_error {
public:
    explicit FuzzInvariantBroken(const std::string& what) : std::logic_error(what) {}
};

// Throws FuzzInvariantBroken with `what` when `holds` is false.
inline void FuzzCheck(bool holds, const std::string& what)
{
    if (!holds) {
        throw FuzzInvariantBroken(what);
    }
}

void FuzzSetFile(const std::uint8_t* data, std::size_t size);
void FuzzSettings(const std::uint8_t* data, std::size_t size);
void FuzzDocument(const std::uint8_t* data, std::size_t size);
void FuzzBmp(const std::uint8_t* data, std::size_t size);
void FuzzJpeg(const std::uint8_t* data, std::size_t size);
void FuzzConversion(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
    const char* name;  // the executable's name and the folder of its regression inputs
    void (*run)(const std::uint8_t* data, std::size_t size);
};

inline constexpr FuzzTarget kFuzzTargets[] = {
    {"SetFileFuzz", FuzzSetFile},
    {"SettingsFuzz", FuzzSettings},
    {"DocumentFuzz", FuzzDocument},
    {"BmpFuzz", FuzzBmp},
    {"JpegFuzz", FuzzJpeg},
    {"ConversionFuzz", FuzzConversion},
};

// libFuzzer's entry point, only in the fuzz executables. A broken rule is reported with its
// text and then aborts, which libFuzzer records as a crash with the input that caused it.
#ifdef TESSARUNE_FUZZ_ENTRY_POINTS
#define TESSARUNE_FUZZ_ENTRY(body)                                                             \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)          \
    {                                                                                          \
        try {                                                                                  \
            body(data, size);                                                                  \
        } catch (const FuzzInvariantBroken& broken) {                                          \
            std::fprintf(stderr, "rule broken: %s\n", broken.what());                          \
            std::abort();                                                                      \
        }                                                                                      \
        return 0;                                                                              \
    }
#else
#define TESSARUNE_FUZZ_ENTRY(body)
#endif
