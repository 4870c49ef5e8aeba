// tessarune-cli convert: the Convert button without the window.

#include "cli/CliCommands.h"
#include "convert/LargeMemory.h"
#include "convert/PictureFileConversion.h"
#include "glyph/FinePickerCache.h"
#include "platform/FileNames.h"
#include "platform/IntText.h"
#include "platform/ProgramFolders.h"
#include "platform/RandomGenerator.h"
#include "platform/ShiftJis.h"
#include "table/CharacterTable.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

const char* const kConvertUsage =
    "usage: tessarune-cli convert [--set FILE] [--block N] [--seed S] [--pick standard|fine]\n"
    "                             [--encoding sjis|utf-8] [-o OUT] PICTURE\n"
    "\n"
    "Turns PICTURE (.bmp, .jpg, .jpeg) into character art, as the Convert button does: one\n"
    "double-byte character per N x N block, one line per row of blocks, each line ended by\n"
    "CR LF.\n"
    "\n"
    "  --set FILE         the set file holding the character table (default: MSG.dll); a\n"
    "                     name not in the current folder is looked up in\n"
    "                     $XDG_DATA_HOME/tessarune, then in the installed share/tessarune\n"
    "  --block N          block size in pixels; 1 gives one character per pixel, 0 or less\n"
    "                     an empty result (default: the size the window starts with for this\n"
    "                     picture when characters are adjusted automatically)\n"
    "  --seed S           seed of the random choice among the characters of a table cell, a\n"
    "                     number 0 .. 18446744073709551615; the same arguments and seed give\n"
    "                     the same bytes (default: the clock)\n"
    "  --pick RULE        how characters are picked: standard (default) by each block's\n"
    "                     darkness and direction, a random one of the table cell's characters;\n"
    "                     fine by the ink of each character's four quadrants measured in the\n"
    "                     measuring font, the nearest to the block's quadrants, with the tone\n"
    "                     error carried to the neighbouring blocks (no random choice, so\n"
    "                     --seed makes no difference)\n"
    "  --encoding ENC     sjis (default): the bytes the program saves; utf-8: converted for\n"
    "                     a terminal\n"
    "  -o OUT             write the art to the file OUT (replaced safely); default: standard\n"
    "                     output\n"
    "  --help             show this text\n"
    "\n"
    "The decoder is chosen by the picture's file name as in the window: a name whose text\n"
    "after its first \".\" is jpg or jpeg is decoded as JPEG; any other name goes by its last\n"
    "extension, and a JPEG named like a.b.jpg cannot be converted.\n"
    "\n"
    "Exit status: 0 done; 1 the program's error (message on standard error); 2 wrong\n"
    "arguments.\n";

int WrongArguments(const std::string& why)
{
    std::fprintf(stderr, "tessarune-cli convert: %s\n\n%s", why.c_str(), kConvertUsage);
    return 2;
}

bool ParseSeed(const std::string& text, std::uint64_t& seed)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (errno == ERANGE || end != text.c_str() + text.size()) {
        return false;
    }
    seed = value;
    return true;
}

struct ConvertOptions {
    std::string setFile = "MSG.dll";
    std::optional<int> blockSize;
    std::optional<std::uint64_t> seed;
    bool utf8 = false;
    bool fine = false;
    std::string out;
    std::string picture;
};

}  // namespace

int RunConvert(const std::vector<std::string>& args)
{
    ConvertOptions options;
    bool pictureGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            std::fputs(kConvertUsage, stdout);
            return 0;
        }
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        const bool takesValue = !optionsEnded && (arg == "--set" || arg == "--block" || arg == "--seed" ||
                                                  arg == "--pick" || arg == "--encoding" || arg == "-o");
        if (takesValue) {
            if (i + 1 >= args.size()) {
                return WrongArguments(arg + " needs a value");
            }
            const std::string& value = args[++i];
            if (arg == "--set") {
                options.setFile = value;
            } else if (arg == "--block") {
                int n = 0;
                if (!TryStrToInt(value, n)) {
                    return WrongArguments("--block needs an integer, not '" + value + "'");
                }
                options.blockSize = n;
            } else if (arg == "--seed") {
                std::uint64_t seed = 0;
                if (!ParseSeed(value, seed)) {
                    return WrongArguments("--seed needs a number 0 .. 18446744073709551615, not '" + value + "'");
                }
                options.seed = seed;
            } else if (arg == "--pick") {
                if (value != "standard" && value != "fine") {
                    return WrongArguments("--pick is standard or fine, not '" + value + "'");
                }
                options.fine = value == "fine";
            } else if (arg == "--encoding") {
                if (value != "sjis" && value != "utf-8") {
                    return WrongArguments("--encoding is sjis or utf-8, not '" + value + "'");
                }
                options.utf8 = value == "utf-8";
            } else {
                options.out = value;
            }
            continue;
        }
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return WrongArguments("unknown option '" + arg + "'");
        }
        if (pictureGiven) {
            return WrongArguments("only one picture can be converted at a time");
        }
        options.picture = arg;
        pictureGiven = true;
    }
    if (!pictureGiven) {
        return WrongArguments("no picture given");
    }

    // The window's order: the set file at start-up, then the picture when it is chosen.
    CharacterTable table;
    LoadSetFile(table, FindSetFile(options.setFile, ProgramFoldersFromEnvironment()));
    RandomGenerator random;
    if (options.seed) {
        random.Seed(*options.seed);
    } else {
        random.SeedFromClock();
    }

    // The document's text: each line followed by CR LF, which is what a document filled by
    // appending holds (cells read from a set file never hold CR or LF, since the reader ends
    // lines at both). Nothing is written unless the whole conversion succeeds.
    FinePickerCache fineCache;
    const FinePicker* fine = options.fine ? &fineCache.For(table) : nullptr;
    std::string bytes;
    ConvertPictureFile(options.picture, ExtractFileName(options.picture), options.blockSize, table, random,
                       [&bytes](const std::string& line) {
                           bytes += line;
                           bytes += "\r\n";
                       },
                       [&bytes](int columns, int rows) {
                           bytes.reserve(static_cast<std::size_t>(rows) * (2 * static_cast<std::size_t>(columns) + 2));
                           AdviseHugePages(bytes.data(), bytes.capacity());
                       },
                       fine);
    if (options.utf8) {
        bytes = SjisToUtf8(bytes);
    }
    WriteOutput(options.out, bytes);
    return 0;
}
