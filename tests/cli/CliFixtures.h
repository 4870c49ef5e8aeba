#pragma once

// Running tessarune-cli from the tests, as a shell user does.

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

struct ShellRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a bash command line in the current folder with $CLI naming tessarune-cli. Its
// standard output and standard error come back through pipes of their own, so the run
// leaves no file behind in any folder.
inline ShellRun Shell(const std::string& commandLine)
{
    ShellRun run;
    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        run.err = "pipe failed";
        return run;
    }
    const std::string script = std::string("export CLI='") + TESSARUNE_CLI + "'\n" + commandLine;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::execl("/bin/bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* into[2] = {&run.out, &run.err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int k = 0; k < 2; ++k) {
            if (fds[k].fd >= 0 && fds[k].revents != 0) {
                const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
                if (n > 0) {
                    into[k]->append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    ::close(fds[k].fd);
                    fds[k].fd = -1;
                    --open;
                }
            }
        }
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A set file of 31 rows whose cells hold one to four characters.
inline std::string SampleSetFileBytes()
{
    std::string bytes;
    for (int r = 0; r <= 30; ++r) {
        bytes += std::to_string(r);
        for (int d = 0; d < 9; ++d) {
            bytes += ',';
            for (int k = 0; k <= (r + d) % 4; ++k) {
                bytes += static_cast<char>(0x88 + d % 8);
                bytes += static_cast<char>(0x9F + r + k);
            }
        }
        bytes += "\r\n";
    }
    return bytes;
}

// The text with each CR LF made LF.
inline std::string WithLfLineEnds(std::string text)
{
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) {
        text.erase(at, 1);
    }
    return text;
}
