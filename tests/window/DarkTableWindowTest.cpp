// Darker darks in the shown window: the table-building page files the solid symbols and
// saves every row up to them when 濃い記号も加える is ticked, measures in bold when 太字で測る
// is, and the settings page's 濃淡の幅 spreads the tones over a table's rows in the preview and
// in 変換 alike.

#include "window/ShownWindow.h"

#include "app/ArtPreview.h"

#include "convert/Conversion.h"
#include "glyph/GlyphMeasure.h"
#include "platform/ShiftJis.h"
#include "support/BmpBuilder.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLineEdit>
#include <QGuiApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

// Steps two bytes at a time, so a match cannot start on the second byte of a character. This needs
// lines made of two-byte characters only. An empty line adds nothing and an odd last byte is
// passed over.
std::size_t Count(const Document& art, const std::string& character)
{
    std::size_t n = 0;
    for (int i = 0; i < art.LineCount(); ++i) {
        const std::string& line = art.Line(i);
        for (std::size_t k = 0; k + 1 < line.size(); k += 2) {
            n += line.compare(k, 2, character) == 0 ? 1 : 0;
        }
    }
    return n;
}

}  // namespace

TEST(DarkTableWindow, TheBuildingPageFilesTheSolidSymbolsAndMeasuresInBoldAsItsBoxesSay)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.StartOnTableBuildingPage();
    TForm1& form = window.Form();
    ASSERT_EQ(form.Notebook1->currentIndex(), 4);
    auto* boldBox = form.BoldTableBox;
    ASSERT_NE(boldBox, nullptr);
    EXPECT_EQ(boldBox->text(), QStringLiteral("太字で測る"));
    EXPECT_FALSE(boldBox->isChecked());

    // Clicks only when the state differs, because a click on a box already in the wanted state
    // would turn it over. The ASSERT leaves just this lambda, so the test runs on after a failed
    // tick.
    const auto tick = [&](QCheckBox* box, bool ticked) {
        if (box->isChecked() != ticked) {
            window.Click(box, Qt::LeftButton, QPoint(8, box->height() / 2));
        }
        ASSERT_EQ(box->isChecked(), ticked) << box->text().toStdString();
    };
    // Reads the table back from the saved file, so the checks below see what was written and not
    // what the form holds in memory.
    const auto saveAs = [&](const std::string& name) {
        window.SaveTableAs(name);
        EXPECT_TRUE(window.Boxes().Take().empty());
        CharacterTable saved;
        LoadSetFile(saved, window.Folder().Path() + "/" + name + ".dll");
        return saved;
    };
    // What each weight measures, on cells of the program's own.
    MeasuringCell regularCell;
    MeasuringCell boldCell;
    // Both cells must come out at 133, the size that the density lambda passes on for either
    // weight.
    ASSERT_EQ(regularCell.Prepare(), 133);
    ASSERT_EQ(boldCell.Prepare(kMsGothic, true), 133);
    const auto density = [](MeasuringCell& cell, const char* character) {
        return GlyphDensity(cell, 133, Utf8ToSjis(character));
    };

    // The cases run one after another in the same window. The bold case follows the dark one, so
    // it also fails if symbols filed by the case before are still in the table.
    const struct {
        const char* name;
        bool dark;
        bool bold;
    } cases[] = {{"plain", false, false}, {"dark", true, false}, {"bold", false, true}, {"dark-bold", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tick(form.DarkTableBox, c.dark);
        tick(boldBox, c.bold);
        window.Click(form.Button16);
        // The clipboard is filled before Button17 is clicked, which files the characters found
        // there.
        QGuiApplication::clipboard()->setText(QStringLiteral("問漢"));
        window.Screenshot(std::string("table-building-") + c.name);
        window.Click(form.Button17);
        EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {"info: OK ! !"});
        // The table editor measures with the same cell, in the regular weight again.
        EXPECT_FALSE(form.Cell.Bold());
        EXPECT_EQ(GlyphDensity(form.Cell, form.GlyphCellSize, Utf8ToSjis("問")), density(regularCell, "問"));

        const CharacterTable table = saveAs(c.name);
        MeasuringCell& weight = c.bold ? boldCell : regularCell;
        // Turns the table round, from character to row. A cell is cut into two-byte characters: 問漢
        // is 4 bytes and gives entries at i = 0 and i = 2. A character held by several rows keeps
        // the last of them.
        std::map<std::string, int> rows;
        for (int r = 0; r <= table.MaxRow; ++r) {
            for (const std::string& cell : table.KanjiTable[static_cast<std::size_t>(r)]) {
                for (std::size_t i = 0; i + 1 < cell.size(); i += 2) {
                    rows[SjisToUtf8(cell.substr(i, 2))] = r;
                }
            }
        }
        for (const char* kanji : {"問", "漢"}) {
            // A kanji missing from the table reads as row 0 here and so fails against its measured
            // density. The lookup also creates the key, so the same lookups inside the loop below
            // add nothing to the map while it is being walked.
            EXPECT_EQ(rows[kanji], density(weight, kanji)) << kanji;
        }
        // Starts at 50 because a table is saved with rows 0 to 50 even when its characters are all
        // lighter. Only a denser character raises the expected last row: one in row 55 makes it
        // 55.
        int densest = 50;
        for (const auto& [character, row] : rows) {
            densest = std::max(densest, row);
            if (character != "問" && character != "漢") {
                // A symbol: only in a dark table, denser than both kanji, where it measures.
                EXPECT_TRUE(c.dark) << character;
                // Kanji start at lead byte 0x88 in Shift_JIS, while ■ is 0x81 0xA1. Without the
                // cast a signed char would make 0x81 negative, and the comparison would hold for
                // kanji too.
                EXPECT_LT(static_cast<unsigned char>(Utf8ToSjis(character)[0]), 0x88) << character;
                EXPECT_GT(row, std::max(rows["問"], rows["漢"])) << character;
                EXPECT_EQ(row, density(weight, character.c_str())) << character;
            }
        }
        EXPECT_EQ(table.MaxRow, densest) << "every row up to the densest, at least 51";
        if (c.dark) {
            EXPECT_EQ(rows.count("■"), 1U);
            EXPECT_EQ(rows.count("●"), 1U);
        }
        if (c.bold) {
            EXPECT_GT(table.MaxRow, 50) << "問 inks more than half its cell in bold";
        } else {
            EXPECT_EQ(table.MaxRow, c.dark ? 55 : 50) << "■ and ● measure 55 % with IPAGothic";
        }
    }

    // Unticked, 保存 writes the 51 rows it always wrote, the denser ones left out.
    tick(form.DarkTableBox, false);
    tick(boldBox, false);
    // Copied before the save, so the rows are compared with the table as it stood then.
    const CharacterTable reached = form.Table;
    const CharacterTable cut = saveAs("cut");
    EXPECT_EQ(cut.MaxRow, 50);
    for (int r = 0; r <= 50; ++r) {
        EXPECT_EQ(cut.KanjiTable[static_cast<std::size_t>(r)], reached.KanjiTable[static_cast<std::size_t>(r)]) << r;
    }
}

TEST(DarkTableWindow, FullContrastOnTheSettingsPageMixesTheRowsAroundAGapInThePreviewAndIn変換)
{
    // Rows 0 (the full-width space) and 10 (■) hold characters; a flat grey of tone 128 asks
    // for row 5, between them.
    std::string gapped = "0,\x81\x40,,,,,,,,\r\n";
    // The rows between stay in the file with their cells empty; they are the gap that the grey
    // falls into.
    for (int r = 1; r < 10; ++r) {
        gapped += std::to_string(r) + ",,,,,,,,,\r\n";
    }
    gapped += "10,\x81\xa1,,,,,,,,\r\n";
    BmpLayout grey;
    grey.width = 240;
    grey.height = 160;
    // Each pixel is the same, so any mixture in the art comes from the choice of rows and not from
    // the picture.
    grey.pixels = PackRows(240, 160, 24, [](int, int) { return 0x808080U; });
    ShownWindow window;
    window.Folder().Write("MSG.dll", gapped);
    window.Folder().Write("grey.bmp", BuildBmp(grey));
    window.Start();
    TForm1& form = window.Form();
    window.ClickEntry(form.FileListBox1->Widget(), "grey.bmp");
    // Also compares the block size with the spin box, so a finished preview made for another size
    // is not accepted.
    const auto previewDone = [&]() {
        return QTest::qWaitFor(
            [&]() {
                return form.Preview->Finished() && form.Preview->Art() != nullptr &&
                       form.Preview->Inputs()->blockSize == form.SpinEdit2->LimitedValue();
            },
            20000);
    };
    ASSERT_TRUE(previewDone());
    const std::string solid = "\x81\xa1";
    const std::string space = "\x81\x40";
    EXPECT_EQ(Count(*form.Preview->Art(), solid), 0U) << "the table's mapping lends row 5 the space";

    window.ClickTab(3);
    window.ChooseRadio(form.RadioGroup4->Widget(), "最大");
    ASSERT_EQ(form.RadioGroup4->ItemIndex(), 1);
    window.Screenshot("settings-contrast");
    window.ClickTab(0);
    ASSERT_TRUE(previewDone());
    ASSERT_EQ(form.Preview->Inputs()->contrast, Contrast::Full);
    // A copy, since it is compared with the converted art after 変換 has run.
    const Document previewed = *form.Preview->Art();
    const std::size_t solids = Count(previewed, solid);
    const std::size_t spaces = Count(previewed, space);
    EXPECT_GT(solids, 0U);
    // Takes the smaller count from the larger, as an unsigned difference would wrap below zero.
    // One character a line is allowed: a line of 7 can only split 4 to 3, so 20 such lines may
    // differ by 20 in all.
    EXPECT_LE(solids > spaces ? solids - spaces : spaces - solids, static_cast<std::size_t>(previewed.LineCount()))
        << solids << " ■ against " << spaces << " spaces: half and half, line by line";

    window.Click(form.Button2);
    // Nothing was opened in the text area before, so its first line means that the conversion has
    // delivered its art.
    ASSERT_TRUE(QTest::qWaitFor([&]() { return !form.Memo1->ConstLines().Empty(); }, 20000));
    EXPECT_EQ(form.Memo1->ConstLines(), previewed);

    // 設定の更新 keeps the choice in the settings file's line 7.
    window.ClickTab(3);
    window.Click(form.Button7);
    window.Boxes().Take();
    const std::string ini = window.Folder().Read("bin/tessarune.ini");
    EXPECT_EQ(ini.substr(ini.size() - 3), "1\r\n") << ini;
    EXPECT_EQ(form.RadioGroup4->ItemIndex(), 1) << "read back by 設定の更新";
}
