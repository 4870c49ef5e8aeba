/*
 * Delivers a command's bytes to standard output, a file or a device, and keeps an interrupt from
 * leaving a temporary folder behind. CheckOutputWritable lets a command fail before long work, but
 * WriteOutput still reports its own errors. InputFiles remembers what is read, so that an output
 * naming the same file can be noticed. GuardInterrupts starts a watcher thread that shares the
 * exit folder, under a mutex, with the handler run at normal exit.
 */
#include "cli/Output.h"

#include "platform/Files.h"
#include "platform/PlatformError.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <filesystem>
#include <pthread.h>
#include <shared_mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

sigset_t InterruptSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

std::mutex g_exitFolderMutex;
std::string g_exitFolder;

// Runs from the exit handler and from the signal watcher; clearing the name makes a second call do
// nothing. The error_code form keeps a failed removal from throwing during exit.
void RemoveExitFolder()
{
    const std::lock_guard<std::mutex> lock(g_exitFolderMutex);
    if (!g_exitFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(g_exitFolder, ignored);
        g_exitFolder.clear();
    }
}

[[noreturn]] void WriteFailed(const std::string& out)
{
    // Copied first, before the calls below can change errno. Callers therefore have to arrive with
    // the errno of the failed write.
    const int error = errno;
    if (error == EPIPE) {
        throw BrokenPipe();
    }
    throw EPlatformError((IsStandardOutput(out) ? std::string(kCannotWriteStdoutMessage)
                                                : FormatMessage(kCannotWriteMessage, out)) +
                         "。" + SystemReason(error, out));
}

}  // namespace

// Only one folder is remembered: a later call replaces the name, while the exit handler is
// registered just once.
void RemoveFolderAtExit(const std::string& folder)
{
    static std::once_flag registered;
    std::call_once(registered, []() { std::atexit(RemoveExitFolder); });
    const std::lock_guard<std::mutex> lock(g_exitFolderMutex);
    g_exitFolder = folder;
}

bool IsStandardOutput(const std::string& out)
{
    return out.empty() || out == "-";
}

void WriteOutput(const std::string& out, const std::string& bytes, ExistingOutput existing)
{
    if (IsStandardOutput(out)) {
        // The bytes go straight to the descriptor, so text still held in stdio's buffer has to
        // leave first to keep the order.
        std::fflush(stdout);
        if (!WriteAllTo(STDOUT_FILENO, bytes)) {
            WriteFailed(out);
        }
        return;
    }
    if (existing == ExistingOutput::Keep) {
        if (!SaveNewFile(out, bytes)) {
            throw EPlatformError(FormatMessage(kOutputExistsMessage, out));
        }
        return;
    }
    struct stat st {};
    // A failing stat, as for a name that does not exist yet, also takes this way, and
    // SaveWholeFile creates the file or reports why not.
    if (::stat(out.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        SaveWholeFile(out, bytes);
        return;
    }
    // A device, a FIFO or a terminal: no file to replace, so no file beside it either.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        throw EPlatformError(PlatformMessages::CannotCreate(out, SystemReason(errno, out)));
    }
    const bool written = WriteAllTo(fd, bytes);
    // close may change errno, which WriteFailed reads for its reason.
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
        errno = savedErrno;
        WriteFailed(out);
    }
}

void CheckOutputWritable(const std::string& out)
{
    if (IsStandardOutput(out)) {
        return;
    }
    struct stat st {};
    if (::lstat(out.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        return;  // where a link leads is for the save itself to find
    }
    // The reason is the one the save would give: a folder, a missing folder, no permission.
    int error = 0;
    if (::stat(out.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = EISDIR;
        } else if (::access(out.c_str(), W_OK) != 0) {
            error = errno;
        }
    } else {
        const std::filesystem::path folder = std::filesystem::path(out).parent_path();
        // A bare "out.dll" has an empty parent path, which stat would refuse; "." stands for the
        // current folder.
        const std::string folderName = folder.empty() ? "." : folder.string();
        if (::stat(folderName.c_str(), &st) != 0) {
            error = errno;
        } else if (!S_ISDIR(st.st_mode)) {
            error = ENOTDIR;
        } else if (::access(folderName.c_str(), W_OK | X_OK) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        throw EPlatformError(PlatformMessages::CannotCreate(out, SystemReason(error, out)));
    }
}

namespace {

// Works on the text alone, so "a/../b" and "b" agree even when no such file exists; links are not
// followed.
std::string NormalPath(const std::string& name)
{
    std::error_code ignored;
    return std::filesystem::absolute(name, ignored).lexically_normal().string();
}

}  // namespace

// Keeps the path for names that cannot be found yet, and device and inode so that Holds knows the
// file under another name or through a link.
void InputFiles::Add(const std::string& name)
{
    m_paths.insert(NormalPath(name));
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        m_identities.emplace(st.st_dev, st.st_ino);
    }
}

// A redirected file has no name here, so only its identity is kept; pipes and terminals are passed
// over.
void InputFiles::AddStandardInput()
{
    struct stat st {};
    if (::fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
        m_identities.emplace(st.st_dev, st.st_ino);
    }
}

bool InputFiles::Holds(const std::string& out) const
{
    if (IsStandardOutput(out)) {
        return false;
    }
    if (m_paths.count(NormalPath(out)) != 0) {
        return true;
    }
    struct stat st {};
    return ::stat(out.c_str(), &st) == 0 && m_identities.count({st.st_dev, st.st_ino}) != 0;
}

// Has to run before other threads are started. With SIGPIPE ignored, writing to a closed pipe
// fails with EPIPE, which WriteFailed turns into BrokenPipe.
void GuardInterrupts()
{
    std::signal(SIGPIPE, SIG_IGN);
    const sigset_t signals = InterruptSignals();
    // Blocked here, so every thread made later inherits the block and only the watcher
    // below takes the signals.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals]() {
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) {
        }
        // Waits for whoever holds the lock and is never released, so nobody can take it again
        // before the process ends.
        SaveLock().lock();
        RemoveExitFolder();
        // Restoring the default action and raising the signal again lets the parent process see a
        // death by that signal. Should raise return, the status is 128 + signal, 130 for SIGINT.
        std::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal);
        ::_exit(128 + signal);
    }).detach();
}
