#include "picture/LargeMemory.h"

#include <cstdint>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a picture takes few enough pages that the ordinary allocation is as good.
constexpr std::size_t kSmallPicture = std::size_t{4} << 20;

struct Mapping {
    void* base;
    std::size_t length;
};

void Unmap(void* info)
{
    auto* mapping = static_cast<Mapping*>(info);
    ::munmap(mapping->base, mapping->length);
    delete mapping;
}

}  // namespace

QImage AllocateLargeImage(int width, int height, QImage::Format format)
{
    if (width <= 0 || height <= 0) {
        return QImage();
    }
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // QImage's own row length: whole 32-bit words.
    const auto bytesPerLine = static_cast<std::size_t>((static_cast<std::int64_t>(width) * depth + 31) / 32 * 4);
    const std::size_t bytes = bytesPerLine * static_cast<std::size_t>(height);
    if (bytes < kSmallPicture) {
        QImage image(width, height, format);
        if (!image.isNull()) {
            image.fill(0);
        }
        return image;
    }
    // One huge page more than needed, so the pixels can start on a huge-page boundary.
    const std::size_t length = bytes + kHugePage;
    void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) {
        return QImage();
    }
    const auto aligned = (reinterpret_cast<std::uintptr_t>(base) + kHugePage - 1) & ~(kHugePage - 1);
    auto* pixels = reinterpret_cast<uchar*>(aligned);
    ::madvise(pixels, bytes, MADV_HUGEPAGE);  // advice only; without huge pages it still works
    auto* mapping = new Mapping {base, length};
    QImage image(pixels, width, height, static_cast<qsizetype>(bytesPerLine), format, Unmap, mapping);
    if (image.isNull()) {
        Unmap(mapping);
    }
    return image;
}

void AdviseHugePages(void* data, std::size_t bytes)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}
