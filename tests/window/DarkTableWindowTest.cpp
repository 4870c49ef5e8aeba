// Darker darks in the shown window: the table-building page files the solid symbols and
// saves every row up to them when 濃い記号も加える is ticked, and the settings page's 濃淡の幅
// spreads the tones over a table's rows in the preview and in 変換 alike.

#include "window/ShownWindow.h"

#include "app/ArtPreview.h"

#include "convert/Conversion.h"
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

namespace {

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

TEST(DarkTableWindow, TheBuildingPageFilesTheSolidSymbolsAndSavesTheRowsUpToThem)
{
    ShownWindow window;
    window.Folder().Write("MSG.dll", ShippedSetFile());
    window.Start();
    TForm1& form = window.Form();
    window.EnterAccessCode();
    ASSERT_EQ(form.Notebook1->currentIndex(), 4);

    window.Click(form.Button16);
    QGuiApplication::clipboard()->setText(QStringLiteral("問漢"));
    window.Click(form.DarkTableBox, Qt::LeftButton, QPoint(8, form.DarkTableBox->height() / 2));
    ASSERT_TRUE(form.DarkTableBox->isChecked());
    window.Screenshot("dark-table-page");
    window.Click(form.Button17);
    EXPECT_EQ(window.Boxes().Take(), std::vector<std::string> {"info: OK ! !"});

    const auto saveAs = [&](const char* name) {
        window.Click(form.Edit7->Widget());
        window.Key(Qt::Key_A, Qt::ControlModifier);
        window.Type(name);
        window.Click(form.Button18);
        EXPECT_TRUE(window.Boxes().Take().empty());
        CharacterTable saved;
        LoadSetFile(saved, window.Folder().Path() + "/" + name + ".dll");
        return saved;
    };
    const CharacterTable dark = saveAs("dark");
    ASSERT_EQ(dark.MaxRow, 55) << "■ and ● measure 55 % with IPAGothic";
    std::string solid;
    for (const std::string& cell : dark.KanjiTable[55]) {
        solid += cell;
    }
    EXPECT_NE(solid.find(Utf8ToSjis("■")), std::string::npos);
    EXPECT_NE(solid.find(Utf8ToSjis("●")), std::string::npos);

    // Unticked, 保存 writes the 51 rows it always wrote, the symbols past them left out.
    window.Click(form.DarkTableBox, Qt::LeftButton, QPoint(8, form.DarkTableBox->height() / 2));
    ASSERT_FALSE(form.DarkTableBox->isChecked());
    const CharacterTable plain = saveAs("plain");
    EXPECT_EQ(plain.MaxRow, 50);
    for (int r = 0; r <= 50; ++r) {
        EXPECT_EQ(plain.KanjiTable[static_cast<std::size_t>(r)], dark.KanjiTable[static_cast<std::size_t>(r)]) << r;
    }
}

TEST(DarkTableWindow, FullContrastOnTheSettingsPageMixesTheRowsAroundAGapInThePreviewAndIn変換)
{
    // Rows 0 (the full-width space) and 10 (■) hold characters; a flat grey of tone 128 asks
    // for row 5, between them.
    std::string gapped = "0,\x81\x40,,,,,,,,\r\n";
    for (int r = 1; r < 10; ++r) {
        gapped += std::to_string(r) + ",,,,,,,,,\r\n";
    }
    gapped += "10,\x81\xa1,,,,,,,,\r\n";
    BmpLayout grey;
    grey.width = 240;
    grey.height = 160;
    grey.pixels = PackRows(240, 160, 24, [](int, int) { return 0x808080U; });
    ShownWindow window;
    window.Folder().Write("MSG.dll", gapped);
    window.Folder().Write("grey.bmp", BuildBmp(grey));
    window.Start();
    TForm1& form = window.Form();
    window.ClickEntry(form.FileListBox1->Widget(), "grey.bmp");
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
    const Document previewed = *form.Preview->Art();
    const std::size_t solids = Count(previewed, solid);
    const std::size_t spaces = Count(previewed, space);
    EXPECT_GT(solids, 0U);
    EXPECT_LE(solids > spaces ? solids - spaces : spaces - solids, static_cast<std::size_t>(previewed.LineCount()))
        << solids << " ■ against " << spaces << " spaces: half and half, line by line";

    window.Click(form.Button2);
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
