#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Pictures that come as a stream rather than as a file: standard input, a named FIFO,
// /dev/stdin, a process substitution such as <(cat photo.jpg), a character device. The
// readers need an ordinary file, which they look into more than once (its first bytes, then
// its data), so a stream is read whole into an anonymous file in memory first, and the
// readers open that. The bytes are bounded by StreamByteLimit() (picture/PixelLimit.h), so an
// endless stream (/dev/zero) is refused rather than filling the memory.

// True when `path` names a FIFO or a character device (following symbolic links, as opening
// does). Ordinary files, folders, block devices, sockets and missing names are not streams:
// the readers open them or refuse them with their own messages.
bool IsPictureStream(const std::string& path);

// How long a reader waits for a stream's bytes.
struct StreamWaiting {
    // 0: wait for a writer and for each byte as long as it takes, as cat does (on the
    // command line, where Ctrl-C ends the wait). Otherwise a FIFO is opened without waiting
    // for a writer, and the reading stops with kStreamSilentMessage when no byte has come for
    // this many seconds (the window, which must never hang on a FIFO nobody writes to).
    int silentSeconds = 0;
    // With silentSeconds > 0, called about every 100 ms while the bytes come or are awaited;
    // whatever it raises (the window's キャンセル) stops the reading and is raised again.
    std::function<void()> whileWaiting;
};

// A stream's bytes, read whole into an anonymous file that lives as long as the object.
class StreamCopy {
public:
    // Reads the stream at `path`. Failures raise the platform error:
    //   the stream cannot be opened or read       "ファイル %s は開けません"
    //   more than StreamByteLimit() bytes          "ファイル %s のデータは大きすぎます (上限 N バイト)"
    //   no byte for waiting.silentSeconds          "ファイル %s から %d 秒間データが届きません。..."
    StreamCopy(const std::string& path, const StreamWaiting& waiting);
    // Reads an open descriptor (standard input) to its end with plain reads. `what` names it
    // in messages: "標準入力" gives "標準入力のデータは大きすぎます (上限 N バイト)".
    StreamCopy(int fd, const std::string& what);
    StreamCopy(const StreamCopy&) = delete;
    StreamCopy& operator=(const StreamCopy&) = delete;
    ~StreamCopy();

    // A name that opens the bytes read as an ordinary file ("/proc/self/fd/N").
    const std::string& Path() const { return m_path; }
    // The first bytes (up to 16), for telling the picture's kind.
    const std::string& Head() const { return m_head; }
    std::uint64_t Size() const { return m_size; }

    // Keeps the anonymous file open until the process ends (Path stays valid); the object no
    // longer closes it.
    void KeepUntilExit() { m_fd = -1; }

private:
    struct Names {
        std::string cannotRead;  // the whole message
        std::string tooLarge;    // what comes before "のデータは大きすぎます"
        std::string silent;      // the %s of kStreamSilentMessage
    };
    void Copy(int from, const Names& names, const StreamWaiting& waiting);
    void CopyInto(int from, const Names& names, const StreamWaiting& waiting);

    int m_fd = -1;
    std::string m_path;
    std::string m_head;
    std::uint64_t m_size = 0;
};

// %s: the stream's name; %d: seconds.
inline constexpr const char* kStreamSilentMessage =
    "ファイル %s から %d 秒間データが届きません。書き込む側を動かしてから選び直してください";
