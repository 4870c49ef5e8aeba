#include "cli/ArtFormats.h"
#include "cli/CliCommands.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "document/Document.h"
#include "document/JpegExport.h"
#include "platform/FileNames.h"
#include "platform/FontSubstitution.h"

#include <cstdio>

namespace {

const CommandOptions kRenderCommand{
    "render",
    "render [--name NAME] [-o OUT] FILE",
    "Renders the art text file FILE (Shift-JIS, one grid row per line) as the document\n"
    "page's JPEG export does: every character in its own square cell of a grid centred on\n"
    "a white 1280 x 960 picture (960 x 1280 when the art has fewer columns than rows), with\n"
    "the caption \"File:NAME Size:COLS*ROWS ★Velkoria\" under the grid, written as a\n"
    "baseline JPEG of quality 90. Cells smaller than 4 pixels are painted as the average\n"
    "ink of their characters, so a large art shows as the picture it came from.\n",
    {
        {"--name", nullptr, "NAME", "the source name in the caption (default: FILE without its folder)"},
        {"-o", nullptr, "OUT",
         "the picture's file name (default: FILE with \"_P.Jpg\" in place of its extension, as the export names it); "
         "\"-\" is standard output"},
    },
    nullptr,
};

}  // namespace

int RunRender(const std::vector<std::string>& args)
{
    return RunParsed(kRenderCommand, args, [](const ParsedArguments& parsed) {
        const std::vector<std::string>& positional = parsed.Positional();
        if (positional.size() != 1) {
            throw UsageError(positional.empty() ? "no FILE given" : "only one FILE can be rendered at a time");
        }
        if (parsed.Has("-o") && parsed.Value("-o").empty()) {
            throw UsageError("-o needs a file name");
        }
        const std::string& file = positional[0];
        Document doc;
        doc.LoadFromFile(file);
        if (doc.LineCount() == 0) {
            std::fprintf(stderr, "tessarune-cli: %s has no lines; no picture written\n", file.c_str());
            return 1;
        }
        PrepareArtDrawing();
        const std::string target = parsed.Has("-o") ? parsed.Value("-o") : ArtExportFileName(file);
        const std::string name = parsed.Has("--name") ? parsed.Value("--name") : ExtractFileName(file);
        WriteOutput(target, EncodeJpeg(RenderArtPicture(doc, kMsGothic, name)));
        return 0;
    });
}
