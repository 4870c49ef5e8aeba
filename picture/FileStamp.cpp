/*
 * Turns one stat call and the current clock into a FileStamp for later comparison through Matches.
 */
#include "picture/FileStamp.h"

#include <sys/stat.h>
#include <time.h>

FileStamp StampOf(const std::string& name)
{
    FileStamp stamp;
    struct stat st {};
    if (name.empty() || ::stat(name.c_str(), &st) != 0) {
        // With known still false it matches nothing, not even itself.
        return stamp;
    }
    stamp.known = true;
    stamp.stream = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode);
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    stamp.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    // A file modified at 10.9 s and stamped at 12.1 s differs by 2 whole seconds but really 1.2,
    // so it counts as recent.
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Whole seconds apart by at least kSettleSeconds + 1: at least kSettleSeconds apart.
    stamp.recent = static_cast<std::int64_t>(now.tv_sec) - stamp.modifiedSeconds < FileStamp::kSettleSeconds + 1;
    return stamp;
}
