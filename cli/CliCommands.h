#pragma once

#include <string>
#include <vector>

// The subcommands of tessarune-cli. Each takes the arguments after its own name and returns
// the process exit code: 0 done, 1 the program's error (message on standard error), 2 wrong
// arguments (usage on standard error).
struct CliCommand {
    const char* name;
    const char* summary;
    int (*run)(const std::vector<std::string>& args);
};

// Writes bytes to a file through the safe save, or to standard output when `out` is empty.
void WriteOutput(const std::string& out, const std::string& bytes);

// tessarune-cli convert: a picture into character art (cli/ConvertCommand.cpp).
int RunConvert(const std::vector<std::string>& args);
// tessarune-cli trim front|back [-o OUT] FILE
int RunTrim(const std::vector<std::string>& args);
// tessarune-cli render [--name NAME] [-o OUT] FILE
int RunRender(const std::vector<std::string>& args);
