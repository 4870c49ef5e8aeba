#pragma once

// Running tessarune-cli from the tests, as a shell user does.

#include <array>
#include <cstdio>
#include <regex>
#include <string>
#include <sys/wait.h>

struct ShellRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a bash command line in the current folder with $CLI naming tessarune-cli; its
// standard error goes through the file shell-stderr.txt there.
inline ShellRun Shell(const std::string& commandLine)
{
    ShellRun run;
    const std::string command = std::string("CLI='") + TESSARUNE_CLI + "' bash -c '" +
                                std::regex_replace(commandLine, std::regex("'"), "'\\''") + "' 2>shell-stderr.txt";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::array<char, 65536> buffer {};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.out.append(buffer.data(), n);
    }
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    FILE* err = std::fopen("shell-stderr.txt", "rb");
    while ((n = std::fread(buffer.data(), 1, buffer.size(), err)) > 0) {
        run.err.append(buffer.data(), n);
    }
    std::fclose(err);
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
