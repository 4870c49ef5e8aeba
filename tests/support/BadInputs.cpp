/*
 * Builds tables of input files in memory, each entry pairing a file's content with the outcome
 * expected of the program: an error message, or an empty one when the file is to be read. Small
 * helpers make the entries. The damaged pictures start from a well-formed JPEG or bitmap that is
 * then cut, has a bit flipped or has its header rewritten to claim something else. Building a
 * table writes none of its files; WriteInput later creates one entry in the current folder. The
 * expected messages are spelled out in full, so a change of wording or of a limit in the program
 * has to be followed here.
 */
#include "support/BadInputs.h"

#include "document/JpegExport.h"
#include "support/BmpBuilder.h"

#include <QImage>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
#include <jerror.h>

namespace {

const std::string kIchi = "\x88\xea";  // 一
const std::string kNi = "\x93\xf1";    // 二
// 1073741825 bytes, one more than 1 GiB.
const std::uint64_t kBeyondDocumentLimit = (std::uint64_t {1} << 30) + 1;
const char* const kMemoTooLarge = "文字列の大きさが メモ の制限を越えました";

// A literal's bytes, NULs included.
template <std::size_t N>
std::string Literal(const char (&text)[N])
{
    // N counts the literal's terminating NUL, so N - 1 drops that one and keeps those inside.
    // Building the string from the bare pointer would stop at the first NUL.
    return std::string(text, N - 1);
}

std::string Repeat(const std::string& piece, std::size_t times)
{
    std::string out;
    // The long-line inputs reach 10 MB, so the room is taken once instead of growing step by step.
    out.reserve(piece.size() * times);
    for (std::size_t k = 0; k < times; ++k) {
        out += piece;
    }
    return out;
}

// `bytes` is a set of single bytes to drop, not a sequence to search for. The result may be
// shorter than the text, so a caller that needs an exact length has to cut afterwards.
std::string Without(std::string text, const std::string& bytes)
{
    std::string kept;
    for (const char c : text) {
        if (bytes.find(c) == std::string::npos) {
            kept.push_back(c);
        }
    }
    return kept;
}

// The empty message is what marks the entry as one the program reads.
BadInput Readable(std::string name, std::string bytes, std::string note)
{
    return {std::move(name), BadInput::Kind::Bytes, std::move(bytes), 0, "", std::move(note)};
}

// The message must not be empty, or the entry would pass for a readable one.
BadInput Refused(std::string name, std::string bytes, std::string message, std::string note)
{
    return {std::move(name), BadInput::Kind::Bytes, std::move(bytes), 0, std::move(message), std::move(note)};
}

// The content stays empty: WriteInput makes the file from the size alone, so the gigabyte is never
// held in memory.
BadInput Sparse(std::string name, std::string message)
{
    return {std::move(name), BadInput::Kind::Sparse, "", kBeyondDocumentLimit, std::move(message), "larger than a document takes"};
}

// The name goes into both the entry and the message, so it is copied; moving it into the first
// field would leave the message without it.
BadInput Fifo(const std::string& name)
{
    return {name, BadInput::Kind::Fifo, "", 0, "ファイル " + name + " は開けません", "a named pipe"};
}

}  // namespace

// A linear congruential generator that wraps modulo 2^32 and steps before each byte. The top byte
// is taken because the low bits of such a generator repeat after short periods. Seed 1 steps to
// 1015568748, whose top byte is 60, so the first byte is "<".
std::string Garbage(std::size_t size, std::uint32_t seed)
{
    std::string bytes(size, '\0');
    std::uint32_t state = seed;
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<char>(state >> 24);
    }
    return bytes;
}

// A line is a level followed by nine cells, directions 0 to 8, and the messages count lines from
// 1. In "0,,,,a" the text is the fifth field and so belongs to direction 3. A NUL quoted inside a
// message shows as "?".
std::vector<BadInput> BadSetFiles()
{
    // The rows are well formed with levels 0 to 199, which leaves their number as the one reason
    // to refuse the file.
    std::string rows200;
    for (int r = 0; r < 200; ++r) {
        rows200 += std::to_string(r) + "," + kIchi + ",,,,,,,,\r\n";
    }
    // 5 << 20 copies of a two-byte character put 10485760 bytes into a single cell.
    const std::string tenMegabyteLine = "1," + Repeat(kIchi, 5 << 20) + ",,,,,,,,\r\n";
    return {
        // One line of garbage without a comma: its level is the empty text.
        Refused("garbage.dll", Without(Garbage(64 << 10, 1), "\r\n,"), "'' は整数ではありません", "binary garbage"),
        Refused("rows200.dll", rows200, "漢字セット rows200.dll は 101 行を超えているため読み込めません", "200 lines"),
        Readable("long-line.dll", "0," + kNi + ",,,,,,,,\r\n" + tenMegabyteLine, "a 10 MB line"),
        Refused("nul.dll", Literal("0,a,,,,,,,,\r\n1\0,b,,,,,,,,\r\n"), "'1?' は整数ではありません", "a NUL in a level"),
        Readable("lone-cr.dll", "0,a,,,,,,,,\r1," + kNi + ",,,,,,,,\r", "lone CRs"),
        Refused("truncated.dll", "0," + kIchi + ",,,,,,,,\r\n1," + kNi + kIchi.substr(0, 1),
                "漢字セット truncated.dll の 2 行目、方向 8 の欄に Shift-JIS の文字でないバイト 0x88 があります",
                "cut inside a character"),
        // Cells the art could not carry: a control byte, a lead byte without its trail, a byte
        // that starts no character.
        Refused("nul-cell.dll", "0,a,,,,,,,,\r\n1," + kNi + Literal("\0,,,,,,,,\r\n"),
                "漢字セット nul-cell.dll の 2 行目、方向 0 の欄に制御文字 0x00 があります", "a NUL in a cell"),
        Refused("tab-cell.dll", "0,,,,a\tb,,,,,\r\n", "漢字セット tab-cell.dll の 1 行目、方向 3 の欄に制御文字 0x09 があります",
                "a tab in a cell"),
        Refused("bad-pair.dll", "0,,," + kIchi + "\x81 ,,,,,,\r\n",
                "漢字セット bad-pair.dll の 1 行目、方向 2 の欄に Shift-JIS の文字でないバイト 0x81 0x20 があります",
                "a lead byte before a space"),
        Refused("stray.dll", "0,,,,,,,,,\x80" + kNi + "\r\n",
                "漢字セット stray.dll の 1 行目、方向 8 の欄に Shift-JIS の文字でないバイト 0x80 0x93 があります",
                "a byte that starts no character"),
        Readable("one-byte.dll", "0,ab,\xb1\xb2,,,,,,,?\r\n1," + kNi + ",,,,,,,,\r\n", "one-byte printable cells, as ever"),
        Sparse("huge.dll", kMemoTooLarge),
        Fifo("pipe.dll"),
    };
}

// The lines are a set file name and then two integers. An empty file, or one line of garbage taken
// as the name, therefore fails on a missing integer, quoted as the empty text. The long line has
// valid integers after it, so there the failure comes from opening the name.
std::vector<BadInput> BadSettingsFiles()
{
    return {
        Refused("empty", "", "'' は整数ではありません", "an empty file"),
        Refused("garbage", Without(Garbage(64 << 10, 2), "\r\n"), "'' は整数ではありません", "one line of binary garbage"),
        Refused("nul", Literal("MSG.dll\r\n1\0\r\n0\r\n"), "'1?' は整数ではありません", "a NUL in an index"),
        Readable("lone-cr", "MSG.dll\r1\r-1\r", "lone CRs"),
        Refused("long-line", Repeat("x", 10 << 20) + "\r\n0\r\n0\r\n", "ファイル " + Repeat("x", 4096) + " は開けません",
                "a 10 MB set file name, read as its first 4096 bytes"),
    };
}

// The grid sizes in the notes count cells of two bytes: 10485760 bytes on one line are 5242880
// columns. The truncated text ends in half a cell, and its second row still counts.
std::vector<BadInput> BadArtTexts()
{
    std::string garbageLines;
    for (int k = 0; k < 64; ++k) {
        // About 9 of 1200 random bytes are CR or LF, so well over 1000 remain to be cut to exactly
        // 1000, which is 500 columns. Each line has its own seed, and the lone CR ends it, giving
        // 64 rows.
        garbageLines += Without(Garbage(1200, 100 + static_cast<std::uint32_t>(k)), "\r\n").substr(0, 1000) + "\r";
    }
    return {
        Readable("cr-nul.txt", kIchi + "\r" + kNi + Literal("\0\r\n\0\0\r"), "1x3"),
        Readable("garbage.txt", garbageLines, "500x64"),
        Readable("long-line.txt", Repeat(kIchi, 5 << 20), "5242880x1"),
        Readable("empty.txt", "", "0x0"),
        Readable("truncated.txt", kIchi + kNi + "\r\n" + kIchi + kNi.substr(0, 1), "2x2"),
        Sparse("huge.txt", kMemoTooLarge),
        Fifo("pipe.txt"),
    };
}

namespace {

const char* const kInvalidBitmap = "ビットマップイメージが不正です";

// libjpeg's message code and the reason the program gives for it.
std::string JpegError(int code, const std::string& reason)
{
    return "JPEG エラー #" + std::to_string(code) + ": " + reason;
}

const char* const kCut = "ファイルが途中で切れています";
// Every reader's message for a picture over the 2^28-pixel limit.
const char* const kTooLarge65535 = "画像の大きさ 65535 x 65535 は大きすぎます (上限 268435456 画素)";

// A picture whose colours change from pixel to pixel, so every block of it has a tone.
QImage Colourful(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The scaled values stay below 255: at width 40 the last column gives 39 * 255 / 40 =
            // 248.
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * y) % 256));
        }
    }
    return image;
}

// Offset of the height field of the first baseline or progressive frame header.
std::size_t FrameSizeOffset(const std::string& jpeg)
{
    // The scan starts after the two-byte start marker and goes byte by byte, without skipping
    // segments. Behind the marker at i come two length bytes, the precision at i + 4, the height
    // at i + 5 and the width at i + 7. The bound keeps these inside the string; with no frame
    // header found the result is npos.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            return i + 5;
        }
    }
    return std::string::npos;
}

std::string Jpeg(int width, int height)
{
    return EncodeJpeg(Colourful(width, height));
}


// Bit 0 is the lowest, and `at` must lie inside the string. The bytes come by value, so the
// caller's intact sample can be used again.
std::string FlipBit(std::string bytes, std::size_t at, int bit)
{
    bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
    return bytes;
}

// Red grows with x and green with y. A width or height of 0 is allowed: PackRows then asks for no
// pixel, so the divisions are not reached.
BmpLayout Bmp24(int width, int height)
{
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = 24;
    layout.pixels = PackRows(width, height, 24, [width, height](int x, int y) {
        return static_cast<std::uint32_t>(x * 255 / width) << 16 | static_cast<std::uint32_t>(y * 255 / height) << 8;
    });
    return layout;
}

// The colour count in the header is given apart from the palette, so the two can disagree. The
// indices run past a short palette: pixel (1, 0) has index 37, while the short one holds 4
// colours.
BmpLayout Bmp8(int width, int height, std::vector<std::uint32_t> palette, std::uint32_t coloursUsed)
{
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = 8;
    layout.palette = std::move(palette);
    layout.coloursUsed = coloursUsed;
    layout.pixels = PackRows(width, height, 8, [](int x, int y) { return static_cast<std::uint32_t>((x * 37 + y * 11) % 256); });
    return layout;
}

// Compression 3 means bit fields, and makes BuildBmp write the three masks behind the header.
BmpLayout Bmp16(int width, int height, std::array<std::uint32_t, 3> masks)
{
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = 16;
    layout.compression = 3;
    layout.masks = masks;
    layout.pixels = PackRows(width, height, 16, [](int x, int y) { return static_cast<std::uint32_t>(x * 2011 + y * 977) & 0xFFFF; });
    return layout;
}

// Compression 1 is 8-bit run-length coding. The data goes in already coded and is not compared
// with the size, so two bytes can stand for a picture of any claimed size.
BmpLayout Rle8(int width, int height, std::string data)
{
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = 8;
    layout.compression = 1;
    layout.palette = GreyPalette(256);
    layout.pixels = std::move(data);
    return layout;
}

BadInput Picture(std::string name, std::string bytes, std::string note)
{
    return Readable(std::move(name), std::move(bytes), std::move(note));
}

}  // namespace

// The expected messages fix an order of checks: 65535 x 65535 meets the program's pixel limit
// before libjpeg's limit on a side. 65535 x 1 passes the first and fails the second. 16000 x 16000
// is 256000000 pixels and passes both, and 16384 x 16384 is exactly the 268435456 allowed.
std::vector<BadInput> BadPictures()
{
    const std::string jpeg = Jpeg(40, 30);
    const std::string bmp = BuildBmp(Bmp24(40, 30));
    // The length is given because the first byte is a NUL, which would otherwise end the text at
    // once.
    const std::string endOfBitmap("\0\1", 2);
    BmpLayout planes = Bmp24(4, 3);
    std::string planesBytes = BuildBmp(planes);
    planesBytes[26] = 0;  // the header's plane count, which must be 1
    // The pixels are packed for 1 x 1, three bytes padded to four, and the size is overwritten
    // afterwards, so no huge picture is ever built.
    BmpLayout claimed = Bmp24(1, 1);
    claimed.width = 65535;
    claimed.height = 65535;
    std::string v3Header = BuildBmp(Bmp24(4, 3));
    // 52 fits the low byte of the little-endian size field; the pixel offset and the data stay as
    // built.
    v3Header[14] = 52;  // an information header size the bitmap reader does not know
    // Two flips worth tracing: bit 0 of the precision, the byte before the height, turns 8 into 9.
    // Bit 0 of byte 19, the second byte of the bitmap's width, turns 40 into 296, so 30 rows need
    // 26640 bytes where 3600 are present.
    return {
        Refused("cut-header.jpg", jpeg.substr(0, 20), JpegError(JERR_INPUT_EOF, kCut), "cut inside the headers"),
        Refused("cut-half.jpg", jpeg.substr(0, jpeg.size() / 2), JpegError(JERR_INPUT_EOF, kCut), "cut in the middle"),
        Refused("flipped-precision.jpg", FlipBit(jpeg, FrameSizeOffset(jpeg) - 1, 0), JpegError(JERR_BAD_PRECISION, "8 ビット以外の精度 (12 ビットなど) の JPEG は処理できません"),
                "a bit flipped in the sample precision"),
        Picture("flipped-scan.jpg", FlipBit(jpeg, jpeg.size() - 40, 3), "40 x 30"),
        Refused("65535.jpg", WithFrameSize(jpeg, 65535, 65535), kTooLarge65535, "a header of 65535 x 65535"),
        Refused("65535x1.jpg", WithFrameSize(jpeg, 65535, 1), JpegError(JERR_IMAGE_TOO_BIG, "画像が大きすぎます"),
                "a side over libjpeg's 65500 in a picture within the pixel limit"),
        Refused("16000.jpg", WithFrameSize(jpeg, 16000, 16000), JpegError(JWRN_HIT_MARKER, "画像データが途中で終わっています"),
                "a header of 16000 x 16000 over the data of 40 x 30: the data ends early"),
        Refused("zero-width.jpg", WithFrameSize(jpeg, 0, 30), JpegError(JERR_EMPTY_IMAGE, "画像が入っていません"), "no pixels"),
        Picture("bitmap-bytes.jpg", bmp, "40 x 30"),  // a bitmap under a JPEG name is read as the bitmap it is
        Refused("text-bytes.jpg", "no picture at all\n", JpegError(JERR_NO_SOI, "JPEG ファイルではありません"),
                "bytes of no known picture under a JPEG name"),
        Refused("empty.jpg", "", JpegError(JERR_INPUT_EOF, kCut), "an empty file: it ends before the picture does"),
        Picture("1x1.jpg", Jpeg(1, 1), "1 x 1"),
        Picture("one-high.jpg", Jpeg(50, 1), "50 x 1"),

        Refused("cut-header.bmp", bmp.substr(0, 20), kInvalidBitmap, "cut inside the headers"),
        Refused("cut-half.bmp", bmp.substr(0, bmp.size() / 2), kInvalidBitmap, "cut in the middle"),
        Refused("flipped-width.bmp", FlipBit(bmp, 19, 0), kInvalidBitmap, "a bit flipped in the width: rows past the end"),
        Picture("flipped-pixel.bmp", FlipBit(bmp, bmp.size() - 100, 7), "40 x 30"),
        Refused("65535.bmp", BuildBmp(claimed), kTooLarge65535, "a header of 65535 x 65535 over 4 bytes of pixels"),
        Refused("65535-rle.bmp", BuildBmp(Rle8(65535, 65535, endOfBitmap)), kTooLarge65535,
                "65535 x 65535 in a few bytes of run-length data"),
        Refused("zero-width.bmp", BuildBmp(Bmp24(0, 30)), kInvalidBitmap, "no columns"),
        Refused("zero-height.bmp", BuildBmp(Bmp24(40, 0)), kInvalidBitmap, "no rows"),
        Refused("planes.bmp", planesBytes, kInvalidBitmap, "a plane count of 0"),
        Refused("v3-header.bmp", v3Header, kInvalidBitmap, "an information header of 52 bytes"),
        Picture("short-palette.bmp", BuildBmp(Bmp8(16, 8, GreyPalette(4), 4)), "16 x 8"),
        Refused("long-palette.bmp", BuildBmp(Bmp8(16, 8, GreyPalette(4), 100000)), kInvalidBitmap,
                "a palette of 100000 colours claimed, 4 given"),
        Picture("zero-masks.bmp", BuildBmp(Bmp16(8, 4, {0, 0, 0})), "8 x 4"),
        Picture("overlapping-masks.bmp", BuildBmp(Bmp16(8, 4, {0xFFFF, 0xFFFF, 0xFFFF})), "8 x 4"),
        Picture("1x1.bmp", BuildBmp(Bmp24(1, 1)), "1 x 1"),
        Picture("one-high.bmp", BuildBmp(Bmp24(50, 1)), "50 x 1"),
        Picture("largest-rle.bmp", BuildBmp(Rle8(16384, 16384, endOfBitmap)), "16384 x 16384"),
        Fifo("pipe.bmp"),
        Fifo("pipe.jpg"),
    };
}

// The old name is removed first: mkfifo fails on an existing name, and opening a leftover pipe for
// writing would wait for a reader. Failures are not reported to the caller.
void WriteInput(const BadInput& input)
{
    ::unlink(input.name.c_str());
    switch (input.kind) {
    case BadInput::Kind::Bytes: {
        std::ofstream out(input.name, std::ios::binary | std::ios::trunc);
        out.write(input.bytes.data(), static_cast<std::streamsize>(input.bytes.size()));
        break;
    }
    case BadInput::Kind::Sparse: {
        const int fd = ::open(input.name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            // Growing the empty file leaves a hole that reads as zeros. The result is named just
            // to keep the compiler from warning that it is ignored.
            [[maybe_unused]] const int rc = ::ftruncate(fd, static_cast<off_t>(input.size));
            ::close(fd);
        }
        break;
    }
    case BadInput::Kind::Fifo:
        ::mkfifo(input.name.c_str(), 0644);
        break;
    }
}

// The JPEG must contain a frame header, since the offset is used unchecked, and both sides must
// fit 16 bits. JPEG stores them high byte first, height before width: 16000 becomes 0x3E 0x80. The
// image data is left alone.
std::string WithFrameSize(std::string jpeg, int width, int height)
{
    const std::size_t at = FrameSizeOffset(jpeg);
    jpeg[at] = static_cast<char>(height >> 8);
    jpeg[at + 1] = static_cast<char>(height & 0xFF);
    jpeg[at + 2] = static_cast<char>(width >> 8);
    jpeg[at + 3] = static_cast<char>(width & 0xFF);
    return jpeg;
}
