#pragma once

#include <cstdint>
#include <string>

// What tells whether a file is still the one read before: its device, inode, size and
// modification time (to the nanosecond the file system keeps). A file rewritten in place,
// replaced by another or touched gets another stamp; a picture decoded from a file whose
// stamp is unchanged can be used again instead of decoding the file a second time.
struct FileStamp {
    bool known = false;  // false when the file could not be looked at
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    // The file had been modified less than kSettleSeconds before the stamp was taken. The
    // file system keeps modification times in steps (of milliseconds, on some of seconds), so
    // a rewrite of the same size right after the stamp could leave the time as it was: such a
    // stamp is not trusted to show the file unchanged.
    bool recent = false;
    static constexpr std::int64_t kSettleSeconds = 2;

    // The name is a stream (a named FIFO, a character device: picture/PictureStream.h). Its
    // bytes are gone once read, and reading it again would wait for a new writer, so the
    // picture read from it stands for it as long as the name leads to the same stream.
    bool stream = false;

    // True when `now`, a stamp taken later of the same name, shows the file unchanged since
    // this one: both known, this one not recent, and alike; for a stream, both of the same
    // stream.
    bool Matches(const FileStamp& now) const
    {
        if (stream || now.stream) {
            return known && now.known && stream && now.stream && device == now.device && inode == now.inode;
        }
        return known && !recent && now.known && device == now.device && inode == now.inode && size == now.size &&
               modifiedSeconds == now.modifiedSeconds && modifiedNanoseconds == now.modifiedNanoseconds;
    }
};

// The stamp of the file `name` now (following symbolic links, as opening it does).
FileStamp StampOf(const std::string& name);
