// Pictures that are truncated, damaged, huge or hostile: loading gives the reader's message
// or the picture, and the command line's convert gives the same message or converts, in
// bounded time and memory.

#include "convert/Conversion.h"
#include "convert/SourceImageLoader.h"
#include "platform/PlatformError.h"
#include "support/BadInputs.h"
#include "support/BoundedProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    for (const BadInput& input : BadPictures()) {
        SCOPED_TRACE(input.name + ": " + input.note);
        WriteInput(input);
        std::filesystem::remove("art.txt");
        const BoundedResult result = RunCliBounded({"convert", "--seed", "1", "-o", "art.txt", input.name});
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.signal, 0);
        if (input.message.empty()) {
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_TRUE(std::filesystem::exists("art.txt"));
        } else {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err, "tessarune-cli: " + input.message + "\n");
            EXPECT_FALSE(std::filesystem::exists("art.txt"));
        }
        std::filesystem::remove(input.name);
    }
}
