/*
 * Implements the render command: it checks the arguments, settles the output name and format,
 * loads the art text, draws it and writes the picture. The format is decided before the text is
 * loaded, so an unusable output name is refused before any work. Wrong arguments are raised as
 * UsageError, while a text without lines is reported here and ends with status 1.
 */
#include "cli/ArtFormats.h"
#include "cli/ArtText.h"
#include "cli/CliCommands.h"
#include "cli/Options.h"
#include "cli/Output.h"
#include "document/JpegExport.h"
#include "platform/Document.h"
#include "platform/FileNames.h"
#include "platform/FontSubstitution.h"
#include "platform/PlatformError.h"

#include <cstdio>
#include <sys/stat.h>

namespace {

// -o with an extension that names no format render writes.
constexpr const char* kRenderExtensionMessage =
    "ファイル %s の拡張子では画像の形式が決まりません。名前の終わりを .jpg、.png または .pdf にしてください";

const CommandOptions kRenderCommand{
    "render",
    "render [--name NAME] [--bold] [-o OUT] FILE",
    "Renders the art text file FILE (Shift-JIS, or UTF-8 as convert writes it in the utf-8\n"
    "encoding; one grid row per line) as the document page's JPEG export does: every\n"
    "character in its own square cell of a grid centred on a white 1280 x 960 picture\n"
    "(960 x 1280 when the art has fewer columns than rows), with the caption\n"
    "\"File:NAME Size:COLS*ROWS ★Velkoria\" under the grid, written as a baseline JPEG of\n"
    "quality 90. Cells smaller than 4 pixels are painted as the average ink of their\n"
    "characters, so a large art shows as the picture it came from. An OUT named .png or\n"
    ".pdf gets the art drawn as convert draws its png or pdf format, at the same size.\n"
    "A file that is no text (a picture, or one holding NUL bytes) is refused.\n",
    {
        {"--name", nullptr, "NAME", "the source name in the caption (default: FILE without its folder)"},
        {"--bold", nullptr, nullptr, "draw the art in its bold weight, as the window's 太字で描く does"},
        {"-o", nullptr, "OUT",
         "the picture's file name (default: FILE with \"_P.Jpg\" in place of its extension, as the export names it); "
         "its extension chooses the format: .jpg or .jpeg a JPEG, .png a PNG, .pdf a PDF, any other is refused; "
         "\"-\" is standard output, and a device or FIFO gets a JPEG"},
    },
    nullptr,
};

// The kind an output name asks for: JPEG for standard output, a device or a FIFO (the
// export's format, as before), else by the name's last extension (ASCII case ignored).
// Another extension, or none, raises a wrong argument naming the ones there are.
ArtPictureKind RenderKindFor(const std::string& out)
{
    struct stat st {};
    // A name that does not exist yet makes stat fail and is judged by its extension. Folders are
    // also left to the extension test, so that only devices, FIFOs and the like get the JPEG
    // default.
    if (IsStandardOutput(out) || (::stat(out.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
        return ArtPictureKind::Jpeg;
    }
    // The folder part is removed first, so a dot in it is not mistaken for an extension:
    // "out.d/art" has none and is refused, while "out.d/art.PNG" gives "png".
    const std::string file = ExtractFileName(out);
    const auto dot = file.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : AsciiLower(file.substr(dot + 1));
    if (extension == "jpg" || extension == "jpeg") {
        return ArtPictureKind::Jpeg;
    }
    if (extension == "png") {
        return ArtPictureKind::Png;
    }
    if (extension == "pdf") {
        return ArtPictureKind::Pdf;
    }
    throw UsageError(FormatMessage(kRenderExtensionMessage, out));
}

}  // namespace

int RunRender(const std::vector<std::string>& args)
{
    return RunParsed(kRenderCommand, args, [](const ParsedArguments& parsed) {
        const std::vector<std::string>& positional = parsed.Positional();
        if (positional.size() != 1) {
            throw UsageError(positional.empty() ? "no FILE given" : "only one FILE can be rendered at a time");
        }
        // WriteOutput takes an empty name as standard output, so an empty value, for instance from
        // an unset shell variable, is stopped here instead of sending a picture to the terminal.
        if (parsed.Has("-o") && parsed.Value("-o").empty()) {
            throw UsageError("-o needs a file name");
        }
        const std::string& file = positional[0];
        // The default name goes through RenderKindFor like a given one; its "Jpg" ending is
        // lowered there and gives a JPEG.
        const std::string target = parsed.Has("-o") ? parsed.Value("-o") : ArtExportFileName(file);
        const ArtPictureKind kind = RenderKindFor(target);
        Document doc;
        LoadArtText(doc, file);
        // Checked before the drawing is prepared and before WriteOutput, so an existing picture
        // under the target name stays as it was.
        if (doc.LineCount() == 0) {
            std::fprintf(stderr, "tessarune-cli: %s has no lines; no picture written\n", file.c_str());
            return 1;
        }
        PrepareArtDrawing();
        const std::string name = parsed.Has("--name") ? parsed.Value("--name") : ExtractFileName(file);
        const bool bold = parsed.Has("--bold");
        WriteOutput(target, DrawnArtFile(doc, kind, DrawSize {}, name, bold));
        return 0;
    });
}
