#include "platform/Files.h"
#include "platform/PlatformError.h"
#include "platform/ProgramFolders.h"
#include "platform/Version.h"
#include "support/ErrorMessage.h"
#include "support/OrdinaryUser.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

ProgramFolders Folders(const std::string& exe, const std::string& home, const std::string& config = {},
                       const std::string& data = {})
{
    return {exe, home, config, data};
}

void Mode(const std::string& name, fs::perms perms)
{
    fs::permissions(name, perms);
}

constexpr auto kOpen = fs::perms::all;  // 0777: any user may write
constexpr auto kReadOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

// A temporary folder laid out as a user's machine: a program in prefix/bin with the
// installed data in prefix/share/tessarune, a home folder and a working folder "cwd" (the
// current folder). Everything is open to the ordinary user the checks run as.
class ProgramFoldersTest : public ::testing::Test {
protected:
    ProgramFoldersTest()
    {
        for (const char* folder : {"prefix/bin", "prefix/share/tessarune", "home/.local/share/tessarune", "cwd"}) {
            fs::create_directories(folder);
        }
        for (const auto& entry : fs::recursive_directory_iterator(temp.Path())) {
            Mode(entry.path(), kOpen);
        }
        Mode(temp.Path(), kOpen);
        fs::current_path("cwd");
    }
    std::string Path(const std::string& name) const { return temp.Path() + "/" + name; }
    ProgramFolders Machine() const { return Folders(Path("prefix/bin/tessarune"), Path("home")); }

    TempFolder temp;
};

}  // namespace

TEST(ProgramFolders, UserFoldersFollowTheXdgRule)
{
    const struct {
        const char* config;
        const char* data;
        const char* configFolder;
        const char* dataFolder;
    } cases[] = {
        {"", "", "/home/u/.config/tessarune", "/home/u/.local/share/tessarune"},
        {"/cfg", "/dat/", "/cfg/tessarune", "/dat/tessarune"},
        {"relative", "x/y", "/home/u/.config/tessarune", "/home/u/.local/share/tessarune"},  // ignored
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        const auto folders = Folders("/opt/t/bin/tessarune", "/home/u", c.config, c.data);
        EXPECT_EQ(UserConfigFolder(folders), c.configFolder);
        EXPECT_EQ(UserDataFolder(folders), c.dataFolder);
    }
    EXPECT_EQ(InstalledDataFolder(Folders("/opt/t/bin/tessarune", "/home/u")), "/opt/t/share/tessarune");
    EXPECT_EQ(SetFileFolders(Folders("/usr/bin/tessarune", "/home/u", "", "/d")),
              (std::vector<std::string> {"/d/tessarune", "/usr/share/tessarune"}));
}

// A writable program folder keeps the settings only for a build folder's program or a
// portable copy that has its settings file already; a program installed into a prefix the
// user owns (~/.local) keeps them in the user's config folder like any installed program.
TEST_F(ProgramFoldersTest, SettingsStayBesideTheProgramOnlyInABuildFolderOrAPortableCopy)
{
    const std::string beside = Path("prefix/bin/tessarune.ini");
    const std::string config = Path("home/.config/tessarune/tessarune.ini");
    const struct {
        bool buildTree;
        bool iniBeside;
        std::string place;
    } cases[] = {
        {true, false, beside},
        {true, true, beside},
        {false, true, beside},
        {false, false, config},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.buildTree) + std::to_string(c.iniBeside));
        fs::remove(beside);
        if (c.iniBeside) {
            SaveWholeFile(beside, "own.dll\r\n");
            Mode(beside, kOpen);
        }
        auto machine = Machine();
        machine.buildTree = c.buildTree;
        OrdinaryUser user;
        const SettingsPlace place = ChooseSettingsPlace(machine);
        EXPECT_EQ(place.path, c.place);
        EXPECT_EQ(place.copyFrom, "");
    }
}

TEST(ProgramFolders, TheTestsRunFromTheirBuildFolder)
{
    // Every window test relies on it: their settings go beside the program file they name.
    EXPECT_TRUE(ProgramFoldersFromEnvironment("/nowhere/bin/tessarune").buildTree);
}

TEST_F(ProgramFoldersTest, SettingsOfAnInstalledProgramGoToTheUsersConfigFolder)
{
    Mode(Path("prefix/bin"), kReadOnly);
    {
        OrdinaryUser user;
        const SettingsPlace place = ChooseSettingsPlace(Machine());
        EXPECT_EQ(place.path, Path("home/.config/tessarune/tessarune.ini"));
        EXPECT_EQ(place.copyFrom, "");
        PrepareSettingsPlace(place);
        EXPECT_TRUE(fs::is_directory(Path("home/.config/tessarune")));
        SaveWholeFile(place.path, "MSG.dll\r\n0\r\n0\r\n\r\n\r\n");

        auto elsewhere = Machine();
        elsewhere.xdgConfigHome = Path("cfg");
        EXPECT_EQ(ChooseSettingsPlace(elsewhere).path, Path("cfg/tessarune/tessarune.ini"));
    }
    Mode(Path("prefix/bin"), kOpen);
}

TEST_F(ProgramFoldersTest, AReadOnlySettingsFileBesideTheProgramIsCopiedOnce)
{
    const std::string beside = Path("prefix/bin/tessarune.ini");
    SaveWholeFile(beside, "own.dll\r\n1\r\n0\r\ncode\r\n\r\n");
    Mode(beside, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    Mode(Path("prefix/bin"), kReadOnly);
    {
        OrdinaryUser user;
        const SettingsPlace first = ChooseSettingsPlace(Machine());
        EXPECT_EQ(first.copyFrom, beside);
        PrepareSettingsPlace(first);
        EXPECT_EQ(ReadWholeFile(first.path), "own.dll\r\n1\r\n0\r\ncode\r\n\r\n");
        // Once the user has a settings file, the one beside the program is not read again.
        SaveWholeFile(first.path, "mine.dll\r\n0\r\n0\r\n\r\n\r\n");
        const SettingsPlace next = ChooseSettingsPlace(Machine());
        EXPECT_EQ(next.copyFrom, "");
        PrepareSettingsPlace(next);
        EXPECT_EQ(ReadWholeFile(next.path), "mine.dll\r\n0\r\n0\r\n\r\n\r\n");
    }
    // A file beside the program that the user cannot read is left alone.
    fs::remove(Path("home/.config/tessarune/tessarune.ini"));
    Mode(beside, fs::perms::none);
    {
        OrdinaryUser user;
        if (::geteuid() != 0) {
            EXPECT_EQ(ChooseSettingsPlace(Machine()).copyFrom, "");
        }
    }
    Mode(Path("prefix/bin"), kOpen);
}

TEST_F(ProgramFoldersTest, AnUnreadableConfigFolderIsReportedNotReplaced)
{
    fs::create_directories(Path("home/.config/tessarune"));
    Mode(Path("home/.config"), fs::perms::none);
    Mode(Path("prefix/bin"), kReadOnly);
    SaveWholeFile(Path("prefix/bin/tessarune.ini"), "own.dll\r\n");
    {
        OrdinaryUser user;
        if (::geteuid() != 0) {
            // The place is the user's config file all the same; using it fails with the
            // messages the start-up shows, naming that file.
            SettingsPlace place = ChooseSettingsPlace(Machine());
            EXPECT_EQ(place.path, Path("home/.config/tessarune/tessarune.ini"));
            EXPECT_EQ(MessageOf([&]() { PrepareSettingsPlace(place); }).rfind("ファイル " + place.path + " を作成できません。", 0), 0u);
            place.copyFrom.clear();
            PrepareSettingsPlace(place);
            EXPECT_FALSE(NameExists(place.path));
            EXPECT_EQ(MessageOf([&]() { SaveWholeFile(place.path, "x"); }).rfind("ファイル " + place.path + " を作成できません。", 0), 0u);
        }
    }
    Mode(Path("home/.config"), kOpen);
    Mode(Path("prefix/bin"), kOpen);
}

TEST_F(ProgramFoldersTest, SetFilesAreLookedUpInTheWorkingThenTheUsersThenTheInstalledFolder)
{
    const auto machine = Machine();
    const std::string user = Path("home/.local/share/tessarune/");
    const std::string installed = Path("prefix/share/tessarune/");
    SaveWholeFile(installed + "MSG.dll", "i");
    SaveWholeFile(installed + "both.dll", "i");
    SaveWholeFile(installed + "Z.dll", "i");
    SaveWholeFile(user + "both.dll", "u");
    SaveWholeFile(user + "mine.dll", "u");
    SaveWholeFile(user + "here.dll", "u");
    SaveWholeFile("here.dll", "w");
    SaveWholeFile("a.dll", "w");
    fs::create_directory("MSG2.dll");  // a folder is not a set file

    EXPECT_EQ(FindSetFile("MSG.dll", machine), installed + "MSG.dll");
    EXPECT_EQ(FindSetFile("both.dll", machine), user + "both.dll");
    EXPECT_EQ(FindSetFile("here.dll", machine), "here.dll");
    EXPECT_EQ(FindSetFile("gone.dll", machine), "gone.dll");
    EXPECT_EQ(FindSetFile("sub/MSG.dll", machine), "sub/MSG.dll");  // a folder part is used as written
    EXPECT_EQ(FindSetFile("", machine), "");

    EXPECT_EQ(SetFileChoices(ListFilesByMask(".", "*.dll"), machine),
              (std::vector<std::string> {"a.dll", "here.dll", "both.dll", "mine.dll", "MSG.dll", "Z.dll"}));

    // A table found elsewhere is saved in the working folder; the installed one never.
    EXPECT_EQ(SetFileSaveTarget("MSG.dll", machine), "MSG.dll");
    EXPECT_EQ(SetFileSaveTarget(installed + "MSG.dll", machine), "MSG.dll");
    EXPECT_EQ(SetFileSaveTarget(Path("prefix/bin/../share/tessarune/Z.dll"), machine), "Z.dll");
    EXPECT_EQ(SetFileSaveTarget(user + "mine.dll", machine), user + "mine.dll");
    EXPECT_EQ(SetFileSaveTarget("../cwd/a.dll", machine), "../cwd/a.dll");
}

TEST(ProgramVersion, ComesFromTheBuildAsThreeNumbers)
{
    EXPECT_TRUE(std::regex_match(ProgramVersion(), std::regex(R"([0-9]+\.[0-9]+\.[0-9]+)"))) << ProgramVersion();
}
