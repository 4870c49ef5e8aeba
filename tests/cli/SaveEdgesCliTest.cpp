// Saves at the edges of the file system, through the real tessarune-cli: links that lead
// nowhere a file can be, names of 255 bytes, folders that are missing or closed, a full disk
// and the temporary files a killed run leaves. Each refused save names its reason and keeps
// every file that was there byte for byte; no save leaves a temporary file behind.

#include "cli/CliFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// An art and its front trim: what every successful save here writes.
const std::string kArt = "abcd\r\nab\r\nabcd\r\n";
const std::string kTrimmed = "ab\r\nab\r\nabcd\r\n";
const std::string kOld = "the old file\r\n";

// Every file under the folder with its bytes, a link by where it leads.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink()) {
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}

int TemporaryFilesIn(const std::string& folder)
{
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        count += entry.path().filename().string().find(".tessarune-") != std::string::npos ? 1 : 0;
    }
    return count;
}

// Runs the trim as an ordinary user where the case is about permissions and the test runs as
// the superuser, who may write anywhere.
std::string AsUser(bool ordinary)
{
    return ordinary && ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}

struct SaveCase {
    std::string name;
    std::string setup;      // bash, in the scratch folder
    std::string target;     // -o
    int status;
    std::string message;    // on standard error, after "tessarune-cli: "
    std::map<std::string, std::string> changed;  // files that get new bytes; all others stay
    bool ordinaryUser = false;
};

void RunCase(const TempFolder& folder, const SaveCase& c)
{
    SCOPED_TRACE(c.name);
    const ShellRun setup = Shell(c.setup);
    ASSERT_EQ(setup.exitCode, 0) << setup.err;
    auto expected = Contents(folder.Path());
    for (const auto& [name, bytes] : c.changed) {
        expected[name] = bytes;
    }
    const ShellRun run = Shell(AsUser(c.ordinaryUser) + "\"$CLI\" trim front -o '" + c.target + "' art.txt");
    EXPECT_EQ(run.exitCode, c.status) << run.err;
    EXPECT_EQ(run.err, c.message.empty() ? "" : "tessarune-cli: " + c.message + "\n");
    EXPECT_EQ(Contents(folder.Path()), expected);
    EXPECT_EQ(TemporaryFilesIn(folder.Path()), 0);
    Shell("chmod -R u+rwX . 2>/dev/null; find . -mindepth 1 -maxdepth 1 ! -name art.txt -exec rm -rf {} +");
}

}  // namespace

TEST(SaveEdges, LinksNamesAndFoldersSaveOrSayWhy)
{
    TempFolder folder;
    folder.Write("art.txt", kArt);
    std::string chain45 = "printf 'the old file\\r\\n' > real.txt; ln -s real.txt l45";
    for (int k = 44; k >= 0; --k) {
        chain45 += "; ln -s l" + std::to_string(k + 1) + " l" + std::to_string(k);
    }
    const std::string longAscii = std::string(251, 'a') + ".txt";  // 255 bytes
    std::string longKanji;
    for (int k = 0; k < 83; ++k) {
        longKanji += "漢";  // 3 bytes each: 249 + 4 = 253 bytes
    }
    longKanji += ".txt";
    const std::string old = "printf 'the old file\\r\\n' > ";
    const std::vector<SaveCase> cases {
        {"a loop of two links", "ln -s loopB loopA; ln -s loopA loopB", "loopA", 1,
         "ファイル loopA を作成できません。リンクが循環しているか、たどるリンクが多すぎます", {}},
        {"a chain of 46 links", chain45, "l0", 1,
         "ファイル l0 を作成できません。リンクが循環しているか、たどるリンクが多すぎます", {}},
        {"a chain of 3 links is written through", old + "real.txt; ln -s real.txt c2; ln -s c2 c1; ln -s c1 c0",
         "c0", 0, "", {{"real.txt", kTrimmed}}},
        {"a link to another folder is written through",
         "mkdir other out; " + old + "other/real.txt; ln -s ../other/real.txt out/link.txt", "out/link.txt", 0, "",
         {{"other/real.txt", kTrimmed}}},
        {"a dangling link makes the file it names", "ln -s made.txt dangling.txt", "dangling.txt", 0, "",
         {{"made.txt", kTrimmed}}},
        {"a name of 255 bytes", old + longAscii, longAscii, 0, "", {{longAscii, kTrimmed}}},
        {"a name of 83 kanji", old + longKanji, longKanji, 0, "", {{longKanji, kTrimmed}}},
        {"a name longer than the file system takes", "true", std::string(256, 'b'), 1,
         "ファイル " + std::string(256, 'b') + " を作成できません。名前が長すぎます", {}},
        {"a missing folder", "true", "no-folder/out.txt", 1,
         "ファイル no-folder/out.txt を作成できません。フォルダがありません", {}},
        {"a folder", "mkdir adir", "adir", 1, "ファイル adir を作成できません。adir はフォルダです", {}},
        {"a folder nobody may write", "mkdir -p ro && " + old + "ro/out.txt && chmod 755 . && chmod 555 ro",
         "ro/out.txt", 1, "ファイル ro/out.txt を作成できません。アクセスが拒否されました", {}, true},
    };
    // The ordinary user must reach the scratch folder and read the art.
    ::chmod(folder.Path().c_str(), 0755);
    ::chmod("art.txt", 0644);
    for (const SaveCase& c : cases) {
        RunCase(folder, c);
    }
}

// A real file system of 1 MiB, filled before the save: the old file stays, the reason is told.
TEST(SaveEdges, AFullDiskSaysSoAndKeepsTheOldFile)
{
    TempFolder folder;
    folder.Write("art.txt", kArt);
    fs::create_directory("full");
    if (::mount("tmpfs", "full", "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "mounting a small tmpfs was refused (" << std::strerror(errno)
                     << "); the full disk is tried only where the test may mount one";
    }
    struct Unmount {
        ~Unmount() { ::umount2("full", MNT_DETACH); }
    } unmount;
    folder.Write("full/out.txt", kOld);
    {
        std::ofstream filler("full/filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }
    const ShellRun run = Shell("\"$CLI\" trim front -o full/out.txt art.txt");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "tessarune-cli: ファイル full/out.txt を作成できません。ディスクの空き容量が足りません\n");
    EXPECT_EQ(folder.Read("full/out.txt"), kOld);
    EXPECT_EQ(TemporaryFilesIn("full"), 0);
}

// What a killed run left beside its target goes with the next save of that target; the
// temporary file of a run still going, and those of other targets, stay.
TEST(SaveEdges, ASaveClearsTheTemporaryFilesOfEndedRuns)
{
    TempFolder folder;
    folder.Write("art.txt", kArt);
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const std::string endedRun = ".out.txt.tessarune-" + std::to_string(ended) + "-Ab12Cd.tmp";
    const std::string runningRun = ".out.txt.tessarune-" + std::to_string(::getpid()) + "-Xy34Zw.tmp";
    const std::string otherTarget = ".other.txt.tessarune-" + std::to_string(ended) + "-Qr56St.tmp";
    const std::string notOurs = ".out.txt.tessarune-notes.tmp";
    for (const std::string& name : {endedRun, runningRun, otherTarget, notOurs}) {
        folder.Write(name, "half a file");
    }
    const ShellRun run = Shell("\"$CLI\" trim front -o out.txt art.txt");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(folder.Read("out.txt"), kTrimmed);
    EXPECT_FALSE(fs::exists(endedRun));
    EXPECT_TRUE(fs::exists(runningRun));
    EXPECT_TRUE(fs::exists(otherTarget));
    EXPECT_TRUE(fs::exists(notOurs));
}
