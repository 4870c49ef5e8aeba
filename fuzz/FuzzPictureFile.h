#pragma once

// The check shared by the picture file targets: the bytes are written to a file with the
// reader's extension, loaded as choosing the picture in the window loads it, and converted
// as the command line converts a file (streaming JPEG rows and plain bitmap rows straight
// from the file). Both ways must agree: refuse the same files with the same message, or
// give the same art.

#include "convert/Conversion.h"
#include "convert/PictureFileConversion.h"
#include "fuzz/FuzzTargets.h"
#include "picture/OtherPictureReader.h"
#include "picture/SourceImageLoader.h"
#include "platform/PlatformError.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

// A folder of this process's own under the temporary folder, removed when the process ends.
class FuzzFolder {
public:
    FuzzFolder() : m_path(std::filesystem::temp_directory_path() / ("tessarune-fuzz-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_path);
    }
    ~FuzzFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// A file of the given name in the fuzz folder, rewritten for every input.
inline std::string WriteFuzzFile(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    static const FuzzFolder folder;
    const std::string path = (folder.Path() / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    return path;
}

// One character per cell, each naming its row and class, so the art is the same whatever
// the generator draws and shows where every block went. MaxRow 3.
inline const CharacterTable& FuzzPictureTable()
{
    static const CharacterTable table = [] {
        CharacterTable t;
        t.MaxRow = 3;
        for (int r = 0; r <= 3; ++r) {
            for (int d = 0; d < kDirectionClasses; ++d) {
                t.KanjiTable[static_cast<size_t>(r)][static_cast<size_t>(d)] =
                    std::string {static_cast<char>(0x88 + r), static_cast<char>(0x9f + d)};
            }
        }
        return t;
    }();
    return table;
}

// Converting pictures up to this size keeps every input quick; larger ones are loaded only.
inline constexpr std::int64_t kFuzzConvertedPixels = std::int64_t {1} << 20;

inline void FuzzPictureFile(const std::uint8_t* data, std::size_t size, const std::string& name,
                            const std::function<bool(const std::string&)>& isReadersMessage)
{
    const std::string path = WriteFuzzFile(data, size, name);
    const int blockSize = 1 + static_cast<int>(size % 3);
    Document streamed;
    std::string streamedError;
    const auto convertFile = [&] {
        try {
            RandomGenerator random;
            ConvertPictureFile(path, name, FuzzPictureTable(), random,
                               [&streamed](const std::string& line) { streamed.Append(line); },
                               {.sizing = blockSize});
        } catch (const EPlatformError& error) {
            streamedError = error.what();
        }
    };

    // Bytes that begin like another format are read as that format, whatever the name says:
    // that reader's message is the one to expect.
    const PictureReader reader = ChooseReader(path, name);
    const auto expectedMessage = [&](const std::string& message) {
        // Every reader refuses a picture over the pixel limit with its size.
        if (message.rfind("画像の大きさ ", 0) == 0 && message.find(" は大きすぎます (上限 ") != std::string::npos) {
            return true;
        }
        switch (reader == ReaderFor(name) ? PictureReader::Unknown : reader) {
        case PictureReader::JpegDecoder: return message.rfind("JPEG エラー #", 0) == 0;
        case PictureReader::Bitmap: return message == kInvalidBitmapMessage;
        case PictureReader::Other: return message == kInvalidPictureMessage;
        default: return isReadersMessage(message);
        }
    };
    SourcePicture picture;
    try {
        picture = LoadSourceImage(path, name);
    } catch (const EPlatformError& error) {
        const std::string message = error.what();
        FuzzCheck(expectedMessage(message), "unexpected message: " + message);
        convertFile();
        FuzzCheck(streamedError == message, "loading said \"" + message + "\", converting the file said \"" +
                                                 streamedError + "\"");
        return;
    }
    FuzzCheck(picture.IsBitmap(), "a loaded picture has no pixels to convert");
    const std::int64_t pixels = std::int64_t {picture.Width()} * picture.Height();
    FuzzCheck(picture.Width() > 0 && picture.Height() > 0 && pixels <= SourcePicture::kMaxPixels,
              "a picture of " + std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) + " was accepted");
    if (pixels > kFuzzConvertedPixels) {
        return;
    }

    Document art;
    RandomGenerator random;
    ConvertPicture(picture, blockSize, FuzzPictureTable(), random, art);
    const int columns = picture.Width() / blockSize;
    FuzzCheck(art.LineCount() == picture.Height() / blockSize, "the art has another number of lines than grid rows");
    for (int i = 0; i < art.LineCount(); ++i) {
        FuzzCheck(art.LineLength(i) == static_cast<std::size_t>(2 * columns), "a line is not 2 x columns bytes");
    }
    convertFile();
    FuzzCheck(streamedError.empty(), "the loaded picture could not be converted from its file: " + streamedError);
    FuzzCheck(streamed == art, "converting the file gave other art than converting the loaded picture");
}
