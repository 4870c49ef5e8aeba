#include "support/BadInputs.h"

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kIchi = "\x88\xea";  // 一
const std::string kNi = "\x93\xf1";    // 二
const std::uint64_t kBeyondDocumentLimit = (std::uint64_t {1} << 30) + 1;
const char* const kMemoTooLarge = "文字列の大きさが メモ の制限を越えました";

// A literal's bytes, NULs included.
template <std::size_t N>
std::string Literal(const char (&text)[N])
{
    return std::string(text, N - 1);
}

std::string Repeat(const std::string& piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t k = 0; k < times; ++k) {
        out += piece;
    }
    return out;
}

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

BadInput Readable(std::string name, std::string bytes, std::string note)
{
    return {std::move(name), BadInput::Kind::Bytes, std::move(bytes), 0, "", std::move(note)};
}

BadInput Refused(std::string name, std::string bytes, std::string message, std::string note)
{
    return {std::move(name), BadInput::Kind::Bytes, std::move(bytes), 0, std::move(message), std::move(note)};
}

BadInput Sparse(std::string name, std::string message)
{
    return {std::move(name), BadInput::Kind::Sparse, "", kBeyondDocumentLimit, std::move(message), "larger than a document takes"};
}

BadInput Fifo(const std::string& name)
{
    return {name, BadInput::Kind::Fifo, "", 0, "ファイル " + name + " は開けません", "a named pipe"};
}

}  // namespace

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

std::vector<BadInput> BadSetFiles()
{
    std::string rows200;
    for (int r = 0; r < 200; ++r) {
        rows200 += std::to_string(r) + "," + kIchi + ",,,,,,,,\r\n";
    }
    const std::string tenMegabyteLine = "1," + Repeat(kIchi, 5 << 20) + ",,,,,,,,\r\n";
    return {
        // One line of garbage without a comma: its level is the empty text.
        Refused("garbage.dll", Without(Garbage(64 << 10, 1), "\r\n,"), "'' は整数ではありません", "binary garbage"),
        Refused("rows200.dll", rows200, "漢字セット rows200.dll は 101 行を超えているため読み込めません", "200 lines"),
        Readable("long-line.dll", "0," + kNi + ",,,,,,,,\r\n" + tenMegabyteLine, "a 10 MB line"),
        Refused("nul.dll", Literal("0,a,,,,,,,,\r\n1\0,b,,,,,,,,\r\n"), "'1?' は整数ではありません", "a NUL in a level"),
        Readable("lone-cr.dll", "0,a,,,,,,,,\r1," + kNi + ",,,,,,,,\r", "lone CRs"),
        Readable("truncated.dll", "0," + kIchi + ",,,,,,,,\r\n1," + kNi + kIchi.substr(0, 1), "cut inside a character"),
        Sparse("huge.dll", kMemoTooLarge),
        Fifo("pipe.dll"),
    };
}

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

std::vector<BadInput> BadArtTexts()
{
    std::string garbageLines;
    for (int k = 0; k < 64; ++k) {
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
