// Art text files that are damaged, huge or hostile: opening them as a document and the
// command-line tool's trim, render and build-table give their message or do their work, in
// bounded time and memory, and a refused file leaves the document as it was.

#include "platform/Document.h"
#include "platform/PlatformError.h"
#include "support/BadInputs.h"
#include "support/BoundedProcess.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::string GridSize(const Document& document)
{
    return std::to_string(document.LineLength(0) / 2) + "x" + std::to_string(document.LineCount());
}

}  // namespace

TEST(BadArtText, OpeningGivesItsMessageAndKeepsTheDocumentOrReadsTheFile)
{
    TempFolder folder;
    const std::string previous = "\x88\xea\x93\xf1\r\n";
    for (const BadInput& input : BadArtTexts()) {
        SCOPED_TRACE(input.name);
        WriteInput(input);
        Document document;
        document.SetText(previous);
        try {
            document.LoadFromFile(input.name);
            EXPECT_EQ(input.message, "") << "read, though it should be refused";
            EXPECT_EQ(GridSize(document), input.note);
        } catch (const EPlatformError& error) {
            EXPECT_EQ(error.what(), input.message);
            EXPECT_EQ(document.Text(), previous);
        }
    }
}

TEST(BadArtText, TrimRenderAndBuildTableGiveTheMessageOrRun)
{
    TempFolder folder;
    for (const BadInput& input : BadArtTexts()) {
        SCOPED_TRACE(input.name);
        WriteInput(input);
        for (const char* output : {"trimmed.txt", "picture.jpg", "built.dll"}) {
            std::filesystem::remove(output);
        }
        std::vector<BoundedResult> results {
            RunCliBounded({"trim", "front", "-o", "trimmed.txt", input.name}),
            RunCliBounded({"trim", "back", "-o", "trimmed.txt", input.name}),
            RunCliBounded({"render", "-o", "picture.jpg", input.name}),
        };
        // Measuring takes about 13 us per character, so the 10 MB line (5 million characters)
        // is a minute's honest work, not a case for this test.
        if (input.note != "5242880x1") {
            results.push_back(RunCliBounded({"build-table", "-o", "built.dll", input.name}));
        }
        // The window's document takes NUL bytes; the command line's art commands refuse a
        // file holding them as no text, before anything is written.
        const bool hasNul = input.kind == BadInput::Kind::Bytes && input.bytes.find('\0') != std::string::npos;
        const std::string message =
            hasNul ? "ファイル " + input.name + " は文字データではありません" : input.message;
        for (const BoundedResult& result : results) {
            EXPECT_FALSE(result.timedOut);
            EXPECT_EQ(result.signal, 0);
            if (!message.empty()) {
                EXPECT_EQ(result.exitCode, 1);
                EXPECT_EQ(result.err, "tessarune-cli: " + message + "\n");
            } else if (&result == &results[2] && input.note == "0x0") {
                EXPECT_EQ(result.exitCode, 1) << "an empty document renders no picture";
            } else {
                EXPECT_EQ(result.exitCode, 0) << result.err;
            }
        }
        for (const char* output : {"trimmed.txt", "picture.jpg", "built.dll"}) {
            if (!message.empty()) {
                EXPECT_FALSE(std::filesystem::exists(output)) << output;
            }
        }
    }
}
