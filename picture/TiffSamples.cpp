#include "picture/TiffSamples.h"

#include <cstdint>
#include <unistd.h>

namespace {

// The TIFF tags read here and the values of SampleFormat.
constexpr std::uint16_t kBitsPerSample = 258;
constexpr std::uint16_t kSampleFormat = 339;
constexpr std::uint16_t kFormatUnsigned = 1;
constexpr std::uint16_t kFormatSigned = 2;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatComplexInt = 5;
constexpr std::uint16_t kFormatComplexFloat = 6;

class TiffBytes {
public:
    TiffBytes(int fd, bool bigEndian) : m_fd(fd), m_bigEndian(bigEndian) {}

    bool Read(std::uint64_t at, unsigned char* out, std::size_t n) const
    {
        return ::pread(m_fd, out, n, static_cast<off_t>(at)) == static_cast<ssize_t>(n);
    }
    std::uint32_t Number(const unsigned char* bytes, int size) const
    {
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            const int at = m_bigEndian ? i : size - 1 - i;
            value = (value << 8) | bytes[at];
        }
        return value;
    }

private:
    int m_fd;
    bool m_bigEndian;
};

}  // namespace

std::string UnreadableTiffSampleKind(std::FILE* file)
{
    const int fd = ::fileno(file);
    unsigned char head[8];
    if (fd < 0 || ::pread(fd, head, sizeof head, 0) != static_cast<ssize_t>(sizeof head)) {
        return {};
    }
    bool bigEndian = false;
    if (head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) {
        bigEndian = false;
    } else if (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42) {
        bigEndian = true;
    } else {
        return {};  // not a classic TIFF (BigTIFF is left to the readers)
    }
    const TiffBytes tiff(fd, bigEndian);
    const std::uint32_t directory = tiff.Number(head + 4, 4);
    unsigned char countBytes[2];
    if (!tiff.Read(directory, countBytes, 2)) {
        return {};
    }
    const std::uint32_t count = tiff.Number(countBytes, 2);
    std::uint32_t bits = 1;         // the TIFF defaults
    std::uint32_t format = kFormatUnsigned;
    for (std::uint32_t i = 0; i < count; ++i) {
        unsigned char entry[12];
        if (!tiff.Read(directory + 2 + 12ULL * i, entry, sizeof entry)) {
            return {};
        }
        const std::uint32_t tag = tiff.Number(entry, 2);
        const std::uint32_t type = tiff.Number(entry + 2, 2);
        // The first value of a SHORT field lies at the start of the value's 4 bytes when it
        // fits there; for several samples (RGB) it lies elsewhere, and every sample of the
        // image has the same size and format in the files the readers write, so the first
        // value says it.
        std::uint32_t value = 0;
        const std::uint32_t values = tiff.Number(entry + 4, 4);
        if (type == 3) {
            unsigned char first[2] = {entry[8], entry[9]};
            if (values > 2 && !tiff.Read(tiff.Number(entry + 8, 4), first, 2)) {
                return {};
            }
            value = tiff.Number(first, 2);
        } else if (type == 4 && values == 1) {
            value = tiff.Number(entry + 8, 4);
        } else {
            continue;
        }
        if (tag == kBitsPerSample) {
            bits = value;
        } else if (tag == kSampleFormat) {
            format = value;
        }
    }
    if (format == kFormatComplexInt || format == kFormatComplexFloat) {
        return "標本が複素数";
    }
    if (format == kFormatFloat && bits != 16 && bits != 32) {
        return "標本が " + std::to_string(bits) + " ビット浮動小数点数";
    }
    if ((format == kFormatUnsigned || format == kFormatSigned) && bits > 16) {
        return "標本が " + std::to_string(bits) + " ビット整数";
    }
    return {};
}
