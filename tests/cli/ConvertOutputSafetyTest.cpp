// tessarune-cli convert keeps what the user has: no output over a picture of the run, no
// file a batch finds already there replaced without --force, no drawn picture sent to a
// terminal. Each case runs the real program through bash in a folder of its own.

#include "cli/CliFixtures.h"
#include "support/PictureFixtures.h"
#include "support/TempFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string PngPicture(int width, int height, std::uint64_t seed)
{
    const std::vector<std::uint8_t> rgb = MakeRgbPixels(width, height, seed);
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        std::copy_n(rgb.begin() + 3 * width * y, 3 * width, image.scanLine(y));
    }
    return EncodeQtPicture(image, "png");
}

// A user's folder: pictures beside files of their own, a hard and a symbolic link to
// pictures, and a link that names nothing.
void FillFolder(const TempFolder& folder)
{
    folder.Write("MSG.dll", SampleSetFileBytes());
    folder.Write("p1.jpg", EncodeJpeg(40, 30, MakeRgbPixels(40, 30, 1), {}));
    folder.Write("p2.jpg", EncodeJpeg(40, 30, MakeRgbPixels(40, 30, 2), {}));
    folder.Write("p1.bmp", EncodeBmp24(40, 30, MakeRgbPixels(40, 30, 3)));
    folder.Write("x.txt", EncodeJpeg(40, 30, MakeRgbPixels(40, 30, 4), {}));  // a picture with an odd name
    folder.Write("c.jpg", EncodeJpeg(40, 30, MakeRgbPixels(40, 30, 5), {}));
    folder.Write("c_P.png", PngPicture(40, 30, 6));
    folder.Write("old.txt", "an older art\r\n");
    fs::create_directory("pics");
    folder.Write("pics/notes.jpg", EncodeJpeg(40, 30, MakeRgbPixels(40, 30, 7), {}));
    folder.Write("pics/notes.txt", "the user's own notes on notes.jpg\n");
    folder.Write("pics/shot.png", PngPicture(40, 30, 8));
    fs::create_hard_link("p2.jpg", "hard.jpg");
    fs::create_symlink("p1.jpg", "link.jpg");
    fs::create_symlink("gone.txt", "p2.txt");
}

// Every file under the current folder with its bytes; a symbolic link by where it leads.
std::map<std::string, std::string> FolderContents()
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
        const std::string name = entry.path().lexically_relative(".").string();
        if (entry.is_symlink()) {
            files[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            std::FILE* file = std::fopen(name.c_str(), "rb");
            std::string bytes;
            char buffer[65536];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
                bytes.append(buffer, n);
            }
            std::fclose(file);
            files[name] = bytes;
        }
    }
    return files;
}

// The program's own lines of standard error ("tessarune-cli: ..."), sorted: the order of a
// batch's reports follows its workers.
std::vector<std::string> ProgramLines(const std::string& err)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0, end = 0; (end = err.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = err.substr(at, end - at);
        if (line.rfind("tessarune-cli", 0) == 0) {
            lines.push_back(line);
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string Exists(const std::string& name)
{
    return "ファイル " + name + " は既にあります。置き換えるには --force を付けてください";
}

std::string IsInput(const std::string& name)
{
    return "ファイル " + name + " は入力の画像です";
}

// The closing line of files kept, counted apart from failures.
std::string Kept(int kept)
{
    return std::to_string(kept) + " 枚の画像は出力が既にあるため変換しませんでした (置き換えるには --force を、"
                                  "新しくなった画像だけを変換するには --update を付けてください)";
}

std::string Failed(int failed, int total)
{
    return std::to_string(failed) + " / " + std::to_string(total) + " 枚の画像を変換できませんでした";
}

}  // namespace

TEST(ConvertOutputSafety, PicturesAndTheUsersFilesAreKept)
{
    const struct {
        std::string command;                // after "$CLI convert --seed 1 "
        int status;
        std::vector<std::string> messages;  // each after "tessarune-cli: "
        std::vector<std::string> made;      // new files
        std::vector<std::string> replaced;  // files there before the run whose bytes change
    } cases[] = {
        // Drawn pictures of a batch take the export's "_P" names, never their picture's.
        {"--format jpg p1.jpg p2.jpg", 0, {}, {"p1_P.Jpg", "p2_P.Jpg"}, {}},
        {"--format png -r pics", 0, {}, {"pics/notes_P.png", "pics/shot_P.png"}, {}},
        {"--format pdf -r pics --outdir out", 0, {}, {"out/notes_P.pdf", "out/shot_P.pdf"}, {}},
        {"--format html p1.jpg c.jpg", 0, {}, {"p1.html", "c.html"}, {}},
        // A file there before the batch, also a link naming nothing, is kept without --force.
        {"-r pics", 1, {"pics/notes.jpg: " + Exists("pics/notes.txt"), Kept(1)}, {"pics/shot.txt"}, {}},
        {"--force -r pics", 0, {}, {"pics/shot.txt"}, {"pics/notes.txt"}},
        {"p1.jpg p2.jpg", 1, {"p2.jpg: " + Exists("p2.txt"), Kept(1)}, {"p1.txt"}, {}},
        {"--outdir pics pics/notes.jpg", 1, {"pics/notes.jpg: " + Exists("pics/notes.txt"), Kept(1)}, {}, {}},
        // An output that is a picture of the batch is never written, --force or not.
        {"-f x.txt p1.jpg", 1, {"x.txt: " + IsInput("x.txt"), Failed(1, 2)}, {"p1.txt"}, {}},
        {"-f --format png c.jpg c_P.png", 1, {"c.jpg: " + IsInput("c_P.png"), Failed(1, 2)}, {"c_P_P.png"}, {}},
        // Two pictures of one output: the second is reported, not written over the first.
        {"-f p1.jpg p1.bmp", 1, {"p1.bmp: ファイル p1.txt は他の画像の出力と重なります", Failed(1, 2)}, {"p1.txt"}, {}},
        // One picture: -o is replaced as named, but never when it is the picture itself.
        {"-o old.txt p1.jpg", 0, {}, {}, {"old.txt"}},
        {"-o p1.jpg p1.jpg", 1, {IsInput("p1.jpg")}, {}, {}},
        {"--format jpg -o ./no-folder/../p1.jpg p1.jpg", 1, {IsInput("./no-folder/../p1.jpg")}, {}, {}},
        {"-o link.jpg p1.jpg", 1, {IsInput("link.jpg")}, {}, {}},
        {"-o hard.jpg p2.jpg", 1, {IsInput("hard.jpg")}, {}, {}},
        {"-o p1.jpg - < p1.jpg", 1, {IsInput("p1.jpg")}, {}, {}},
        {"-o new.txt - < p1.jpg", 0, {}, {"new.txt"}, {}},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        FillFolder(folder);
        const std::map<std::string, std::string> before = FolderContents();
        const ShellRun run = Shell("\"$CLI\" convert --seed 1 " + c.command);
        EXPECT_EQ(run.exitCode, c.status) << c.command << "\n" << run.err;
        std::vector<std::string> expected;
        for (const std::string& message : c.messages) {
            expected.push_back("tessarune-cli: " + message);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ProgramLines(run.err), expected) << c.command << "\n" << run.err;

        std::map<std::string, std::string> after = FolderContents();
        for (const auto& [name, bytes] : before) {
            ASSERT_TRUE(after.count(name) != 0) << c.command << ": " << name << " is gone";
            const bool replaced = std::count(c.replaced.begin(), c.replaced.end(), name) != 0;
            EXPECT_EQ(after[name] != bytes, replaced) << c.command << ": " << name;
            after.erase(name);
        }
        for (const std::string& name : c.made) {
            EXPECT_TRUE(after.count(name) != 0 && !after[name].empty()) << c.command << ": " << name << " not made";
            after.erase(name);
        }
        for (const auto& entry : after) {
            ADD_FAILURE() << c.command << ": made " << entry.first;
        }
    }
}

TEST(ConvertOutputSafety, ForceReplacesWithWhatTheBatchMakes)
{
    TempFolder folder;
    FillFolder(folder);
    fs::create_directory("again");
    const struct {
        const char* format;
        std::vector<std::string> names;
    } cases[] = {
        {"text", {"notes.txt", "shot.txt"}},
        {"png", {"notes_P.png", "shot_P.png"}},
    };
    for (const auto& c : cases) {
        const std::string options = std::string("--seed 9 --format ") + c.format + " -r pics --outdir ";
        ASSERT_EQ(Shell("\"$CLI\" convert " + options + "fresh").exitCode, 0) << c.format;
        for (const std::string& name : c.names) {
            folder.Write("again/" + name, "the user's " + name);
        }
        ShellRun run = Shell("\"$CLI\" convert " + options + "again");
        EXPECT_EQ(run.exitCode, 1) << c.format;
        EXPECT_TRUE(Has(run.err, "tessarune-cli: " + Kept(2))) << run.err;
        EXPECT_FALSE(Has(run.err, "変換できませんでした")) << run.err;
        for (const std::string& name : c.names) {
            EXPECT_EQ(folder.Read("again/" + name), "the user's " + name);
        }
        run = Shell("\"$CLI\" convert -f " + options + "again");
        EXPECT_EQ(run.exitCode, 0) << c.format << "\n" << run.err;
        for (const std::string& name : c.names) {
            EXPECT_EQ(folder.Read("again/" + name), folder.Read("fresh/" + name)) << name;
        }
    }
    // Beside the pictures as well: the user's notes.txt becomes notes.jpg's art.
    ASSERT_EQ(Shell("\"$CLI\" convert --seed 9 --force -r pics").exitCode, 0);
    EXPECT_EQ(folder.Read("pics/notes.txt"), folder.Read("fresh/notes.txt"));
}

TEST(ConvertOutputSafety, DrawnPicturesAreNotSentToATerminal)
{
    TempFolder folder;
    FillFolder(folder);
    const std::string refusal = "writes a picture, which a terminal cannot show; name a file with -o FILE or "
                                "redirect standard output (> FILE)";
    const struct {
        const char* command;  // after "$CLI convert --seed 1 ", run with a terminal as standard output
        int status;
        std::string shown;    // part of what the terminal shows
        const char* made;     // a file the run writes, or nullptr
    } cases[] = {
        {"--format png p1.jpg", 2, "tessarune-cli convert: --format png " + refusal, nullptr},
        {"--format jpg -o - p1.jpg", 2, "tessarune-cli convert: --format jpg " + refusal, nullptr},
        {"--format pdf p1.jpg", 2, "詳しくは tessarune-cli convert --help", nullptr},
        {"--format pdf p1.jpg > art.pdf", 0, "", "art.pdf"},
        {"--format png -o art.png p1.jpg", 0, "", "art.png"},
        {"--format png -r pics", 0, "", "pics/shot_P.png"},
        {"--encoding utf-8 p1.jpg", 0, "\n", nullptr},
    };
    for (const auto& c : cases) {
        // script(1) gives the command a terminal; its typescript is what the terminal showed.
        const ShellRun run =
            Shell(std::string("script -qec '\"$CLI\" convert --seed 1 ") + c.command + "' /dev/null");
        EXPECT_EQ(run.exitCode, c.status) << c.command << "\n" << run.out;
        EXPECT_TRUE(Has(run.out, c.shown)) << c.command << "\n" << run.out;
        if (c.made != nullptr) {
            EXPECT_TRUE(fs::file_size(c.made) > 0) << c.command;
        }
        if (c.status != 0) {
            EXPECT_FALSE(Has(run.out, "PNG") || Has(run.out, "JFIF") || Has(run.out, "%PDF")) << c.command;
        }
    }
}
