#include "cli/ConvertOne.h"

#include "convert/PictureFileConversion.h"
#include "convert/WideCharacters.h"
#include "picture/LargeMemory.h"
#include "picture/PictureStream.h"
#include "platform/Document.h"
#include "platform/FileNames.h"
#include "platform/PlatformError.h"

#include <cstdio>
#include <optional>

BlockSizing SizingOf(const ConvertSettings& settings)
{
    if (settings.blockSize) {
        return BlockSizing::Given(*settings.blockSize);
    }
    if (settings.columns == 0 && settings.rows == 0) {
        return BlockSizing::WindowFirst();
    }
    return BlockSizing::Within(settings.columns, settings.rows);
}

CharacterTable TableFor(const ConvertSettings& settings)
{
    CharacterTable table;
    LoadSetFile(table, settings.setFile);
    if (settings.format == ArtFormat::Text && settings.style.utf8 && !settings.ambiguousWide) {
        return WideCharactersOnly(table, settings.setFile);
    }
    return table;
}

ConvertedArt ConvertOnePicture(const ConvertSettings& settings, const CharacterTable& table, const PictureInput& named,
                               RandomGenerator& random, FinePicker* fine, int threads)
{
    // A stream (a named FIFO, /dev/stdin, <(...)) is read whole first, waiting for its writer
    // as cat does; the readers then read the copy as the file of that name.
    std::optional<StreamCopy> stream;
    if (IsPictureStream(named.path)) {
        stream.emplace(named.path, StreamWaiting {});
    }
    const PictureInput picture = stream ? PictureInput {stream->Path(), named.ruleName, named.shownName} : named;
    // The document's text: each line followed by CR LF, which is what a document filled by
    // appending holds (cells read from a set file never hold CR or LF, since the reader ends
    // lines at both). Nothing is written unless the whole conversion succeeds.
    std::string sjis;
    DocumentTextWriter writer(sjis);
    ConvertedArt art;
    ConversionOptions options;
    options.sizing = SizingOf(settings);
    options.fine = fine;
    options.threads = threads;
    options.autoOrient = settings.autoOrient;
    options.invertTones = settings.invert;
    options.contrast = settings.contrast;
    art.blockSize = ConvertPictureFile(
        picture.path, picture.ruleName, table, random, [&writer](const std::string& line) { writer.AddLine(line); },
        options, [&sjis, &settings](int columns, int rows, int width, int height) {
            if (columns == 0 || rows == 0) {
                // A block larger than the picture: nothing to write, which the user did not ask
                // for (--block 0, which asks for no art, never comes here).
                char message[200];
                std::snprintf(message, sizeof message, kNoArtMessage, width, height,
                              SizingOf(settings).Resolve(width, height));
                throw EPlatformError(message);
            }
            sjis.reserve(static_cast<std::size_t>(rows) * (2 * static_cast<std::size_t>(columns) + 2));
            AdviseHugePages(sjis.data(), sjis.capacity());
        });
    writer.EndWithBreak();
    if (settings.format == ArtFormat::Text && !settings.style.utf8 && settings.style.crlf) {
        art.bytes = std::move(sjis);
    } else {
        const std::string caption = picture.shownName == "-" ? "stdin" : ExtractFileName(picture.shownName);
        art.bytes = ArtInFormat(sjis, settings.format, settings.style, settings.size, caption, settings.bold);
    }
    return art;
}

std::string PictureReport(const PictureInput& picture, const ConvertedArt& art, std::optional<std::uint64_t> seed)
{
    std::string text = "tessarune-cli convert: " + picture.shownName + ": block size " + std::to_string(art.blockSize);
    if (seed) {
        text += ", seed " + std::to_string(*seed);
    }
    return text;
}
