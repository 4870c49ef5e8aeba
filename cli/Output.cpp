#include "cli/Output.h"

#include "platform/Files.h"
#include "platform/PlatformError.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <shared_mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Saves hold it shared; the signal watcher takes it whole and never gives it back.
std::shared_mutex& SaveLock()
{
    static std::shared_mutex lock;
    return lock;
}

sigset_t InterruptSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Writes everything to fd; false with errno set on failure.
bool WriteAllTo(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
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

[[noreturn]] void WriteFailed(const std::string& out)
{
    if (errno == EPIPE) {
        throw BrokenPipe();
    }
    throw EPlatformError(IsStandardOutput(out) ? std::string(kCannotWriteStdoutMessage)
                                               : FormatMessage(kCannotWriteMessage, out));
}

}  // namespace

bool IsStandardOutput(const std::string& out)
{
    return out.empty() || out == "-";
}

void WriteOutput(const std::string& out, const std::string& bytes)
{
    if (IsStandardOutput(out)) {
        std::fflush(stdout);
        if (!WriteAllTo(STDOUT_FILENO, bytes)) {
            WriteFailed(out);
        }
        return;
    }
    struct stat st {};
    if (::stat(out.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        std::shared_lock<std::shared_mutex> saving(SaveLock());
        SaveWholeFile(out, bytes);
        return;
    }
    // A device, a FIFO or a terminal: no file to replace, so no file beside it either.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        throw EPlatformError(PlatformMessages::CannotCreate(out));
    }
    const bool written = WriteAllTo(fd, bytes);
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
        errno = savedErrno;
        WriteFailed(out);
    }
}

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
        SaveLock().lock();
        std::signal(signal, SIG_DFL);
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(signal);
        ::_exit(128 + signal);
    }).detach();
}
