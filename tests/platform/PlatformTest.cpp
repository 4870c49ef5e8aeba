/*
 * Checks the platform layer piece by piece: Shift-JIS conversion, error messages, strict integer
 * parsing, file names, file access and seeded random numbers. The file tests make a TempFolder
 * first and then use relative names, which works because it becomes the current folder of the
 * process. Two things outlast a single call: the failure limit from SetSaveFailureAfterBytes,
 * which must be set back, and the lock from SaveLock, which must be released before the saving
 * threads are joined.
 */
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/IntText.h"
#include "platform/PlatformError.h"
#include "platform/RandomGenerator.h"
#include "platform/ShiftJis.h"
#include "support/TempFolder.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

TEST(ShiftJis, RoundTripsJapaneseAndMarksWhatCp932CannotHold)
{
    EXPECT_EQ(Utf8ToSjis("漢字"), "\x8a\xbf\x8e\x9a");
    EXPECT_EQ(SjisToUtf8("\x8a\xbf\x8e\x9a"), "漢字");
    EXPECT_EQ(Utf8ToSjis("①～"), "\x87\x40\x81\x60");  // NEC and IBM extensions of code page 932
    EXPECT_EQ(Utf8ToSjis("a😀b"), "a?b");
    // The literal is split because b is a hex digit: "\xffb" would be read as one escape.
    EXPECT_EQ(Utf8ToSjis("a\xff" "b"), "a?b");           // broken UTF-8
    EXPECT_EQ(SjisToUtf8("a\x81"), "a?");                  // lead byte cut off at the end
    // Only the lead byte turns into '?'; 0x40 is then read again as '@'.
    EXPECT_EQ(SjisToUtf8(std::string("\x85\x40", 2) + "A"), "?@A");  // unassigned pair
}

TEST(ShiftJis, ReadingCharByCharGivesWhatTheCodecGives)
{
    // Every pair a lead byte can start, broken pairs, stray trail bytes and a lead byte at the
    // end: read char by char, the text is what SjisToUtf8 makes of it whole.
    std::string sjis;
    for (int lead : {0x81, 0x85, 0x88, 0x9F, 0xE0, 0xEA, 0xF0, 0xFC}) {
        for (int trail = 0; trail < 256; ++trail) {
            sjis += static_cast<char>(lead);
            sjis += static_cast<char>(trail);
            // The 'a' ends each group: a trail byte left over from a broken pair can at most join
            // with the 'a', not with the next lead byte, so the groups stay independent.
            sjis += "a";
        }
    }
    for (int b = 1; b < 256; ++b) {
        sjis += static_cast<char>(b);
    }
    sjis += "\x88";
    std::u16string read;
    for (size_t at = 0; at < sjis.size();) {
        const SjisChar c = ReadSjisChar(sjis, at);
        // A count of 0 would keep the loop on the same byte for ever, so this has to come before
        // the step.
        ASSERT_TRUE(c.bytes == 1 || c.bytes == 2);
        read += c.unit;
        at += static_cast<size_t>(c.bytes);
    }
    const std::string utf8 = SjisToUtf8(sjis);
    EXPECT_EQ(QString::fromStdU16String(read), QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

TEST(PlatformError, MessagesInTheProgramsWords)
{
    EXPECT_EQ(PlatformMessages::NotAnInteger("\x8a\xbf"), "'漢' は整数ではありません");
    EXPECT_EQ(PlatformMessages::CannotOpen("MSG.dll"), "ファイル MSG.dll は開けません");
    EXPECT_EQ(PlatformMessages::CannotCreate("a.txt"), "ファイル a.txt を作成できません");
    // The error box shows the message as a C string: a NUL read from a file must not end it.
    const EPlatformError withNul(PlatformMessages::NotAnInteger(std::string("1\0x", 3)));
    EXPECT_STREQ(withNul.what(), "'1?x' は整数ではありません");
}

TEST(IntText, StrictConversion)
{
    // The lowest int is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
    // In rows with ok false the value is a filler that is not compared.
    const struct {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0", true, 0},       {"-7", true, -7},      {"+5", true, 5},     {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},      {"2147483648", false, 0}, {"", false, 0},
        {" 1", false, 0},     {"1 ", false, 0},      {"1a", false, 0},    {"-", false, 0}, {"0x10", false, 0},
    };
    for (const auto& c : cases) {
        int value = 0;
        EXPECT_EQ(TryStrToInt(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(StrToInt(c.text), c.value);
        } else {
            EXPECT_THROW(StrToInt(c.text), EPlatformError) << c.text;
        }
    }
    try {
        StrToInt("");
        FAIL();
    } catch (const EPlatformError& e) {
        EXPECT_STREQ(e.what(), "'' は整数ではありません");
    }
}

TEST(FileNames, ExtensionRule)
{
    // The name is cut at its last dot and the ending is added as given, with or without a dot of
    // its own: "art.txt" and "01.txt" give "art01.txt". A dot in a folder name does not count, so
    // "dir.d/file" only grows. In the mask list just the last ".jpeg" is replaced.
    const struct {
        const char* name;
        const char* ending;
        const char* result;
    } cases[] = {
        {"cat.bmp", ".txt", "cat.txt"},          {"a.b.bmp", ".txt", "a.b.txt"},
        {"noext", ".txt", "noext.txt"},          {"dir.d/file", ".txt", "dir.d/file.txt"},
        {"dir.d\\file", "_P.Jpg", "dir.d\\file_P.Jpg"}, {"c:file", ".ini", "c:file.ini"},
        {"art.txt", "01.txt", "art01.txt"},      {"*.bmp;*.jpg;*.jpeg", "01.txt", "*.bmp;*.jpg;*01.txt"},
        {"/usr/bin/tessarune", ".ini", "/usr/bin/tessarune.ini"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChangeFileExt(c.name, c.ending), c.result) << c.name;
    }
}

TEST(Files, ExistenceListingAndMasks)
{
    TempFolder folder;
    folder.Write("b.JPG", "x");
    folder.Write("A.bmp", "x");
    folder.Write("c.jpeg", "x");
    folder.Write("d.txt", "x");
    folder.Write(".hidden.bmp", "x");
    ::mkdir("folder.bmp", 0755);
    EXPECT_TRUE(NameExists("A.bmp"));
    EXPECT_FALSE(NameExists("folder.bmp"));
    EXPECT_FALSE(NameExists("missing.bmp"));
    EXPECT_FALSE(NameExists(""));
    // "b.JPG" shows that case is ignored; folder.bmp and .hidden.bmp have a fitting ending but are
    // left out.
    EXPECT_EQ(ListFilesByMask(".", "*.bmp;*.jpg;*.jpeg"), (std::vector<std::string> {"A.bmp", "b.JPG", "c.jpeg"}));
    EXPECT_EQ(ListFilesByMask(".", "*.txt"), std::vector<std::string> {"d.txt"});
    EXPECT_TRUE(MatchesMask("photo.Jpeg", "*.bmp;*.jpg;*.jpeg"));
    EXPECT_FALSE(MatchesMask("photo.jpgx", "*.jpg"));
    EXPECT_TRUE(MatchesMask("a1.txt", "a?.txt"));
}

TEST(Files, ReadWholeFileRefusesWhatItCannotOpenOrHold)
{
    TempFolder folder;
    folder.Write("f", std::string("a\0b", 3));
    EXPECT_EQ(ReadWholeFile("f"), std::string("a\0b", 3));
    EXPECT_THROW(ReadWholeFile("missing"), EPlatformError);
    ::mkdir("dir", 0755);
    EXPECT_THROW(ReadWholeFile("dir"), EPlatformError);
    try {
        ReadWholeFile("f", 2, "too large");
        FAIL();
    } catch (const EPlatformError& e) {
        EXPECT_STREQ(e.what(), "too large");
    }
}

TEST(Files, SaveReplacesKeepingPermissionsAndLinks)
{
    TempFolder folder;
    folder.Write("target.txt", "old");
    ::chmod("target.txt", 0640);
    ::symlink("target.txt", "link.txt");
    SaveWholeFile("link.txt", "new bytes");
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and could not show that a file had
    // taken the link's place.
    ASSERT_EQ(::lstat("link.txt", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(folder.Read("target.txt"), "new bytes");
    ASSERT_EQ(::stat("target.txt", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    SaveWholeFile("fresh.txt", "");
    EXPECT_TRUE(NameExists("fresh.txt"));
    EXPECT_EQ(ListFilesByMask(".", "*"), (std::vector<std::string> {"fresh.txt", "link.txt", "target.txt"}));
}

TEST(Files, FailedSaveLeavesTheOldFileIntact)
{
    TempFolder folder;
    folder.Write("keep.txt", "precious");
    const std::string big(3 << 20, 'x');
    // The text is 3145728 bytes and the save fails after 1048576, so the error comes when part of
    // the new bytes is already written.
    SetSaveFailureAfterBytes(1 << 20);
    try {
        SaveWholeFile("keep.txt", big);
        FAIL();
    } catch (const EPlatformError& e) {
        EXPECT_STREQ(e.what(), "ファイル keep.txt を作成できません。ディスクの空き容量が足りません");
    }
    // -1 lifts the limit, which would otherwise also hit later saves in this process.
    SetSaveFailureAfterBytes(-1);
    EXPECT_EQ(folder.Read("keep.txt"), "precious");
    EXPECT_EQ(ListFilesByMask(".", "*"), std::vector<std::string> {"keep.txt"});
    int entries = 0;  // the half-written file beside it is gone too
    // ListFilesByMask leaves out hidden names, so the entries are counted directly.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(".")) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    folder.Write("ro.txt", "read only");
    ::chmod("ro.txt", 0444);
    EXPECT_THROW(SaveWholeFile("ro.txt", "x"), EPlatformError);
    EXPECT_EQ(folder.Read("ro.txt"), "read only");
    EXPECT_THROW(SaveWholeFile("no/such/folder.txt", "x"), EPlatformError);
    ::mkdir("adir", 0755);
    EXPECT_THROW(SaveWholeFile("adir", "x"), EPlatformError);
}

TEST(Files, NewFileSaveLeavesEveryTakenNameAlone)
{
    TempFolder folder;
    folder.Write("file.txt", "kept");
    ::symlink("file.txt", "link.txt");
    ::symlink("nowhere.txt", "dangling.txt");
    ::mkdir("adir", 0755);
    for (const char* name : {"file.txt", "link.txt", "dangling.txt", "adir"}) {
        EXPECT_FALSE(SaveNewFile(name, "new")) << name;
    }
    EXPECT_EQ(folder.Read("file.txt"), "kept");
    EXPECT_FALSE(std::filesystem::exists("nowhere.txt")) << "a link naming nothing is not followed";
    EXPECT_TRUE(SaveNewFile("fresh.txt", "new"));
    EXPECT_EQ(folder.Read("fresh.txt"), "new");
    EXPECT_THROW(SaveNewFile("no/such/folder.txt", "x"), EPlatformError);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(entry.path().filename().string());
    }
    // The iterator gives the entries in no fixed order. It also shows hidden names, so the exact
    // list proves that no temporary file is left.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"adir", "dangling.txt", "file.txt", "fresh.txt", "link.txt"}));
}

TEST(Files, NoSaveBeginsWhileTheSaveLockIsHeldWhole)
{
    // As tessarune-cli's interrupt handling holds it: a save of either kind waits, so no
    // temporary file is made, until the lock is given back.
    TempFolder folder;
    std::unique_lock<std::shared_mutex> interrupt(SaveLock());
    std::thread replacing([] { SaveWholeFile("replaced.txt", "bytes"); });
    std::thread creating([] { SaveNewFile("created.txt", "bytes"); });
    // Gives both threads time to reach the lock. A thread that starts late makes no file either,
    // so a slow machine cannot fail the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(std::filesystem::is_empty(".")) << "a save began under the lock";
    // Joining first would wait for ever, since both threads are waiting for this lock.
    interrupt.unlock();
    replacing.join();
    creating.join();
    EXPECT_EQ(folder.Read("replaced.txt"), "bytes");
    EXPECT_EQ(folder.Read("created.txt"), "bytes");
}

TEST(RandomGenerator, SeededSequencesRepeatAndStayInRange)
{
    RandomGenerator a;
    RandomGenerator b;
    a.Seed(42);
    b.Seed(42);
    int counts[3] = {};
    for (int i = 0; i < 30000; ++i) {
        const int x = a.Next(3);
        // b draws once for each draw of a, so the two stay in step. The range is checked before x
        // is used as an index.
        ASSERT_EQ(x, b.Next(3));
        ASSERT_GE(x, 0);
        ASSERT_LT(x, 3);
        ++counts[x];
    }
    for (int count : counts) {
        // 30000 draws over 3 values give 10000 each on average, with a standard deviation of about
        // 82, so 400 is nearly five of them. The seed is fixed, so the counts do not change from
        // run to run.
        EXPECT_NEAR(count, 10000, 400);
    }
    EXPECT_EQ(a.Next(1), 0);
}
