#include "cli/CliCommands.h"
#include "document/Document.h"
#include "document/TrimCommands.h"

#include <cstdio>

namespace {

const char* const kTrimUsage =
    "usage: tessarune-cli trim front|back [-o OUT] FILE\n"
    "\n"
    "Reads the art text file FILE (Shift-JIS, one grid row per line), deletes its empty\n"
    "lines and trims it as the text area's context menu does:\n"
    "  front  keep front (\"前残す\"): the lines before the first line shorter than the\n"
    "         longest and those after the second are cut to the first one's length; the\n"
    "         first short line and the full lines after it stay; the second goes.\n"
    "  back   keep back (\"後残す\"): those lines keep their last bytes, as many as the\n"
    "         second short line has; the first short line and the full lines after it go;\n"
    "         the second stays.\n"
    "A file whose lines are all as long as the longest becomes empty.\n"
    "\n"
    "options:\n"
    "  -o OUT   write the trimmed text to OUT (created or replaced) instead of standard output\n"
    "  --help   show this text\n";

int TrimUsage(std::FILE* stream, int code)
{
    std::fputs(kTrimUsage, stream);
    return code;
}

}  // namespace

int RunTrim(const std::vector<std::string>& args)
{
    std::string mode;
    std::string out;
    bool haveOut = false;
    std::string file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            return TrimUsage(stdout, 0);
        }
        if (arg == "-o") {
            if (i + 1 >= args.size() || haveOut || args[i + 1].empty()) {
                return TrimUsage(stderr, 2);
            }
            out = args[++i];
            haveOut = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return TrimUsage(stderr, 2);
        } else if (mode.empty()) {
            mode = arg;
        } else if (file.empty()) {
            file = arg;
        } else {
            return TrimUsage(stderr, 2);
        }
    }
    if ((mode != "front" && mode != "back") || file.empty()) {
        return TrimUsage(stderr, 2);
    }
    Document doc;
    doc.LoadFromFile(file);
    if (mode == "front") {
        KeepFront(doc);
    } else {
        KeepBack(doc);
    }
    WriteOutput(out, doc.Text());
    return 0;
}
