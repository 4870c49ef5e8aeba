// Writes the seed corpora of the fuzz targets: a few small, valid files of each kind the
// readers take, made here so the fuzz run needs no files from elsewhere.
//
// usage: make-fuzz-seeds FOLDER    (writes FOLDER/<target>/<seed>)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kIchi = "\x88\xea";  // 一
const std::string kNi = "\x93\xf1";    // 二
const std::string kHito = "\x90\x6c";  // 人
const std::string kToi = "\x96\xe2";   // 問

struct Seed {
    std::string target;
    std::string name;
    std::string bytes;
};

// The document target reads a 2-byte big-endian length, that many bytes of text, then a
// script of operations: an operation byte, a 2-byte line index and, for replace, append and
// loading, a 2-byte length and the bytes.
std::string Length(std::size_t n)
{
    return std::string {static_cast<char>(n >> 8 & 0xff), static_cast<char>(n & 0xff)};
}

std::string DocumentScript(const std::string& text, const std::string& operations)
{
    return Length(text.size()) + text + operations;
}

std::string Operation(int operation, int line, const std::string& bytes = {})
{
    std::string op(1, static_cast<char>(operation));
    op += Length(static_cast<std::size_t>(line + 1));  // the index is read as -1 + value
    if (operation == 0 || operation == 2 || operation == 4) {
        op += Length(bytes.size()) + bytes;
    }
    return op;
}

std::vector<Seed> TextSeeds()
{
    std::string rows51;
    for (int r = 0; r <= 50; ++r) {
        rows51 += std::to_string(r) + "," + (r % 2 ? kIchi : kNi) + ",,,,,,,," + kHito + "\r\n";
    }
    const std::string art = kIchi + kNi + kHito + "\r\n" + kNi + kHito + kIchi + "\r\n" + kToi + kToi + "\r\n";
    return {
        {"SetFileFuzz", "one-row", "0,,,,,,,,,\r\n"},
        {"SetFileFuzz", "three-rows", "0,,,,,,,,,\r\n12," + kIchi + kNi + ",,,,,,,," + kHito + "\r\n-3,a,b,c,d,e,f,g,h,i,j\r\n"},
        {"SetFileFuzz", "malformed", "5," + kIchi + "," + kNi + "\n5," + kIchi + "\r7\r\n"},
        {"SetFileFuzz", "51-rows", rows51},
        {"SettingsFuzz", "default", std::string("MSG.dll\r\n0\r\n0\r\n\r\n\r\n")},
        {"SettingsFuzz", "applied", std::string("other.dll\r\n1\r\n-1\r\ncode\r\n\r\n")},
        {"SettingsFuzz", "odd", std::string("set.dll\n+5\r-7\r\n\r\nextra\r\n")},
        {"DocumentFuzz", "art", DocumentScript(art, "")},
        {"DocumentFuzz", "edits", DocumentScript(art, Operation(0, 1, kToi) + Operation(1, 0) + Operation(2, 0, kHito) +
                                                          Operation(1, 1) + Operation(2, 0, ""))},
        {"DocumentFuzz", "line-ends", DocumentScript("a\rb\nc\r\n\r\n\x81\r\n", Operation(0, 2, "x\ry") + Operation(4, 0, ""))},
    };
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-fuzz-seeds FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const auto& seed : TextSeeds()) {
        std::filesystem::create_directories(root / seed.target);
        std::ofstream(root / seed.target / seed.name, std::ios::binary) << seed.bytes;
    }
    return 0;
}
