#include "cli/CliCommands.h"
#include "document/Document.h"
#include "document/JpegExport.h"
#include "platform/FileNames.h"
#include "platform/FontSubstitution.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

const char* const kRenderUsage =
    "usage: tessarune-cli render [--name NAME] [-o OUT] FILE\n"
    "\n"
    "Renders the art text file FILE (Shift-JIS, one grid row per line) as the document\n"
    "page's JPEG export does: every character in its own square cell of a grid centred on\n"
    "a white 1280 x 960 picture (960 x 1280 when the art has fewer columns than rows), with\n"
    "the caption \"File:NAME Size:COLS*ROWS ★Velkoria\" under the grid, written as a\n"
    "baseline JPEG of quality 90. Cells smaller than 4 pixels are painted as the average\n"
    "ink of their characters, so a large art shows as the picture it came from.\n"
    "\n"
    "options:\n"
    "  --name NAME  the source name in the caption (default: FILE without its folder)\n"
    "  -o OUT       the picture's file name (default: FILE with \"_P.Jpg\" in place of its\n"
    "               extension, as the export names it)\n"
    "  --help       show this text\n";

int RenderUsage(std::FILE* stream, int code)
{
    std::fputs(kRenderUsage, stream);
    return code;
}

}  // namespace

int RunRender(const std::vector<std::string>& args)
{
    std::string name;
    bool haveName = false;
    std::string out;
    bool haveOut = false;
    std::string file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            return RenderUsage(stdout, 0);
        }
        if (arg == "--name" || arg == "-o") {
            bool& seen = arg == "-o" ? haveOut : haveName;
            if (i + 1 >= args.size() || seen) {
                return RenderUsage(stderr, 2);
            }
            (arg == "-o" ? out : name) = args[++i];
            seen = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return RenderUsage(stderr, 2);
        } else if (file.empty()) {
            file = arg;
        } else {
            return RenderUsage(stderr, 2);
        }
    }
    if (file.empty() || (haveOut && out.empty())) {
        return RenderUsage(stderr, 2);
    }

    Document doc;
    doc.LoadFromFile(file);
    if (doc.LineCount() == 0) {
        std::fprintf(stderr, "tessarune-cli: %s has no lines; no picture written\n", file.c_str());
        return 1;
    }
    // Fonts and painting need a GUI application, though no window is ever shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char programName[] = "tessarune-cli";
    static char* argv[] = {programName, nullptr};
    QGuiApplication app(argc, argv);

    const std::string target = haveOut ? out : ArtExportFileName(file);
    const std::string bytes = EncodeJpeg(RenderArtPicture(doc, kMsGothic, haveName ? name : ExtractFileName(file)));
    WriteOutput(target, bytes);
    return 0;
}
