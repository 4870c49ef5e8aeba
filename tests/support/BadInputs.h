#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Files as users pass them around, truncated, damaged, huge or hostile, made here byte by
// byte so no test needs a file from elsewhere. Each one says what the program must make of
// it: the message of the error it raises, or that it reads it.
struct BadInput {
    enum class Kind {
        Bytes,   // a file holding `bytes`
        Sparse,  // a file of `size` zero bytes that takes no room on disk
        Fifo,    // a named pipe: it exists, but is no file that can be read
    };
    std::string name;  // the extension picks the reader
    Kind kind = Kind::Bytes;
    std::string bytes;
    std::uint64_t size = 0;
    std::string message;  // UTF-8, file name filled in; "" when the file is read
    std::string note;     // what is wrong with it, for the test's trace
};

// Deterministic pseudo-random bytes: the same on every run.
std::string Garbage(std::size_t size, std::uint32_t seed);

// Set files: binary garbage, 200 lines, a 10 MB line, NUL bytes, lone CRs, a truncated
// character, a file too large to open as a document, a named pipe.
std::vector<BadInput> BadSetFiles();
// Settings files as start-up reads them (the set file they name is MSG.dll, when readable).
std::vector<BadInput> BadSettingsFiles();
// Art text files: lone CRs and NUL bytes, garbage, a 10 MB line, an empty file, a truncated
// character, a file too large to open, a named pipe. `note` of a readable one holds its grid
// size as the document page shows it ("columns x rows").
std::vector<BadInput> BadArtTexts();

// Pictures: truncated and bit-flipped JPEG files and bitmaps, headers that claim 65535 x
// 65535 pixels, pictures of no pixels, bitmaps whose palette or bit fields lie, a header
// the bitmap reader does not know, 1 x 1 and 1-pixel-high pictures, the largest picture the
// loader takes (16384 x 16384, run-length coded), named pipes. `note` of a readable one
// holds its size ("width x height").
std::vector<BadInput> BadPictures();

// Writes the input into the current folder under its name.
void WriteInput(const BadInput& input);

// A JPEG whose first baseline or progressive frame header claims width x height pixels.
std::string WithFrameSize(std::string jpeg, int width, int height);
