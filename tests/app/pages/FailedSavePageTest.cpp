// Saves that lose nothing: when writing fails midway (the disk fills up, or the save is cut
// off after some bytes), or the target is read-only, every save of the window reports
// "ファイル %s を作成できません" with the file's name and leaves the file that was there byte
// for byte as it was, with no half-written file beside it.

#include "app/Unit1.h"
#include "platform/Files.h"
#include "support/RecordingDialogs.h"
#include "support/TempFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sys/mount.h>
#include <sys/stat.h>

namespace {

const std::string kOld = "the file that was there\r\n";

std::set<std::string> Listing(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// One of the window's saves: how to get the window ready for it, and the command.
struct SaveCommand {
    const char* what;
    std::string target;  // in the folder "files"
    std::function<void(TForm1&)> prepare;
    std::function<void(TForm1&)> run;
    // The window's program file (its settings file is beside it, with ".ini").
    std::string executable = "bin/tessarune";
    // The boxes the save shows when it goes through.
    std::vector<std::string> boxesWhenSaved {};
    // The question a save asks before it replaces a file that its work did not come from
    // (answered はい here); empty when the file is the work's own.
    std::string replaceQuestion {};
};

std::vector<SaveCommand> SaveCommands()
{
    const auto picture = [](TForm1& form) {
        QImage image(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                image.setPixel(x, y, qRgb(x * 4, y * 5, 128));
            }
        }
        image.save("files/pic.bmp", "BMP");
        form.Edit2->SetText("files/pic.bmp");
        form.SpinEdit2->SetText("1");
    };
    return {
        {"the document page's save", "files/art.txt",
         [](TForm1& form) {
             form.Edit5->SetText("files/art.txt");
             for (int i = 0; i < 200; ++i) {
                 form.Memo1->Lines().Append(std::string(60, static_cast<char>('a' + i % 26)));
             }
         },
         [](TForm1& form) { form.Save1Click(); }, "bin/tessarune", {},
         "no/yes: ファイル files/art.txt は既にあります。上書きしますか？"},
        {"the conversion's save beside the picture", "files/pic.txt",
         [picture](TForm1& form) {
             picture(form);
             form.RadioGroup1->SetItemIndex(1);
         },
         [](TForm1& form) { form.Button2Click(); }, "bin/tessarune", {},
         "replace: ファイル files/pic.txt は既にあります。上書きしますか？"},
        {"the JPEG export", "files/pic_P.Jpg",
         [picture](TForm1& form) {
             picture(form);
             form.Button2Click();
         },
         [](TForm1& form) { form.Button10Click(); }, "bin/tessarune", {},
         "no/yes: ファイル files/pic_P.Jpg は既にあります。上書きしますか？"},
        {"the table editor's save of the set file", "files/set.dll",
         [](TForm1& form) {
             std::filesystem::copy_file("MSG.dll", "files/set.dll", std::filesystem::copy_options::overwrite_existing);
             form.ComboBox1->SetText("files/set.dll");
             form.Button7Click();
         },
         [](TForm1& form) { form.Button8Click(); }},
        {"the table-building page's save", "files/built.dll", [](TForm1& form) { form.Edit7->SetText("files/built"); },
         [](TForm1& form) { form.Button18Click(); }, "bin/tessarune", {},
         "no/yes: ファイル files/built.dll は既にあります。上書きしますか？"},
        {"applying the settings, which writes the settings file", "files/tessarune.ini",
         [](TForm1& form) {
             std::filesystem::copy_file("MSG.dll", "files/other.dll", std::filesystem::copy_options::overwrite_existing);
             form.ComboBox1->SetText("files/other.dll");
         },
         [](TForm1& form) { form.Button7Click(); }, "files/tessarune", {"info: 設定を有効にしました。"}},
    };
}

std::string SetFile()
{
    std::string set;
    for (int r = 0; r <= 30; ++r) {
        set += std::to_string(r) + ",\x88\x9f\x88\xa0,,,,,,,,\x88\xa1\r\n";
    }
    return set;
}

class FailedSavePage : public ::testing::Test {
protected:
    FailedSavePage()
    {
        std::filesystem::create_directory("bin");
        std::filesystem::create_directory("files");
        folder.Write("MSG.dll", SetFile());
    }

    // Runs the command with the target holding kOld, `breakIt` making the save fail, and
    // checks the message and the file.
    void ExpectNothingLost(const SaveCommand& command, const std::function<void()>& breakIt,
                           const std::function<void()>& mendIt, const std::string& reason)
    {
        SCOPED_TRACE(command.what);
        TForm1 form(command.executable);
        RunEvent([&]() { command.prepare(form); });
        dialogs.Take();
        folder.Write(command.target, kOld);
        const auto before = Listing("files");
        const std::string setFileBefore = form.SetFileName;
        const CharacterTable tableBefore = form.Table;
        breakIt();
        RunEvent([&]() { command.run(form); });
        mendIt();
        std::vector<std::string> expected {"error: ファイル " + command.target + " を作成できません。" + reason};
        if (!command.replaceQuestion.empty()) {
            expected.insert(expected.begin(), command.replaceQuestion);
        }
        EXPECT_EQ(dialogs.Take(), expected);
        EXPECT_EQ(folder.Read(command.target), kOld);
        EXPECT_EQ(Listing("files"), before);
        // The window goes on with the set file and the table it had.
        EXPECT_EQ(form.SetFileName, setFileBefore);
        EXPECT_TRUE(form.Table.KanjiTable == tableBefore.KanjiTable && form.Table.MaxRow == tableBefore.MaxRow &&
                    form.Table.KanjiLevels == tableBefore.KanjiLevels);

        RunEvent([&]() { command.run(form); });  // once mended, the same save goes through
        std::vector<std::string> whenSaved = command.boxesWhenSaved;
        if (!command.replaceQuestion.empty()) {
            whenSaved.insert(whenSaved.begin(), command.replaceQuestion);
        }
        EXPECT_EQ(dialogs.Take(), whenSaved);
        EXPECT_NE(folder.Read(command.target), kOld);
    }

    TempFolder folder;
    RecordingDialogs dialogs;
};

}  // namespace

TEST_F(FailedSavePage, WritingCutOffMidwayKeepsTheOldFile)
{
    for (const SaveCommand& command : SaveCommands()) {
        ExpectNothingLost(command, [] { SetSaveFailureAfterBytes(16); }, [] { SetSaveFailureAfterBytes(-1); },
                          "ディスクの空き容量が足りません");
    }
}

TEST_F(FailedSavePage, AReadOnlyTargetIsRefused)
{
    for (const SaveCommand& command : SaveCommands()) {
        ExpectNothingLost(command, [&] { ::chmod(command.target.c_str(), 0444); },
                          [&] { ::chmod(command.target.c_str(), 0644); }, "ファイルは読み取り専用です");
    }
}

// A real file system of 1 MiB, filled up before the save, so the file cannot be written.
TEST_F(FailedSavePage, AFullFileSystemKeepsTheOldFile)
{
    if (::mount("tmpfs", "files", "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "mounting a small tmpfs was refused: " << std::strerror(errno);
    }
    struct Unmount {
        ~Unmount() { ::umount2("files", MNT_DETACH); }
    } unmount;
    for (const SaveCommand& command : SaveCommands()) {
        const auto fill = [] {
            std::ofstream filler("files/filler", std::ios::binary);
            const std::string block(4096, 'f');
            while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
            }
        };
        const auto empty = [] { std::filesystem::remove("files/filler"); };
        ExpectNothingLost(command, fill, empty, "ディスクの空き容量が足りません");
        ASSERT_FALSE(std::filesystem::exists("files/filler"));
    }
}
