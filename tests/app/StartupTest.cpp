#include "app/Unit1.h"
#include "picture/PixelLimit.h"
#include "picture/SourcePicture.h"
#include "platform/Files.h"
#include "platform/Version.h"
#include "support/OrdinaryUser.h"
#include "support/RecordingDialogs.h"
#include "support/TempFolder.h"

#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace {

const std::string kDefaultSettings("MSG.dll\r\n0\r\n0\r\n\r\n\r\n");

// A working folder with the program file in its "bin" folder, so the settings file is
// bin/tessarune.ini while set files come from the working folder.
class StartupTest : public ::testing::Test {
protected:
    StartupTest()
    {
        std::filesystem::create_directory("bin");
        // Row 2's level is the density of "漢", which start-up measures, so no box appears.
        folder.Write("MSG.dll", "0,a,,,,,,,,\r\n1,b,,,,,,,,\r\n32,c,,,,,,,,\r\n");
    }
    std::unique_ptr<TForm1> Start() { return std::make_unique<TForm1>(folder.Path() + "/bin/tessarune"); }
    std::string Ini() const { return folder.Read("bin/tessarune.ini"); }
    void WriteIni(const std::string& bytes) { folder.Write("bin/tessarune.ini", bytes); }

    TempFolder folder;
    RecordingDialogs dialogs;
};

}  // namespace

TEST_F(StartupTest, FirstStartWritesTheDefaultSettingsAndOpensOnPageZero)
{
    auto form = Start();
    EXPECT_EQ(Ini(), kDefaultSettings);
    EXPECT_EQ(Ini().size(), 19u);
    EXPECT_TRUE(dialogs.Boxes.empty()) << dialogs.Boxes.front();
    EXPECT_EQ(form->ComboBox1->Text(), "MSG.dll");
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 0);
    EXPECT_EQ(form->RadioGroup2->ItemIndex(), 0);
    EXPECT_EQ(form->Notebook1->currentIndex(), 0);
    EXPECT_EQ(form->TabSet1->TabIndex(), 0);
    EXPECT_EQ(form->Panel11->Caption(), folder.Path() + "/bin/tessarune.ini");
    EXPECT_EQ(form->Panel13->Caption(), "2010/01/10★Velkoria");
    EXPECT_EQ(form->Panel13->Widget()->toolTip().toStdString(), std::string("Tessarune ") + ProgramVersion());
    EXPECT_EQ(form->Table.MaxRow, 2);
    EXPECT_EQ(form->Table.KanjiTable[1][0], "b");
    EXPECT_EQ(form->windowTitle().toStdString(), "Tessarune");
    EXPECT_EQ(form->AccessCode(), "Quintbel");
    EXPECT_EQ(form->GlyphCellSize, 133);
    EXPECT_EQ(form->Image4->Width(), 134);
    EXPECT_EQ(form->Image4->Height(), 134);
    EXPECT_EQ(form->ComboBox1->Items(), std::vector<std::string> {"MSG.dll"});
}

TEST_F(StartupTest, IndicesAreClampedAndWrittenBackByAnApply)
{
    WriteIni("MSG.dll\r\n5\r\n-7\r\ncode\r\nignored\r\nignored too\r\n");
    auto form = Start();
    EXPECT_EQ(form->RadioGroup1->ItemIndex(), 1);
    EXPECT_EQ(form->RadioGroup2->ItemIndex(), -1);
    EXPECT_EQ(form->AccessCode(), "code");
    form->Button7Click();
    // Line 6 is the picture orientation's line, kept as read (anything but "0" means on);
    // the pixel limit's line after it is written with it, empty.
    EXPECT_EQ(Ini(), "MSG.dll\r\n1\r\n-1\r\ncode\r\n\r\nignored too\r\n\r\n");
    EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"info: 設定を有効にしました。"});
}

TEST_F(StartupTest, PictureLinesAreKeptAndSetTheOrientationAndTheLimit)
{
    // A 30 x 20 TIFF whose orientation tag turns it a quarter.
    QImageWriter writer("turned.tiff", "tiff");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(qRgb(90, 90, 90));
    ASSERT_TRUE(writer.write(picture));
    WriteIni("MSG.dll\r\n0\r\n0\r\n\r\n\r\n0\r\n5000\r\n");
    auto form = Start();
    EXPECT_FALSE(form->AutoOrient);
    EXPECT_EQ(PixelLimit(), 5000);
    RunEvent([&]() { form->Edit2->SetText("turned.tiff"); });
    EXPECT_EQ(form->Image1->Width(), 30);
    form->Button7Click();
    EXPECT_EQ(Ini(), "MSG.dll\r\n0\r\n0\r\n\r\n\r\n0\r\n5000\r\n");
    // Without the lines: on, the full limit, and the file keeps its 19 bytes.
    WriteIni("MSG.dll\r\n0\r\n0\r\n\r\n\r\n");
    form = Start();
    EXPECT_TRUE(form->AutoOrient);
    EXPECT_EQ(PixelLimit(), SourcePicture::kMaxPixels);
    dialogs.Take();
    RunEvent([&]() { form->Edit2->SetText("turned.tiff"); });
    EXPECT_EQ(form->Image1->Width(), 20);
    EXPECT_EQ(dialogs.Take(), std::vector<std::string> {});
    form->Button7Click();
    EXPECT_EQ(Ini(), "MSG.dll\r\n0\r\n0\r\n\r\n\r\n");
}

TEST_F(StartupTest, PickingRuleIsLineFiveAndOnlyItsOwnValueMeansFine)
{
    struct Case {
        const char* ini;
        int index;              // RadioGroup3 after start-up
        const char* written;    // the settings file after an apply
    };
    const Case cases[] = {
        {"MSG.dll\r\n0\r\n0\r\n\r\n1\r\n", 1, "MSG.dll\r\n0\r\n0\r\n\r\n1\r\n"},
        {"MSG.dll\r\n0\r\n0\r\n\r\n\r\n", 0, "MSG.dll\r\n0\r\n0\r\n\r\n\r\n"},
        {"MSG.dll\r\n0\r\n0\r\n", 0, "MSG.dll\r\n0\r\n0\r\n\r\n\r\n"},
        {"MSG.dll\r\n0\r\n0\r\n\r\nfine\r\n", 0, "MSG.dll\r\n0\r\n0\r\n\r\n\r\n"},
        {"MSG.dll\r\n0\r\n0\r\n\r\n2\r\n", 0, "MSG.dll\r\n0\r\n0\r\n\r\n\r\n"},
    };
    for (const Case& c : cases) {
        WriteIni(c.ini);
        auto form = Start();
        EXPECT_EQ(form->RadioGroup3->ItemIndex(), c.index) << c.ini;
        EXPECT_TRUE(dialogs.Boxes.empty()) << c.ini << dialogs.Boxes.front();
        EXPECT_EQ(form->PickingRule() != nullptr, c.index == 1) << c.ini;
        form->Button7Click();
        EXPECT_EQ(Ini(), c.written) << c.ini;
        dialogs.Take();
    }
    // Choosing "精密" on the page and applying stores it.
    WriteIni(kDefaultSettings);
    auto form = Start();
    form->RadioGroup3->SetItemIndex(1);
    form->Button7Click();
    EXPECT_EQ(Ini(), "MSG.dll\r\n0\r\n0\r\n\r\n1\r\n");
    EXPECT_EQ(form->RadioGroup3->ItemIndex(), 1);
}

TEST_F(StartupTest, ApplyingKeepsTheDocumentAndReturnsToPageZero)
{
    auto form = Start();
    form->Memo1->Lines().Append("art");
    form->TabSet1->SetTabIndex(3);
    EXPECT_EQ(form->Notebook1->currentIndex(), 3);
    folder.Write("late.dll", "0,z,,,,,,,,\r\n");
    form->Button7Click();
    form->Button7Click();
    EXPECT_EQ(form->Memo1->ConstLines().Text(), "art\r\n");
    EXPECT_EQ(form->Notebook1->currentIndex(), 0);
    EXPECT_EQ(form->TabSet1->TabIndex(), 0);
    // The set-file list is read once: a file added later is not offered, each one once.
    EXPECT_EQ(form->ComboBox1->Items(), std::vector<std::string> {"MSG.dll"});
    form->ComboBox1->SetText("late.dll");
    form->Button7Click();
    EXPECT_EQ(form->Table.MaxRow, 0);
    EXPECT_EQ(form->Table.KanjiTable[0][0], "z");
    EXPECT_EQ(form->Table.KanjiTable[1][0], "b");  // rows past the new last row stay
}

TEST_F(StartupTest, FailingSteps)
{
    struct Case {
        const char* name;
        std::string ini;  // "" : no settings file
        bool fifo;
        const char* message;
        const char* setFileName;
        const char* comboText;
        int group1;
        int maxRow;
    };
    const Case cases[] = {
        {"settings file cannot be opened", "", true, "error: ファイル %INI% は開けません", "MSG.dll", "ComboBox1", 0, 0},
        {"only the first line", "other.dll\r\n", false, "error: '' は整数ではありません", "other.dll", "other.dll", 0, 0},
        {"line 3 not an integer", "MSG.dll\r\n1\r\nx\r\n", false, "error: 'x' は整数ではありません", "MSG.dll", "MSG.dll", 1, 0},
        {"set file missing", "gone.dll\r\n0\r\n0\r\n", false, "error: ファイル gone.dll は開けません", "gone.dll", "gone.dll", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("bin/tessarune.ini");
        if (c.fifo) {
            ASSERT_EQ(::mkfifo("bin/tessarune.ini", 0644), 0);
        } else {
            WriteIni(c.ini);
        }
        auto form = Start();
        std::string expected = c.message;
        const auto at = expected.find("%INI%");
        if (at != std::string::npos) {
            expected.replace(at, 5, form->IniFileName);
        }
        EXPECT_EQ(dialogs.Take(), std::vector<std::string> {expected});
        EXPECT_EQ(form->SetFileName, c.setFileName);
        EXPECT_EQ(form->ComboBox1->Text(), c.comboText);
        EXPECT_EQ(form->RadioGroup1->ItemIndex(), c.group1);
        EXPECT_EQ(form->Table.MaxRow, c.maxRow);
        EXPECT_EQ(form->Table.KanjiTable[0][0], "");
        EXPECT_EQ(form->GlyphCellSize, 0);
        // The window opens on the settings page while the tab strip shows tab 0.
        EXPECT_EQ(form->Notebook1->currentIndex(), 3);
        EXPECT_EQ(form->TabSet1->TabIndex(), 0);
        EXPECT_EQ(form->Edit4->Text(), "Edit4");
        EXPECT_EQ(form->Panel11->Caption(), form->IniFileName);
        // Nothing was changed by the user: closing asks nothing.
        EXPECT_TRUE(form->FormCloseQuery());
        EXPECT_TRUE(dialogs.Take().empty());
    }
}

TEST_F(StartupTest, AnApplyWithAnUnloadableSetFileStoresItAndKeepsTheTable)
{
    auto form = Start();
    form->TabSet1->SetTabIndex(3);
    form->ComboBox1->SetText("missing.dll");
    RunEvent([&]() { form->Button7Click(); });
    EXPECT_EQ(dialogs.Take(), (std::vector<std::string> {"info: 設定を有効にしました。",
                                                          "error: ファイル missing.dll は開けません"}));
    EXPECT_EQ(form->SetFileName, "missing.dll");
    EXPECT_EQ(form->Table.KanjiTable[1][0], "b");
    EXPECT_EQ(form->Notebook1->currentIndex(), 3);
    EXPECT_EQ(Ini().substr(0, 13), "missing.dll\r\n");
    auto next = Start();  // the next start fails the same way until a loadable name is applied
    EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"error: ファイル missing.dll は開けません"});
}

namespace {

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

}  // namespace

// A program in a folder the user cannot write, as an installed one: the settings go to the
// user's config folder and the set file comes from the data folders, which the table
// editor's save never writes.
TEST_F(StartupTest, AnInstalledProgramUsesTheUsersFoldersAndSavesTablesAsCopies)
{
    namespace fs = std::filesystem;
    // Row 2's level is the density of "漢", which start-up measures, so no box appears.
    const std::string installedTable = "0,i,,,,,,,,\r\n1,j,,,,,,,,\r\n32,c,,,,,,,,\r\n";
    fs::create_directories("share/tessarune");
    folder.Write("share/tessarune/MSG.dll", installedTable);
    folder.Write("share/tessarune/zz.dll", "0,z,,,,,,,,\r\n");
    fs::create_directories("data/tessarune");
    folder.Write("data/tessarune/mine.dll", "0,m,,,,,,,,\r\n");
    fs::create_directories("cwd");
    folder.Write("cwd/local.dll", "0,l,,,,,,,,\r\n");
    fs::permissions(folder.Path(), fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
        fs::permissions(entry.path(), fs::perms::all);
    }
    fs::permissions("bin", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                               fs::perms::others_exec);
    const ScopedEnvironment config("XDG_CONFIG_HOME", folder.Path() + "/config");
    const ScopedEnvironment data("XDG_DATA_HOME", folder.Path() + "/data");
    fs::current_path("cwd");

    std::unique_ptr<TForm1> form;
    {
        OrdinaryUser user;  // the place is chosen, and the first settings written, as the user
        form = Start();
    }
    const std::string ini = folder.Path() + "/config/tessarune/tessarune.ini";
    EXPECT_EQ(dialogs.Take(), std::vector<std::string> {});
    EXPECT_EQ(form->IniFileName, ini);
    EXPECT_EQ(form->Panel11->Caption(), ini);
    EXPECT_EQ(ReadWholeFile(ini), kDefaultSettings);
    EXPECT_FALSE(NameExists(folder.Path() + "/bin/tessarune.ini"));
    EXPECT_EQ(form->SetFilePath, folder.Path() + "/share/tessarune/MSG.dll");
    EXPECT_EQ(form->Table.KanjiTable[1][0], "j");
    EXPECT_EQ(form->ComboBox1->Items(), (std::vector<std::string> {"local.dll", "mine.dll", "MSG.dll", "zz.dll"}));

    // The save writes a copy into the working folder and says so; the next save, and the
    // next start-up, use that copy.
    form->Table.KanjiTable[0][0] = "k";
    form->Button8Click();
    const std::string copy = folder.Path() + "/cwd/MSG.dll";
    EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"info: 漢字セットを " + copy + " に保存しました。"});
    EXPECT_EQ(folder.Read("share/tessarune/MSG.dll"), installedTable);
    EXPECT_EQ(folder.Read("cwd/MSG.dll"), "0,k,,,,,,,,\r\n1,j,,,,,,,,\r\n32,c,,,,,,,,\r\n");
    form->Button8Click();
    EXPECT_TRUE(dialogs.Take().empty());
    form->Button7Click();
    dialogs.Take();
    EXPECT_EQ(form->SetFilePath, "MSG.dll");

    // The table-building save aimed into the installed folder lands in the working folder.
    form->Edit7->SetText(folder.Path() + "/share/tessarune/zz");
    form->Button18Click();
    EXPECT_EQ(dialogs.Take(), std::vector<std::string> {"info: 漢字セットを " + folder.Path() + "/cwd/zz.dll に保存しました。"});
    EXPECT_EQ(folder.Read("share/tessarune/zz.dll"), "0,z,,,,,,,,\r\n");
    EXPECT_TRUE(NameExists("zz.dll"));
}
