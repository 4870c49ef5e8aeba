// Pictures that are truncated, damaged, huge or hostile: loading gives the reader's message
// or the picture, and the command line's convert gives the same message or converts, in
// bounded time and memory.

#include "convert/Conversion.h"
#include "picture/SourceImageLoader.h"
#include "platform/PlatformError.h"
#include "support/BadInputs.h"
#include "support/BoundedProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace {

std::string SizeOf(const SourcePicture& picture)
{
    return std::to_string(picture.Width()) + " x " + std::to_string(picture.Height());
}

}  // namespace

TEST(BadPicture, LoadingGivesTheReadersMessageOrThePicture)
{
    TempFolder folder;
    for (const BadInput& input : BadPictures()) {
        SCOPED_TRACE(input.name + ": " + input.note);
        WriteInput(input);
        try {
            const SourcePicture picture = LoadSourceImage(input.name);
            EXPECT_EQ(input.message, "") << "read as " << SizeOf(picture);
            EXPECT_EQ(SizeOf(picture), input.note);
            EXPECT_TRUE(picture.IsBitmap());
        } catch (const EPlatformError& error) {
            EXPECT_EQ(error.what(), input.message);
        }
        std::filesystem::remove(input.name);
    }
}

TEST(BadPicture, ConvertCommandGivesTheMessageOrConverts)
{
    TempFolder folder;
    folder.Write("MSG.dll", "0,\x88\xea,,,,,,,,\r\n1,\x93\xf1,,,,,,,,\r\n2,\x90\x6c,,,,,,,,\r\n");
    const std::set<std::string> characters {"\x88\xea", "\x93\xf1", "\x90\x6c"};
    for (const BadInput& input : BadPictures()) {
        if (input.kind == BadInput::Kind::Fifo) {
            continue;  // the command line reads a FIFO, waiting for its writer (PictureStreams.*)
        }
        SCOPED_TRACE(input.name + ": " + input.note);
        WriteInput(input);
        std::filesystem::remove("art.txt");
        // A picture that is read has its size in the note; the block is a quarter of its
        // shorter side, so the art has at least one cell.
        int width = 0;
        int height = 0;
        const bool readable = input.message.empty();
        if (readable) {
            ASSERT_EQ(std::sscanf(input.note.c_str(), "%d x %d", &width, &height), 2);
        }
        const int block = std::max(1, std::min(width, height) / 4);
        const BoundedResult result = RunCliBounded(
            {"convert", "--seed", "1", "--block", std::to_string(block), "-o", "art.txt", input.name});
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.signal, 0);
        if (readable) {
            EXPECT_EQ(result.exitCode, 0) << result.err;
            // Rows = height div N lines of 2 x (width div N) bytes, each character one of
            // the table's.
            const std::string art = folder.Read("art.txt");
            const int rows = height / block;
            const int columns = width / block;
            ASSERT_EQ(art.size(), static_cast<std::size_t>(rows) * static_cast<std::size_t>(2 * columns + 2))
                << "N = " << block;
            for (int r = 0; r < rows; ++r) {
                const std::size_t start = static_cast<std::size_t>(r) * static_cast<std::size_t>(2 * columns + 2);
                for (int c = 0; c < columns; ++c) {
                    EXPECT_EQ(characters.count(art.substr(start + static_cast<std::size_t>(2 * c), 2)), 1u)
                        << "row " << r << " column " << c;
                }
                EXPECT_EQ(art.substr(start + static_cast<std::size_t>(2 * columns), 2), "\r\n");
            }
        } else {
            EXPECT_EQ(result.exitCode, 1);
            // The message names the picture, before it unless it does already.
            const bool named = input.message.find(input.name) != std::string::npos;
            EXPECT_EQ(result.err, "tessarune-cli: " + (named ? "" : input.name + ": ") + input.message + "\n");
            EXPECT_FALSE(std::filesystem::exists("art.txt"));
        }
        std::filesystem::remove(input.name);
    }
}
