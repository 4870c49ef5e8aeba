/*
 * Keeps the pixel limit of the process and derives two others from it: the allocation limit of
 * Qt's image readers and the byte limit of streams. The pixel limit is atomic and read without a
 * lock, while handing a value to Qt happens under a mutex, from SetPixelLimit or once from
 * PrepareImageReaders.
 */
#include "picture/PixelLimit.h"

#include "picture/SourcePicture.h"
#include "platform/PlatformError.h"

#include <QImageReader>

#include <atomic>
#include <mutex>

namespace {

std::atomic<std::int64_t> g_pixelLimit {SourcePicture::kMaxPixels};

// Qt's limit is one setting for the whole process, changed under this lock only.
std::mutex g_readerLimitLock;

}  // namespace

std::int64_t PixelLimit()
{
    return g_pixelLimit.load(std::memory_order_relaxed);
}

void SetPixelLimit(std::int64_t pixels)
{
    g_pixelLimit.store(pixels < 1 || pixels > SourcePicture::kMaxPixels ? SourcePicture::kMaxPixels : pixels,
                       std::memory_order_relaxed);
    std::lock_guard<std::mutex> lock(g_readerLimitLock);
    // Computed under the lock from the stored value, so after two competing calls Qt holds the
    // limit stored last.
    QImageReader::setAllocationLimit(ReaderAllocationLimitMiB());
}

int ReaderAllocationLimitMiB()
{
    const std::int64_t pixels = PixelLimit();
    if (pixels >= SourcePicture::kMaxPixels) {
        return 0;
    }
    constexpr std::int64_t kWidestPixelBytes = 16;
    constexpr std::int64_t kMiB = std::int64_t {1} << 20;
    // Rounding up turns 1,000,000 pixels (15.3 MiB) into 16, and keeps a tiny limit from becoming
    // 0, which Qt takes as no limit.
    return static_cast<int>((pixels * kWidestPixelBytes + kMiB - 1) / kMiB);
}

void PrepareImageReaders()
{
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        std::lock_guard<std::mutex> lock(g_readerLimitLock);
        QImageReader::setAllocationLimit(ReaderAllocationLimitMiB());
    });
}

std::string PictureTooLargeMessage(long long width, long long height, std::int64_t limit)
{
    return "画像の大きさ " + std::to_string(width) + " x " + std::to_string(height) + " は大きすぎます (上限 " +
           std::to_string(limit) + " 画素)";
}

void RefuseOverPixelLimit(std::int64_t width, std::int64_t height)
{
    const std::int64_t limit = PixelLimit();
    // Both sides are at most 2^32 here (header fields), so the product cannot overflow.
    if (width > 0 && height > 0 && width * height > limit) {
        throw EPlatformError(PictureTooLargeMessage(width, height, limit));
    }
}

std::uint64_t StreamByteLimit()
{
    // For 1,000,000 pixels: 8,000,000 + 16,777,216 = 24,777,216 bytes.
    return static_cast<std::uint64_t>(PixelLimit()) * 8 + (std::uint64_t {16} << 20);
}
