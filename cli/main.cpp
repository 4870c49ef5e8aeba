// tessarune-cli: the program's engine without a window.

#include "cli/CliCommands.h"
#include "cli/GlyphCommands.h"
#include "cli/LibraryMessages.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "picture/ToneRows.h"

#include <cstdio>
#include <exception>
#include <new>

namespace {

// Each subcommand adds itself here.
const CliCommand kCommands[] = {
    {"convert", "turn pictures into character art", RunConvert},
    {"measure", "measure the density and direction class of each character of a text", RunMeasure},
    {"build-table", "build a set file from sample text or from all of code page 932", RunBuildTable},
    {"trim", "keep the front or the back of an art text file", RunTrim},
    {"render", "render an art text file as a 1280 x 960 picture (JPEG, PNG or PDF)", RunRender},
    {nullptr, nullptr, nullptr},
};

std::string UsageText()
{
    std::string text = "usage: tessarune-cli COMMAND [OPTIONS] ...\n"
                       "       tessarune-cli --version\n\ncommands:\n";
    for (const auto& command : kCommands) {
        if (command.name != nullptr) {
            char line[200];
            std::snprintf(line, sizeof line, "  %-12s %s\n", command.name, command.summary);
            text += line;
        }
    }
    return text + "\n'tessarune-cli COMMAND --help' explains a command's options.\n";
}

int Run(int argc, char** argv)
{
    if (argc < 2) {
        const std::string usage = UsageText();
        std::fwrite(usage.data(), 1, usage.size(), stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h") {
        // Written as the art is, so a usage that cannot be written (> /dev/full) ends with
        // status 1 as --version does.
        WriteOutput("-", UsageText());
        return 0;
    }
    if (name == "--version") {
        WriteOutput("-", VersionText());
        return 0;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto& command : kCommands) {
        if (command.name != nullptr && name == command.name) {
            return command.run(args);
        }
    }
    std::fprintf(stderr, "tessarune-cli: unknown command '%s'\n詳しくは tessarune-cli --help\n", name.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    GuardInterrupts();
    InstallLibraryMessageHandler();
    // A kernel the processor lacks would stop the run at its first picture with an illegal
    // instruction: refused here, before any work.
    if (!ToneKernelsInUse().refusal.empty()) {
        std::fprintf(stderr, "tessarune-cli: %s\n", ToneKernelsInUse().refusal.c_str());
        return 1;
    }
    int status = 1;
    try {
        status = Run(argc, argv);
    } catch (const BrokenPipe&) {
        return 0;  // the reader has what it wanted
    } catch (const std::bad_alloc&) {
        std::fputs("tessarune-cli: メモリが不足しています\n", stderr);
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tessarune-cli: %s\n", error.what());
        return 1;
    }
    // Usage and help texts go through stdio; a reader gone before they are flushed is no error.
    std::fflush(stdout);
    return status;
}
