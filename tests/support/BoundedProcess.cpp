/*
 * Runs a child process under a time limit and collects its output and its exit code or ending
 * signal. RunCli splits its text and hands the words to RunCliBounded, which puts the tool's path
 * in front and goes through RunTool to RunBounded, where the fork happens. There the parent first
 * drains both output pipes and then reaps the child, with one deadline over both phases.
 */
#include "support/BoundedProcess.h"

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

BoundedResult RunBounded(const std::vector<std::string>& argv, std::uint64_t memoryBytes, int hangGuardSeconds)
{
    BoundedResult result;
    int outPipe[2];
    int errPipe[2];
    // Close-on-exec drops the child's own copies of the pipe ends, while the dup2 copies at 1 and
    // 2 stay open; a leftover write end would keep end of file from arriving.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        return result;
    }
    std::vector<char*> args;
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, 0);
        ::dup2(outPipe[1], 1);
        ::dup2(errPipe[1], 2);
        // The limit is set after the fork, so it binds the child and the program it becomes but
        // not the test process.
        if (!kSanitized) {
            const rlimit limit {memoryBytes, memoryBytes};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    if (pid < 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        return result;
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(hangGuardSeconds);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    // Both pipes are drained together: a child blocked on a full error pipe would never finish its
    // output.
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            break;
        }
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd >= 0 && (fds[k].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                char buffer[65536];
                const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[k]->append(buffer, static_cast<size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    ::close(fds[k].fd);
                    // poll ignores negative descriptors, so a finished pipe drops out while the
                    // other is still read.
                    fds[k].fd = -1;
                    --open;
                }
            }
        }
    }
    for (auto& fd : fds) {
        if (fd.fd >= 0) {
            ::close(fd.fd);
        }
    }
    int status = 0;
    // A child can close its output and still run, so its end is polled every 10 ms until the same
    // deadline.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(10000);
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

BoundedResult RunCliBounded(const std::vector<std::string>& args)
{
    std::vector<std::string> argv {TESSARUNE_CLI};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv);
}

BoundedResult RunTool(const std::vector<std::string>& argv)
{
    return RunBounded(argv, std::uint64_t {1} << 30, 300);
}

BoundedResult RunCli(const std::string& words)
{
    std::vector<std::string> args;
    std::size_t start = 0;
    while (start < words.size()) {
        // With no further space, npos is cut to the text's length; in "a  b" the second space
        // gives end == start and adds no empty argument.
        const std::size_t end = std::min(words.find(' ', start), words.size());
        if (end > start) {
            args.push_back(words.substr(start, end - start));
        }
        start = end + 1;
    }
    return RunCliBounded(args);
}
