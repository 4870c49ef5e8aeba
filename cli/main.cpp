// tessarune-cli: the program's engine without a window.

#include "cli/CliCommands.h"
#include "cli/GlyphCommands.h"
#include "platform/Files.h"
#include "platform/PlatformError.h"

#include <cstdio>
#include <exception>
#include <iostream>

namespace {

// Each subcommand adds itself here.
const CliCommand kCommands[] = {
    {"convert", "turn a picture into character art", RunConvert},
    {"measure", "measure the density and direction class of each character of a text", RunMeasure},
    {"build-table", "build a set file from sample text or from all of code page 932", RunBuildTable},
    {"trim", "keep the front or the back of an art text file", RunTrim},
    {"render", "render an art text file as a 1280 x 960 JPEG picture", RunRender},
    {nullptr, nullptr, nullptr},
};

int Usage(std::FILE* stream)
{
    std::fprintf(stream, "usage: tessarune-cli COMMAND [OPTIONS] ...\n\ncommands:\n");
    for (const auto& command : kCommands) {
        if (command.name != nullptr) {
            std::fprintf(stream, "  %-12s %s\n", command.name, command.summary);
        }
    }
    std::fprintf(stream, "\n'tessarune-cli COMMAND --help' explains a command's options.\n");
    return 2;
}

}  // namespace

void WriteOutput(const std::string& out, const std::string& bytes)
{
    if (out.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
    } else {
        SaveWholeFile(out, bytes);
    }
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        return Usage(stderr);
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h") {
        Usage(stdout);
        return 0;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& command : kCommands) {
        if (command.name != nullptr && name == command.name) {
            try {
                return command.run(args);
            } catch (const EPlatformError& error) {
                std::fprintf(stderr, "tessarune-cli: %s\n", error.what());
                return 1;
            } catch (const std::exception& error) {
                std::fprintf(stderr, "tessarune-cli: %s\n", error.what());
                return 1;
            }
        }
    }
    std::fprintf(stderr, "tessarune-cli: unknown command '%s'\n", name.c_str());
    return Usage(stderr);
}
