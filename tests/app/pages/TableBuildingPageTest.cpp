/*
 * Drives the table-building page of a whole TForm1 and checks what classifying adds to the
 * character table, what a save writes, and what the editor shows after a clear. Each test calls
 * Start, which writes MSG.dll before it builds the window, then presses buttons and compares
 * form->Table, the written files and the recorded message boxes. Expected rows and columns come
 * from measuring the same characters on a separate cell, so no density is written down as a
 * number. The clipboard is shared by the whole process, so the tests that fill it also clear it.
 */
#include "GlyphPageFixture.h"
#include "platform/Document.h"
#include "platform/Files.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

namespace {

const std::string kKan = "\x8a\xbf";          // 漢
const std::string kJi = "\x8e\x9a";           // 字
const std::string kMon = "\x96\xe2";          // 問
const std::string kBlackSquare = "\x81\xa1";  // ■, darker than half
const std::string kA = "\x88\x9f";            // 亜

using TableBuildingPageTest = GlyphPageTest;
using Boxes = std::vector<std::string>;

// The pieces appended to the table's cells since `before`, sorted; every cell must still
// start with what it held.
std::vector<std::string> Added(const CharacterTable& before, const CharacterTable& after)
{
    std::vector<std::string> pieces;
    for (size_t r = 0; r < before.KanjiTable.size(); ++r) {
        for (size_t d = 0; d < 9; ++d) {
            const std::string& was = before.KanjiTable[r][d];
            const std::string& now = after.KanjiTable[r][d];
            EXPECT_EQ(now.substr(0, was.size()), was) << r << "," << d;
            // The condition i + 1 < now.size() leaves out a lone last byte, so each substr gives
            // two bytes. A cell that grew from 2 bytes to 6 yields the pieces at 2 and 4.
            for (size_t i = was.size(); i + 1 < now.size(); i += 2) {
                pieces.push_back(now.substr(i, 2));
            }
        }
    }
    // Cells are visited by row and column, an order that depends on measured densities, so both
    // sides are sorted before they are compared.
    std::sort(pieces.begin(), pieces.end());
    return pieces;
}

// The density picks the row and the direction the column. The density must be a valid row of
// KanjiTable, but it may exceed MaxRow: the save test reads a row above 50 here.
const std::string& CellOf(const CharacterTable& table, const GlyphMeasurement& m)
{
    return table.KanjiTable[static_cast<size_t>(m.overall)][static_cast<size_t>(m.direction)];
}

}  // namespace

// The table starts with 亜 in row 32, so Added also proves that filing appends to cells instead of
// replacing them.
TEST_F(TableBuildingPageTest, ClassifyFilesEveryTwoBytePieceOfThePasteBoxAndSaysOK)
{
    struct Case {
        const char* what;
        const char* clipboard;  // nullptr: no text on the clipboard
        const char* boxText;    // Shift-JIS; nullptr: the box as the form left it
        int passes;
        std::vector<std::string> filed;
    };
    const Case cases[] = {
        {"empty paste box", nullptr, "", 1, {}},
        // "Ed" and "it" are filed, the "6" is left over.
        {"the form text", nullptr, nullptr, 1, {"Ed", "it"}},
        {"the same text twice", "漢字", nullptr, 2, {kJi, kJi, kKan, kKan}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = Start(SetFile(IndexLevels(50), {{32, 2, kA}}));
        dialogs.Take();
        // Both branches set the clipboard, because it outlives the window of a case. The third
        // case leaves the box alone and still expects 漢 and 字, so this text has to reach the
        // classifying.
        if (c.clipboard != nullptr) {
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        } else {
            QGuiApplication::clipboard()->clear();
        }
        if (c.boxText != nullptr) {
            form->Edit6->SetText(c.boxText);
        }
        const CharacterTable before = form->Table;
        // A second pass files the same pieces again: two passes over 漢字 give each character twice.
        for (int pass = 0; pass < c.passes; ++pass) {
            form->Button17->click();
            EXPECT_EQ(dialogs.Take(), Boxes {"info: OK ! !"});
        }
        std::vector<std::string> filed = c.filed;
        std::sort(filed.begin(), filed.end());
        EXPECT_EQ(Added(before, form->Table), filed);
        EXPECT_EQ(form->Image4->Picture(), form->Cell.Image());
        // A full-width character lands in the row of its density and the cell of its class.
        for (const std::string& piece : c.filed) {
            // The cast matters where char is signed: 0x8a would be negative there and fail the
            // comparison. "Ed" and "it" start below 0x81 and are skipped, since Measured suits
            // full-width characters only.
            if (static_cast<unsigned char>(piece[0]) >= 0x81) {
                EXPECT_NE(CellOf(form->Table, Measured(piece, 50)).find(piece), std::string::npos) << SjisToUtf8(piece);
            }
        }
        EXPECT_EQ(form->Table.KanjiLevels, before.KanjiLevels);
        EXPECT_EQ(form->Table.MaxRow, 50);
    }
    QGuiApplication::clipboard()->clear();
}

TEST_F(TableBuildingPageTest, SaveWritesTheFiftyOneRowsOfTheTableAndNothingOfTheDocument)
{
    auto form = Start(SetFile(IndexLevels(50), {{0, 0, kA}, {40, 3, kA}}));
    // Art from a conversion stands in the document while the table is built.
    form->Memo1->Lines().Append(Sjis("作品一"));
    form->Memo1->Lines().Append(Sjis("作品二"));
    const std::string art = form->Memo1->ConstLines().Text();

    // Clears the loaded table. The saved rows are expected without the 亜 of rows 0 and 40.
    form->Button16->click();
    QGuiApplication::clipboard()->setText(QString::fromUtf8("■漢"));
    form->Button17->click();
    QGuiApplication::clipboard()->clear();
    const GlyphMeasurement square = Measured(kBlackSquare, 50);
    const GlyphMeasurement kan = Measured(kKan, 50);
    // ■ must be denser than row 50, so that the table holds it in a row the save leaves out.
    ASSERT_GT(square.overall, 50);
    EXPECT_EQ(CellOf(form->Table, square), kBlackSquare);

    form->Edit7->SetText("built");
    form->Button18->click();
    // The second save finds built.dll already there, and the boxes checked at the end include no
    // question about replacing it.
    form->Button18->click();
    Document saved;
    saved.LoadFromFile("built.dll");
    ASSERT_EQ(saved.LineCount(), 51);
    for (int r = 0; r <= 50; ++r) {
        KanjiRow cells {};
        if (r == kan.overall) {
            cells[static_cast<size_t>(kan.direction)] = kKan;
        }
        EXPECT_EQ(saved.Line(r), FormatTableRow(r, cells));
    }
    EXPECT_EQ(ReadWholeFile("built.dll").find(kBlackSquare), std::string::npos);

    // An empty name box writes ".dll".
    form->Edit7->SetText("");
    form->Button18->click();
    EXPECT_EQ(ReadWholeFile(".dll"), ReadWholeFile("built.dll"));

    // The buttons of the half-width panel do nothing.
    const CharacterTable table = form->Table;
    form->Button3->click();
    form->Button4->click();
    EXPECT_EQ(form->Table.KanjiTable, table.KanjiTable);

    // A save that cannot create its file reports it and keeps the document too.
    form->Edit7->SetText("no-such-folder/built");
    form->Button18->click();
    // One "OK" belongs to the single classifying; the three saves that went through and the two
    // idle buttons add no box.
    EXPECT_EQ(dialogs.Take(), (Boxes {"info: OK ! !", "error: ファイル no-such-folder/built.dll を作成できません。フォルダがありません"}));
    EXPECT_EQ(form->Memo1->ConstLines().Text(), art);
}

TEST_F(TableBuildingPageTest, AfterAClearTheEditorShowsAnEmptyCellBoxForEveryEditableRow)
{
    std::vector<FiledCell> everyCell;
    for (int r = 0; r <= 50; ++r) {
        for (int d = 0; d < 9; ++d) {
            everyCell.push_back({r, d, kA});
        }
    }
    // With all nine cells of rows 0 to 50 filled, an empty cell box later on can only come from
    // the clear.
    auto form = Start(SetFile(IndexLevels(50), everyCell));
    EXPECT_EQ(form->Edit3->Text(), kA);
    form->Memo1->Lines().Append("art");
    form->Button16->click();
    EXPECT_EQ(form->Table.MaxRow, 50);
    EXPECT_EQ(form->Table.KanjiLevels[50], 50);
    EXPECT_EQ(form->Memo1->ConstLines().Text(), "art\r\n");

    // The levels survive the clear, so each character still finds its row and can be added,
    // although its cell is empty.
    for (const std::string& piece : {kJi, kMon, kKan}) {
        form->Edit4->SetText(piece);
        EXPECT_EQ(form->Edit1->Text(), piece);
        EXPECT_EQ(form->Edit3->Text(), "");
        EXPECT_TRUE(form->Button6->isEnabled());
    }
    // Every class of the last character's row, picked on the direction key.
    QLabel* key = form->Image2->Widget();
    // The columns are 20 pixels wide: x runs 10, 30, ..., 170, and x / 20 gives classes 0 to 8.
    for (int x = 10; x < 180; x += 20) {
        // Puts text in the box first, so that finding it empty shows the click read the cell anew.
        form->Edit3->SetText(kA);
        for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const QPointF at(x, 20);
            QMouseEvent event(type, at, key->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(key, &event);
        }
        EXPECT_EQ(form->Panel4->Caption(), std::to_string(x / 20));
        EXPECT_EQ(form->Edit3->Text(), "");
    }
    EXPECT_EQ(dialogs.Take(), Boxes {});
}
