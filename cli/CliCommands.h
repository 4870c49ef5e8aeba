#pragma once

#include <string>
#include <vector>

// The subcommands of tessarune-cli. Each takes the arguments after its own name and returns
// the process exit code: 0 done, 1 the program's error (message on standard error), 2 wrong
// arguments (usage on standard error). Each reads its arguments with the shared parser of
// cli/Options.h and writes through cli/Output.h.
struct CliCommand {
    const char* name;
    const char* summary;
    int (*run)(const std::vector<std::string>& args);
};

// tessarune-cli convert: pictures into character art (cli/ConvertCommand.cpp).
int RunConvert(const std::vector<std::string>& args);
// tessarune-cli trim front|back [-o OUT] FILE
int RunTrim(const std::vector<std::string>& args);
// tessarune-cli render [--name NAME] [-o OUT] FILE
int RunRender(const std::vector<std::string>& args);
