#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct BoundedResult {
    int exitCode = -1;      // -1 when the process did not exit by itself
    int signal = 0;         // the signal that ended it, 0 when it exited
    bool timedOut = false;  // killed by the hang guard
    std::string out;
    std::string err;
};

// Runs a program (argv[0] a path, or a name looked up in PATH) in the current folder with its address space limited to
// memoryBytes (left unlimited in a sanitizer build, whose shadow memory needs far more
// address space than the program uses) and kills it when it runs longer than
// hangGuardSeconds, a generous guard against a hang and no measure of speed. Standard input is
// empty.
BoundedResult RunBounded(const std::vector<std::string>& argv, std::uint64_t memoryBytes, int hangGuardSeconds);

// The command-line tool with these arguments, as the bad-input tests run it: 1 GiB of address
// space, a hang guard of 300 s.
BoundedResult RunCliBounded(const std::vector<std::string>& args);

// The same, with the arguments written as one text and split at spaces (for tests whose
// arguments hold no space).
BoundedResult RunCli(const std::string& words);

// A tool the tests compare against (python3, djpeg, fc-match, ...): 1 GiB of address space,
// a hang guard of 300 s.
BoundedResult RunTool(const std::vector<std::string>& argv);
