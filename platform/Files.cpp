#include "platform/Files.h"

#include "platform/FileNames.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <cstring>
#include <mutex>
#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::int64_t g_saveFailureAfterBytes = -1;

// The file mode creation mask, read once while the program loads, before any thread starts.
// Reading it means setting it (to 0) and back; the mask belongs to the whole process, so done
// during a save it would let a folder or file that another thread makes meanwhile be
// writable by everyone. Nothing in the program changes the mask afterwards.
mode_t ReadCreationMask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}
const mode_t g_creationMask = ReadCreationMask();

// "*" matches any run of bytes, "?" any one byte; other bytes compare ignoring ASCII case.
bool WildcardMatch(const char* pattern, const char* patternEnd, const char* name, const char* nameEnd)
{
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (name < nameEnd) {
        if (pattern < patternEnd && *pattern == '*') {
            starPattern = ++pattern;
            starName = name;
        } else if (pattern < patternEnd && (*pattern == '?' || AsciiLower(*pattern) == AsciiLower(*name))) {
            ++pattern;
            ++name;
        } else if (starPattern != nullptr) {
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (pattern < patternEnd && *pattern == '*') {
        ++pattern;
    }
    return pattern == patternEnd;
}

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiLower(b[i]));
        if (ca != cb) {
            return ca < cb;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size();
    }
    return a < b;
}

bool IsReadOnly(const struct stat& st)
{
    // The superuser may write anything, but a file that nobody may write is read-only for
    // the program as the Windows attribute would be.
    if (geteuid() == 0) {
        return (st.st_mode & 0222) == 0;
    }
    return false;  // access(W_OK) decides below
}

bool WriteAll(int fd, const std::string& bytes)
{
    if (g_saveFailureAfterBytes >= 0 && static_cast<std::uint64_t>(g_saveFailureAfterBytes) < bytes.size()) {
        // The injected full disk: the bytes before the failure are written, then ENOSPC.
        if (!WriteAllTo(fd, bytes.data(), static_cast<size_t>(g_saveFailureAfterBytes))) {
            return false;
        }
        errno = ENOSPC;
        return false;
    }
    return WriteAllTo(fd, bytes.data(), bytes.size());
}

// The path the save really replaces: a symbolic link is followed to the file it names, so
// the link stays a link. A dangling link names the file it would create. A loop of links, or
// a chain longer than the system follows (40 links), has no file at its end: false with
// errno ELOOP, and nothing is written.
bool ResolveTarget(const std::string& name, std::string& target)
{
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0 && errno == ELOOP) {
        return false;
    }
    target = name;
    for (int depth = 0; depth <= 40; ++depth) {
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return true;
        }
        std::string link(PATH_MAX, '\0');
        ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) {
            return true;
        }
        link.resize(static_cast<size_t>(n));
        if (!link.empty() && link[0] != '/') {
            const auto slash = target.rfind('/');
            if (slash != std::string::npos) {
                link = target.substr(0, slash + 1) + link;
            }
        }
        target = link;
    }
    errno = ELOOP;
    return false;
}

// The temporary file of a save is ".PREFIX.tessarune-PID-XXXXXX.tmp" beside its target:
// PREFIX is the target's name cut to at most kTemporaryPrefixBytes bytes (at a character's
// start), so that the temporary name stays far below the 255 bytes a name may have and
// every name the file system takes can be saved; PID is the saving process.
constexpr std::size_t kTemporaryPrefixBytes = 64;
constexpr const char* kTemporaryMark = ".tessarune-";
constexpr const char* kTemporaryEnd = ".tmp";

std::string TemporaryPrefix(const std::string& base)
{
    std::size_t length = std::min(base.size(), kTemporaryPrefixBytes);
    // A UTF-8 character is not cut: back over continuation bytes (10xxxxxx), at most three.
    for (int k = 0; k < 3 && length < base.size() && length > 0 &&
                    (static_cast<unsigned char>(base[length]) & 0xC0) == 0x80;
         ++k) {
        --length;
    }
    return "." + base.substr(0, length) + kTemporaryMark;
}

// The process id in a temporary name after its prefix ("PID-XXXXXX.tmp"), or 0 when the rest
// is not of that form.
pid_t TemporaryOwner(const std::string& rest)
{
    const std::size_t dash = rest.find('-');
    const std::size_t endLength = std::strlen(kTemporaryEnd);
    if (dash == std::string::npos || dash == 0 || dash > 10 || rest.size() != dash + 1 + 6 + endLength ||
        rest.compare(rest.size() - endLength, endLength, kTemporaryEnd) != 0) {
        return 0;
    }
    long long pid = 0;
    for (std::size_t i = 0; i < dash; ++i) {
        if (rest[i] < '0' || rest[i] > '9') {
            return 0;
        }
        pid = pid * 10 + (rest[i] - '0');
    }
    return pid > 0 && pid <= INT32_MAX ? static_cast<pid_t>(pid) : 0;
}

// Removes the temporary files of saves of this target whose process has ended: those a
// kill -9 or a power cut left. A file goes only when its process id names no running
// process and its lock (held by every save while it writes) is free, so a save under way, of
// this process or another, is never touched. Failures are no concern of the save: what
// cannot be removed stays.
void RemoveLeftoverTemporaries(const std::string& folder, const std::string& prefix)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName.size() <= prefix.size() || entryName.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const pid_t owner = TemporaryOwner(entryName.substr(prefix.size()));
        if (owner == 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) {
            continue;
        }
        const int fd = ::openat(dirFd, entryName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(dirFd, entryName.c_str(), 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace

bool WriteAllTo(int fd, const char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SetSaveFailureAfterBytes(std::int64_t bytes)
{
    g_saveFailureAfterBytes = bytes;
}

bool NameExists(const std::string& name)
{
    struct stat st {};
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool MatchesMask(const std::string& name, const std::string& mask)
{
    size_t start = 0;
    while (start <= mask.size()) {
        size_t end = mask.find(';', start);
        if (end == std::string::npos) {
            end = mask.size();
        }
        if (end > start &&
            WildcardMatch(mask.data() + start, mask.data() + end, name.data(), name.data() + name.size())) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

std::vector<std::string> ListFilesByMask(const std::string& folder, const std::string& mask)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.' || !MatchesMask(name, mask)) {
            continue;
        }
        const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), LessIgnoringCase);
    return names;
}

std::string ReadWholeFile(const std::string& name, std::uint64_t maxBytes, const std::string& tooLargeMessage)
{
    // Non-blocking, so a FIFO or a device under that name cannot hang the program; only
    // ordinary files are read.
    const int fd = name.empty() ? -1 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        throw EPlatformError(PlatformMessages::CannotOpen(name));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw EPlatformError(PlatformMessages::CannotOpen(name));
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        throw EPlatformError(tooLargeMessage);
    }
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            throw EPlatformError(PlatformMessages::CannotOpen(name));
        }
        if (n == 0) {
            break;
        }
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            throw EPlatformError(tooLargeMessage);
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

std::FILE* OpenOrdinaryFile(const std::string& name)
{
    // Opened without blocking, so a pipe with no writer cannot stop the program here.
    const int fd = name.empty() ? -1 : ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw EPlatformError(PlatformMessages::CannotOpen(name));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        throw EPlatformError(PlatformMessages::CannotOpen(name));
    }
    return file;
}

namespace {

enum class SaveMode { Replace, NewOnly };

// The safe save of SaveWholeFile and SaveNewFile. False when mode is NewOnly and the name is
// taken (before the save or while it was written).
bool SaveThroughTemporary(const std::string& name, const std::string& bytes, SaveMode mode)
{
    // Every refusal names the file and, after it, why.
    const auto fail = [&name](const std::string& reason) {
        throw EPlatformError(PlatformMessages::CannotCreate(name, reason));
    };
    const auto failWithErrno = [&name, &fail](int error) { fail(SystemReason(error, name)); };
    if (name.empty()) {
        fail({});
    }
    // Wildcards and the other characters a file name may not hold on the platform the files
    // travel to and from: a name built from a file mask is refused rather than created.
    const auto lastSeparator = name.find_last_of('/');
    if (name.find_first_of("*?\"<>|", lastSeparator == std::string::npos ? 0 : lastSeparator + 1) != std::string::npos) {
        fail("名前に使えない文字 (* ? \" < > |) があります");
    }
    // A new file takes the name itself: a symbolic link there, even one naming nothing, is a
    // name taken.
    struct stat existing {};
    if (mode == SaveMode::NewOnly && ::lstat(name.c_str(), &existing) == 0) {
        return false;
    }
    std::string target = name;
    if (mode == SaveMode::Replace && !ResolveTarget(name, target)) {
        failWithErrno(errno);
    }
    const bool exists = mode == SaveMode::Replace && ::stat(target.c_str(), &existing) == 0;
    if (exists) {
        if (S_ISDIR(existing.st_mode)) {
            failWithErrno(EISDIR);
        }
        if (!S_ISREG(existing.st_mode)) {
            fail("通常のファイルではありません");
        }
        // A file nobody may write is read-only, for the superuser as for its owner.
        if (IsReadOnly(existing) || (::access(target.c_str(), W_OK) != 0 && (existing.st_mode & 0222) == 0)) {
            fail("ファイルは読み取り専用です");
        }
        if (::access(target.c_str(), W_OK) != 0) {
            failWithErrno(errno);
        }
    }

    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string prefix = TemporaryPrefix(base);
    RemoveLeftoverTemporaries(folder, prefix);
    std::string temp = folder + prefix + std::to_string(::getpid()) + "-XXXXXX" + kTemporaryEnd;
    // Held from the temporary file's making to its renaming, so an interrupt that waits for the
    // lock leaves no temporary file behind.
    std::shared_lock<std::shared_mutex> saving(SaveLock());
    const int fd = ::mkostemps(temp.data(), static_cast<int>(std::strlen(kTemporaryEnd)), O_CLOEXEC);
    if (fd < 0) {
        failWithErrno(errno);
    }
    // The lock tells another save's clearing that this file is being written; it is held
    // through a second descriptor until the file has its name.
    const int lockFd = ::dup(fd);
    if (lockFd >= 0) {
        ::flock(lockFd, LOCK_EX | LOCK_NB);
    }
    mode_t permissions = 0;
    if (exists) {
        permissions = existing.st_mode & 07777;
    } else {
        permissions = 0666 & ~g_creationMask;
    }
    if (exists && ::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
        // Keeping the owner only works for the superuser or the owner itself; the file then
        // belongs to whoever saved it, as any editor's save would leave it.
    }
    const bool written = ::fchmod(fd, permissions) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int error = written ? 0 : errno;
    const bool closed = ::close(fd) == 0;
    if (written && !closed) {
        error = errno;
    }
    bool placed = false;
    bool taken = false;
    if (written && closed) {
        if (mode == SaveMode::Replace) {
            placed = ::rename(temp.c_str(), target.c_str()) == 0;
        } else if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            placed = true;
        } else if (errno == EEXIST) {
            taken = true;
        } else if (errno == EINVAL || errno == ENOSYS) {
            // A file system that cannot rename without replacing: a hard link is made only
            // where no name is, and the temporary name then goes.
            if (::link(temp.c_str(), target.c_str()) == 0) {
                ::unlink(temp.c_str());
                placed = true;
            } else {
                taken = errno == EEXIST;
            }
        }
        if (!placed) {
            error = errno;
        }
    }
    if (!placed) {
        ::unlink(temp.c_str());
    }
    if (lockFd >= 0) {
        ::close(lockFd);
    }
    if (!placed) {
        if (taken) {
            return false;
        }
        failWithErrno(error);
    }
    return true;
}

}  // namespace

std::shared_mutex& SaveLock()
{
    static std::shared_mutex lock;
    return lock;
}

void SaveWholeFile(const std::string& name, const std::string& bytes)
{
    SaveThroughTemporary(name, bytes, SaveMode::Replace);
}

bool SaveNewFile(const std::string& name, const std::string& bytes)
{
    return SaveThroughTemporary(name, bytes, SaveMode::NewOnly);
}
