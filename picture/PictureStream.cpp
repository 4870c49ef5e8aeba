/*
 * Copies a picture that arrives as a stream into an anonymous file in memory, so that it can be
 * opened by name and read from its start more than once. Both constructors prepare the wording of
 * the errors and hand a descriptor to Copy, which creates the memory file and its path; CopyInto
 * then moves the bytes in pieces of up to 64 KiB until the input ends. A path is opened here and
 * closed after copying, while a descriptor passed in stays open for its owner. With a silence
 * limit a poll precedes each read; otherwise read simply blocks.
 */
#include "picture/PictureStream.h"

#include "picture/PixelLimit.h"
#include "platform/Files.h"
#include "platform/PlatformError.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

// Also the step in which silence is counted: a limit of 3 seconds is reached after 30 timed-out
// polls with no data between them.
constexpr int kWaitStepMs = 100;

// Closes a descriptor when the reading ends, however it ends.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

std::string SilentMessage(const std::string& name, int seconds)
{
    std::string text = FormatMessage(kStreamSilentMessage, name);
    const auto at = text.find("%d");
    return text.replace(at, 2, std::to_string(seconds));
}

}  // namespace

bool IsPictureStream(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

StreamCopy::StreamCopy(const std::string& path, const StreamWaiting& waiting)
{
    Descriptor from;
    // Without O_NONBLOCK, opening a FIFO that has no writer would block here, before any silence
    // could be counted.
    const int flags = O_RDONLY | O_CLOEXEC | (waiting.silentSeconds > 0 ? O_NONBLOCK : 0);
    do {
        from.fd = ::open(path.c_str(), flags);
    } while (from.fd < 0 && errno == EINTR);
    if (from.fd < 0) {
        throw EPlatformError(PlatformMessages::CannotOpen(path));
    }
    Copy(from.fd, {PlatformMessages::CannotOpen(path), "ファイル " + path + " ", path}, waiting);
}

StreamCopy::StreamCopy(int fd, const std::string& what)
{
    Copy(fd, {PlatformMessages::CannotOpen("-"), what, what}, {});
}

StreamCopy::~StreamCopy()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void StreamCopy::Copy(int from, const Names& names, const StreamWaiting& waiting)
{
    m_fd = ::memfd_create("picture-stream", MFD_CLOEXEC);
    if (m_fd < 0) {
        throw EPlatformError(names.cannotRead);
    }
    m_path = "/proc/self/fd/" + std::to_string(m_fd);
    // The destructor does not run when a constructor throws, so the memory file has to be closed
    // here.
    try {
        CopyInto(from, names, waiting);
    } catch (...) {
        ::close(m_fd);
        m_fd = -1;
        throw;
    }
}

void StreamCopy::CopyInto(int from, const Names& names, const StreamWaiting& waiting)
{
    const std::uint64_t limit = StreamByteLimit();
    const bool bounded = waiting.silentSeconds > 0;
    int silentMs = 0;
    std::vector<char> buffer(std::size_t {1} << 16);
    for (;;) {
        if (bounded) {
            if (waiting.whileWaiting) {
                waiting.whileWaiting();
            }
            pollfd watch {from, POLLIN, 0};
            const int ready = ::poll(&watch, 1, kWaitStepMs);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready < 0) {
                throw EPlatformError(names.cannotRead);
            }
            if (ready == 0) {
                // A FIFO that no writer has opened yet shows nothing: no data, no hang-up.
                silentMs += kWaitStepMs;
                if (silentMs >= waiting.silentSeconds * 1000) {
                    throw EPlatformError(SilentMessage(names.silent, waiting.silentSeconds));
                }
                continue;
            }
        }
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        // EAGAIN means nothing was there to read after all; the loop goes back to the poll.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (n < 0) {
            throw EPlatformError(names.cannotRead);
        }
        // A non-blocking FIFO without a writer also reads as 0 bytes, so a bounded wait reaches
        // this read only after poll has reported something.
        if (n == 0) {
            break;
        }
        silentMs = 0;
        if (m_size + static_cast<std::uint64_t>(n) > limit) {
            throw EPlatformError(names.tooLarge + "のデータは大きすぎます (上限 " + std::to_string(limit) + " バイト)");
        }
        // A pipe may deliver its start in small pieces: reads of 5 and then 20 bytes add 5 and 11
        // here.
        if (m_head.size() < 16) {
            m_head.append(buffer.data(), std::min<std::size_t>(16 - m_head.size(), static_cast<std::size_t>(n)));
        }
        if (!WriteAllTo(m_fd, buffer.data(), static_cast<std::size_t>(n))) {
            throw EPlatformError(names.cannotRead);
        }
        m_size += static_cast<std::uint64_t>(n);
    }
}
