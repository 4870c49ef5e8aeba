// The table-building page, reached only through the access code: empty the table, file the
// characters of pasted text by their measured density and direction, save rows 0..50.
// 太字で測る measures them in the bold weight the art can be drawn in.

#include "app/BackgroundWork.h"
#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "glyph/TableBuilder.h"
#include "platform/PlatformError.h"
#include "table/CellText.h"

#include <QCheckBox>
#include <QPushButton>

#include <memory>
#include <vector>

namespace {

// The measuring cell's pixels, to put back after a pass that was cancelled: every
// measurement leaves its drawing on the cell, and what lies outside a glyph's box counts in
// later measurements.
class MeasuringCellPixels {
public:
    explicit MeasuringCellPixels(const MeasuringCell& cell)
    {
        m_black.reserve(static_cast<size_t>(MeasuringCell::kWidth) * MeasuringCell::kHeight);
        for (int y = 0; y < MeasuringCell::kHeight; ++y) {
            for (int x = 0; x < MeasuringCell::kWidth; ++x) {
                m_black.push_back(cell.IsBlack(x, y));
            }
        }
    }

    void Restore(MeasuringCell& cell) const
    {
        auto black = m_black.begin();
        for (int y = 0; y < MeasuringCell::kHeight; ++y) {
            for (int x = 0; x < MeasuringCell::kWidth; ++x) {
                cell.SetPixel(x, y, *black++);
            }
        }
    }

private:
    std::vector<bool> m_black;
};

// The measuring cell in the weight a pass asks for, and back in the weight it had once the
// pass ends, however it ends. Preparing opens the font again (a few milliseconds) and keeps
// the cell's pixels, so what earlier drawings left outside a glyph's box still counts. A font
// that cannot be opened any more raises its message ("フォント %s が見つかりません") before
// anything is measured; should it fail on the way back, the cell is left without a font and
// its next drawing raises the same message.
class CellWeight {
public:
    CellWeight(MeasuringCell& cell, bool bold) : m_cell(cell), m_bold(cell.Bold())
    {
        if (bold == m_bold) {
            return;
        }
        try {
            m_cell.Prepare(m_cell.RequestedFont(), bold);
        } catch (...) {
            Restore();
            throw;
        }
        m_changed = true;
    }
    ~CellWeight()
    {
        if (m_changed) {
            Restore();
        }
    }
    CellWeight(const CellWeight&) = delete;
    CellWeight& operator=(const CellWeight&) = delete;

private:
    void Restore() noexcept
    {
        try {
            m_cell.Prepare(m_cell.RequestedFont(), m_bold);
        } catch (const EPlatformError&) {
            // Left without a font: its next drawing raises the font's message.
        }
    }

    MeasuringCell& m_cell;
    bool m_bold;
    bool m_changed = false;
};

}  // namespace

void TForm1::ConnectTableBuildingPage()
{
    OnClick(Button16, [this]() { Button16Click(); });
    OnClick(Button17, [this]() { Button17Click(); });
    OnClick(Button18, [this]() { Button18Click(); });
    OnClick(Button3, [this]() { Button3Click(); });
    OnClick(Button4, [this]() { Button4Click(); });
}

// Only the table's cells are emptied; the document on the document page is the user's art,
// not a line buffer, and stays.
void TForm1::Button16Click()
{
    ClearKanjiTable(Table);
}

// A clipboard without text leaves the paste box as it is, and its text is classified anyway.
// "OK ! !" is the page's only message, shown even when nothing was filed.
//
// The characters are measured off the window's thread (the 7,300 characters of code page 932
// take about half a second) into a copy of the table, which takes the table's place when the
// pass ran to its end or stopped at an error (what was filed before an error stays filed). A
// cancelled pass leaves the table, the measuring cell's picture and the paste box as they were.
// With 濃い記号も加える the symbols denser than the densest character filed so far follow the
// text (none once they are filed: they are then the densest). With 太字で測る every character
// is measured in the bold weight; the cell, which the table editor measures with too, is back
// in the regular weight when the pass ends.
void TForm1::Button17Click()
{
    const CellWeight weight(Cell, BoldTableBox->isChecked());
    const std::string boxBefore = Edit6->Text();
    Edit6->PasteOverAll();
    const MeasuringCellPixels cellBefore(Cell);
    auto filed = std::make_shared<CharacterTable>(Table);
    const std::string text = Edit6->Text();
    const bool dark = DarkTableBox->isChecked();
    bool done = false;
    try {
        done = RunInBackground(*this, nullptr, [this, filed, &text, dark](WorkProgress& progress) {
            ClassifyText(Cell, GlyphCellSize, *filed, text, [&progress](int percent) { progress.Step(percent); });
            if (dark) {
                ClassifyText(Cell, GlyphCellSize, *filed,
                             SymbolsDenserThan(Cell, GlyphCellSize, DensestBuiltRow(*filed, kTableRows - 1)));
            }
        });
    } catch (...) {
        Table = std::move(*filed);
        throw;
    }
    if (!done) {
        cellBefore.Restore(Cell);
        Edit6->SetText(boxBefore);
        return;
    }
    Table = std::move(*filed);
    Image4->SetPicture(Cell.Image(), false);
    Dialogs().Information("OK ! !");
}

// The name typed gets ".dll" unless it already ends so; a file there that this table did not
// come from is replaced only when the user agrees.
// The file holds exactly the 51 rows of a built table (with 濃い記号も加える or 太字で測る,
// every row up to the densest that holds a character, at least 51), written from its own line
// buffer: the document's art never gets into it and stays where it is, and saving twice
// writes the same file twice. "ファイル %s を作成できません" leaves the file that was there.
// A name in the installed data folder is saved in the current folder instead, and a box says
// where.
void TForm1::Button18Click()
{
    // Classifying files every piece of the pasted text, "," and line ends included.
    const bool reachDensest = DarkTableBox->isChecked() || BoldTableBox->isChecked();
    const int lastRow = reachDensest ? DensestTableLastRow(Table) : kBuiltTableLastRow;
    const std::string problem = TableTextProblem(Table, lastRow);
    if (!problem.empty()) {
        Dialogs().Information(problem);
        return;
    }
    const std::string named = BuiltTableFileName(Edit7->Text());
    const std::string target = SetFileSaveTarget(named, Folders);
    if (!ConfirmReplace(target, TableFileIsOwn(target))) {
        return;
    }
    SaveBuiltTable(Table, target, lastRow);
    MarkTableSaved(target);
    if (target != named) {
        Dialogs().Information(FormatMessage(kSetFileSavedAsMessage, AbsoluteName(target)));
    }
}

// The "「半角ファイル」作成" buttons have no effect.
void TForm1::Button3Click() {}
void TForm1::Button4Click() {}
