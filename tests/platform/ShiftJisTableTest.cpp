// Every character of code page 932, both ways, against a table the program does not use:
// Python's cp932 codec (its own mapping tables, not the C library's converters the program
// calls). Set files, art and the table pages depend on each of these characters surviving a
// trip to the screen and back.

#include "platform/ShiftJis.h"
#include "support/BoundedProcess.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Code (one byte, or lead << 8 | trail) -> its character in UTF-8, for every code Python's
// cp932 codec decodes to one character. Empty when python3 cannot be run.
std::map<unsigned, std::string> ReferenceTable()
{
    const char* script =
        "import sys\n"
        "leads = set(range(0x81, 0xa0)) | set(range(0xe0, 0xfd))\n"
        "codes = [bytes([b]) for b in range(256) if b not in leads]\n"
        "codes += [bytes([l, t]) for l in sorted(leads) for t in list(range(0x40, 0x7f)) + list(range(0x80, 0xfd))]\n"
        "for c in codes:\n"
        "    try:\n"
        "        u = c.decode('cp932')\n"
        "    except UnicodeDecodeError:\n"
        "        continue\n"
        "    if len(u) == 1:\n"
        "        sys.stdout.write('%x %s\\n' % (int.from_bytes(c, 'big'), u.encode('utf-8').hex()))\n";
    const BoundedResult python = RunTool({"python3", "-c", script});
    std::map<unsigned, std::string> table;
    if (python.exitCode != 0) {
        return table;
    }
    std::istringstream lines(python.out);
    std::string codeHex;
    std::string utf8Hex;
    while (lines >> codeHex >> utf8Hex) {
        std::string utf8;
        for (std::size_t i = 0; i + 1 < utf8Hex.size(); i += 2) {
            utf8 += static_cast<char>(std::stoi(utf8Hex.substr(i, 2), nullptr, 16));
        }
        table[static_cast<unsigned>(std::stoul(codeHex, nullptr, 16))] = utf8;
    }
    return table;
}

std::string Bytes(unsigned code)
{
    return code < 0x100 ? std::string(1, static_cast<char>(code))
                        : std::string {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
}

// Which of several codes of one character code page 932 writes: a JIS X 0208 code first, then
// NEC's row 13 (lead 0x87), then IBM's extensions (0xFA..0xFC), NEC's copies of IBM's
// extensions (0xED, 0xEE) last; the lowest code among equals.
int Preference(unsigned code)
{
    const unsigned lead = code >> 8;
    return lead == 0x87 ? 1 : lead >= 0xFA && lead <= 0xFC ? 2 : lead == 0xED || lead == 0xEE ? 3 : 0;
}

}  // namespace

TEST(ShiftJis, EveryCodePage932CharacterBothWays)
{
    std::map<unsigned, std::string> table = ReferenceTable();
    ASSERT_GT(table.size(), 9000u) << "python3 is needed for the reference table: run scripts/install-deps.sh --test";
    // Python follows Windows' best-fit extension for five single bytes (0x80, 0xA0, 0xFD ..
    // 0xFF); code page 932's table leaves them unassigned, and so does the program.
    for (const unsigned extension : {0x80u, 0xA0u, 0xFDu, 0xFEu, 0xFFu}) {
        table.erase(extension);
    }

    // Decoding: every single byte and every lead/trail pair.
    int checked = 0;
    for (unsigned code = 0; code < 0x10000; ++code) {
        const unsigned lead = code >> 8;
        if (code >= 0x100 && !IsSjisLeadByte(static_cast<unsigned char>(lead))) {
            continue;
        }
        if (code < 0x100 && IsSjisLeadByte(static_cast<unsigned char>(code))) {
            // A lead byte alone, cut off at the end: one "?".
            ASSERT_EQ(SjisToUtf8(Bytes(code)), "?") << std::hex << code;
            continue;
        }
        const unsigned trail = code & 0xFF;
        if (code >= 0x100 && (trail < 0x40 || trail == 0x7F || trail > 0xFC)) {
            continue;  // not a trail byte
        }
        std::string expected;
        const auto found = table.find(code);
        if (found != table.end()) {
            expected = found->second;
        } else if (code < 0x100) {
            expected = "?";
        } else {
            // An unassigned pair costs its lead byte; the trail byte is read on its own.
            const auto alone = table.find(trail);
            expected = "?" + (alone != table.end() ? alone->second : std::string("?"));
        }
        ASSERT_EQ(SjisToUtf8(Bytes(code)), expected) << std::hex << code;
        ++checked;
    }
    EXPECT_GT(checked, 11000);

    // Encoding: each character to the one code code page 932 writes for it.
    std::map<std::string, unsigned> preferred;
    for (const auto& [code, utf8] : table) {
        const auto it = preferred.find(utf8);
        if (it == preferred.end() || Preference(code) < Preference(it->second) ||
            (Preference(code) == Preference(it->second) && code < it->second)) {
            preferred[utf8] = code;
        }
    }
    std::string all;
    std::string allBytes;
    for (const auto& [code, utf8] : table) {
        ASSERT_EQ(Utf8ToSjis(utf8), Bytes(preferred[utf8])) << std::hex << code;
        all += utf8;
        allBytes += Bytes(preferred[utf8]);
    }
    // The whole table as one text, both ways.
    EXPECT_EQ(Utf8ToSjis(all), allBytes);
    EXPECT_EQ(Utf8ToSjis(SjisToUtf8(allBytes)), allBytes);

    // Everything else of the Basic Multilingual Plane becomes "?", except the look-alikes
    // Windows' conversion also writes with a JIS X 0208 code (¢ £ ¥ ¬ — ‖ ‾ − 〜), one way only.
    const std::map<char32_t, std::string> oneWay = {
        {0x00A2, "\x81\x91"}, {0x00A3, "\x81\x92"}, {0x00A5, "\x5c"},     {0x00AC, "\x81\xca"}, {0x2014, "\x81\x5c"},
        {0x2016, "\x81\x61"}, {0x203E, "\x7e"},     {0x2212, "\x81\x7c"}, {0x301C, "\x81\x60"},
    };
    std::set<std::string> held;
    for (const auto& entry : table) {
        held.insert(entry.second);
    }
    for (char32_t cp = 1; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000) {
            continue;
        }
        std::string utf8;
        if (cp < 0x80) {
            utf8 = static_cast<char>(cp);
        } else if (cp < 0x800) {
            utf8 = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        } else {
            utf8 = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (cp & 0x3F))};
        }
        if (held.count(utf8) != 0) {
            continue;
        }
        const auto look = oneWay.find(cp);
        ASSERT_EQ(Utf8ToSjis("a" + utf8 + "b"), "a" + (look != oneWay.end() ? look->second : std::string("?")) + "b")
            << std::hex << static_cast<unsigned>(cp);
    }
    // Beyond it too: nothing of code page 932 lies there.
    EXPECT_EQ(Utf8ToSjis("\xf0\x9f\x98\x80\xf0\xa0\x80\x8b"), "??");
}
