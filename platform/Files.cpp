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
#include <mutex>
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
// the link stays a link. A dangling link names the file it would create.
std::string ResolveTarget(const std::string& name)
{
    std::string target = name;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return target;
        }
        std::string link(PATH_MAX, '\0');
        ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
        if (n < 0) {
            return target;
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
    return target;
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
    const auto fail = [&name]() { throw EPlatformError(PlatformMessages::CannotCreate(name)); };
    if (name.empty()) {
        fail();
    }
    // Wildcards and the other characters a file name may not hold on the platform the files
    // travel to and from: a name built from a file mask is refused rather than created.
    const auto lastSeparator = name.find_last_of('/');
    if (name.find_first_of("*?\"<>|", lastSeparator == std::string::npos ? 0 : lastSeparator + 1) != std::string::npos) {
        fail();
    }
    // A new file takes the name itself: a symbolic link there, even one naming nothing, is a
    // name taken.
    struct stat existing {};
    if (mode == SaveMode::NewOnly && ::lstat(name.c_str(), &existing) == 0) {
        return false;
    }
    const std::string target = mode == SaveMode::Replace ? ResolveTarget(name) : name;
    const bool exists = mode == SaveMode::Replace && ::stat(target.c_str(), &existing) == 0;
    if (exists && (!S_ISREG(existing.st_mode) || IsReadOnly(existing) || ::access(target.c_str(), W_OK) != 0)) {
        fail();
    }

    const auto slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temp = folder + "." + base + ".XXXXXX";
    // Held from the temporary file's making to its renaming, so an interrupt that waits for the
    // lock leaves no temporary file behind.
    std::shared_lock<std::shared_mutex> saving(SaveLock());
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        fail();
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
    const bool closed = ::close(fd) == 0;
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
    }
    if (!placed) {
        ::unlink(temp.c_str());
        if (taken) {
            return false;
        }
        fail();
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
