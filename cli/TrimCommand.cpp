/*
 * Implements the trim command: the text is loaded into a Document, cut in place by KeepFront or
 * KeepBack, and written out as a whole. The arguments are checked before the file is opened, and
 * the output is touched only after loading and trimming have succeeded, so an error in either
 * leaves an existing OUT as it was.
 */
#include "cli/ArtText.h"
#include "cli/CliCommands.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "document/TrimCommands.h"
#include "platform/Document.h"

namespace {

const CommandOptions kTrimCommand{
    "trim",
    "trim front|back [-o OUT] FILE",
    "Reads the art text file FILE (Shift-JIS, or UTF-8 as convert writes it in the utf-8\n"
    "encoding, which is converted to Shift-JIS; one grid row per line; a file that is\n"
    "no text is refused), deletes its empty lines and trims it as the text area's\n"
    "context menu does:\n"
    "  front  keep front (\"前残す\"): the lines before the first line shorter than the\n"
    "         longest and those after the second are cut to the first one's length; the\n"
    "         first short line and the full lines after it stay; the second goes.\n"
    "  back   keep back (\"後残す\"): those lines keep their last bytes, as many as the\n"
    "         second short line has; the first short line and the full lines after it go;\n"
    "         the second stays.\n"
    "A file whose lines are all as long as the longest becomes empty.\n",
    {
        {"-o", nullptr, "OUT",
         "write the trimmed text to OUT (a file is created or replaced safely, a device or FIFO written directly, "
         "\"-\" standard output) instead of standard output"},
    },
    nullptr,
};

}  // namespace

int RunTrim(const std::vector<std::string>& args)
{
    return RunParsed(kTrimCommand, args, [](const ParsedArguments& parsed) {
        const std::vector<std::string>& positional = parsed.Positional();
        if (positional.size() != 2) {
            throw UsageError(positional.size() < 2 ? "front or back and a FILE are needed" : "too many arguments");
        }
        const std::string& mode = positional[0];
        // The mode must be one of the two words exactly, which lets the plain else below stand for
        // "back".
        if (mode != "front" && mode != "back") {
            throw UsageError("the first argument is front or back, not '" + mode + "'");
        }
        // An empty name would mean standard output to WriteOutput, so an empty value given on
        // purpose or by accident is refused, not silently redirected.
        if (parsed.Has("-o") && parsed.Value("-o").empty()) {
            throw UsageError("-o needs a file name");
        }
        Document doc;
        LoadArtText(doc, positional[1]);
        if (mode == "front") {
            KeepFront(doc);
        } else {
            KeepBack(doc);
        }
        // Without -o the name is empty, which WriteOutput takes as standard output.
        WriteOutput(parsed.Value("-o"), doc.Text());
        return 0;
    });
}
