// The table editor page: one character of the entry text is measured, its table cell is
// shown and can be extended, and the table is saved to the set file in use.

#include "app/BackgroundWork.h"
#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "glyph/DirectionKeyPicture.h"
#include "glyph/GlyphMeasure.h"
#include "platform/FileNames.h"
#include "platform/IntText.h"
#include "platform/PlatformError.h"
#include "table/CellText.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>

namespace {

// The page book's page that the access code opens.
constexpr int kTableBuildingPage = 4;
// Rows 0 and 1 hold the lightest characters of a table and are never changed here.
constexpr int kFirstEditableRow = 2;

// Piece n (from 1) of a Shift-JIS text: the 2 bytes from byte 2n - 1. A start before the
// first byte counts as the first byte (so n = 0 still gives the first piece), a start past
// the end gives "", a start on the last byte gives that byte alone.
std::string Piece(const std::string& text, int n)
{
    const long long start = std::max(2LL * n - 2, 0LL);
    if (start >= static_cast<long long>(text.size())) {
        return {};
    }
    return text.substr(static_cast<size_t>(start), 2);
}

// The first row from 0 to MaxRow whose level equals the density; 0 when none does. A match
// is written to Panel5, even in rows 0 and 1; a miss leaves Panel5 as it was, so the add
// button then stores into the row found last.
int LookUpRow(TForm1& form, int density)
{
    const int lastRow = std::min(form.Table.MaxRow, kTableRows - 1);
    for (int i = 0; i <= lastRow; ++i) {
        if (form.Table.KanjiLevels[static_cast<size_t>(i)] == density) {
            form.Panel5->SetCaption(IntToStr(i));
            return i;
        }
    }
    return 0;
}

// Reports the pointer's moves and clicks on the direction key picture to the window, each
// as its own event. A move is reported only over the picture, so the class picked by a
// click is always one of its nine columns.
class DirectionKeyEvents : public QObject {
public:
    DirectionKeyEvents(QLabel* picture, TForm1* form) : QObject(picture), m_picture(picture), m_form(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A click measures on the window's measuring cell, which the table-building page's
        // classifying draws on off the window's thread: nothing is measured meanwhile.
        if (watched == m_picture && !WorkRunning()) {
            if (event->type() == QEvent::MouseMove) {
                const QPointF at = static_cast<QMouseEvent*>(event)->position();
                const int x = static_cast<int>(std::floor(at.x()));
                const int y = static_cast<int>(std::floor(at.y()));
                if (x >= 0 && x < kDirectionKeyWidth && y >= 0 && y < m_picture->height()) {
                    RunEvent([this, x]() { m_form->Image2MouseMove(x); });
                }
            } else if (event->type() == QEvent::MouseButtonRelease) {
                const auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton && m_picture->rect().contains(mouse->position().toPoint())) {
                    RunEvent([this]() { m_form->Image2Click(); });
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel* m_picture;
    TForm1* m_form;
};

}  // namespace

void TForm1::ConnectTableEditorPage()
{
    Edit4->OnChange = [this]() { Edit4Change(); };
    SpinEdit1->OnChange = [this]() { SpinEdit1Change(); };
    Edit1->OnChange = [this]() { Edit1Change(); };
    OnClick(Button1, [this]() { Button1Click(); });
    OnClick(Button6, [this]() { Button6Click(); });
    OnClick(Button8, [this]() { Button8Click(); });
    OnClick(Button15, [this]() { Button15Click(); });
    Image2->SetPicture(DirectionKeyPicture(), true);
    QLabel* picture = Image2->Widget();
    picture->setMouseTracking(true);
    picture->installEventFilter(new DirectionKeyEvents(picture, this));
}

// The measurements draw on the cell and then show it in Image4, so the page always shows
// the glyph measured last.

int TForm1::GlyphDensity(const std::string& text)
{
    const int density = ::GlyphDensity(Cell, GlyphCellSize, text);
    Image4->SetPicture(Cell.Image(), false);
    return density;
}

int TForm1::QuadrantDensity(int x0, int y0, int size)
{
    return ::QuadrantDensity(Cell, x0, y0, size);
}

int TForm1::GlyphDirection(const std::string& text)
{
    const int direction = ::GlyphDirection(Cell, GlyphCellSize, text, Table.MaxRow);
    Image4->SetPicture(Cell.Image(), false);
    return direction;
}

// Setting the value first clamps 1 against the range the previous entry left (1 to 0 after
// an entry of fewer than two bytes, which gives 0, still the first piece); when that changes
// the spin box's text, SpinEdit1Change already chooses the new first piece and the setting of
// Edit1 below finds it unchanged, so a piece is measured once per change at most.
void TForm1::Edit4Change()
{
    SpinEdit1->SetValue(1);
    SpinEdit1->SetMaxValue(static_cast<int>(Edit4->Text().size() / 2));
    Edit1->SetText(Piece(Edit4->Text(), SpinEdit1->Value()));
    if (Edit4->Text().size() % 2 != 0) {
        Dialogs().Information("半角文字が奇数です。");
        SpinEdit1->SetEnabled(false);
    } else {
        SpinEdit1->SetEnabled(true);
    }
}

void TForm1::SpinEdit1Change()
{
    Edit1->SetText(Piece(Edit4->Text(), SpinEdit1->Value()));
}

void TForm1::Edit1Change()
{
    Button1Click();
}

void TForm1::Button1Click()
{
    const int direction = GlyphDirection(Edit1->Text());
    Panel4->SetCaption(IntToStr(direction));
    const int density = GlyphDensity(Edit1->Text());
    Panel2->SetCaption(IntToStr(density));
    const int row = LookUpRow(*this, density);
    if (row < kFirstEditableRow) {
        Button6->setEnabled(false);
        Dialogs().Information("変更不可");
        Edit3->SetText("");
    } else {
        Button6->setEnabled(true);
        Edit3->SetText(Table.KanjiTable[static_cast<size_t>(row)][static_cast<size_t>(direction)]);
    }
}

void TForm1::Image2MouseMove(int x)
{
    LastMouseX = x;
}

// The class comes from the pointer, only the density is measured, and the add button keeps
// its state.
void TForm1::Image2Click()
{
    const int direction = std::clamp(LastMouseX / kDirectionKeyColumnWidth, 0, kDirectionClasses - 1);
    Panel4->SetCaption(IntToStr(direction));
    const int density = GlyphDensity(Edit1->Text());
    Panel2->SetCaption(IntToStr(density));
    const int row = LookUpRow(*this, density);
    if (row < kFirstEditableRow) {
        Dialogs().Information("変更不可");
        Edit3->SetText("");
    } else {
        Edit3->SetText(Table.KanjiTable[static_cast<size_t>(row)][static_cast<size_t>(direction)]);
    }
}

// The search is for the bytes, not aligned to characters, so a piece that spans the second
// byte of one character and the first of the next counts as included. The cell receives the
// box's text as it stands, hand edits included, unless it holds ",", CR or LF, which the set
// file cannot store: then a message names the character and nothing changes. Panel5 and Panel4 hold only numbers this page
// wrote (a row 0..100, a class 0..8), except Panel5's form text "Panel5" until a row is
// found, which raises "'Panel5' は整数ではありません".
void TForm1::Button6Click()
{
    const std::string piece = Edit1->Text();
    if (!piece.empty() && Edit3->Text().find(piece) != std::string::npos) {
        Dialogs().Information("既に組込まれています。");
        return;
    }
    const std::string problem = CellTextProblem(piece + Edit3->Text());
    if (!problem.empty()) {
        Dialogs().Information(problem);
        return;
    }
    Edit3->SetText(piece + Edit3->Text());
    const int row = StrToInt(Panel5->Caption());
    const int direction = StrToInt(Panel4->Caption());
    Table.KanjiTable[static_cast<size_t>(row)][static_cast<size_t>(direction)] = Edit3->Text();
}

// The access code, byte for byte, opens the table-building page instead of saving. The set
// file is written from its own line buffer through the safe save, so the document on the
// document page is never touched, and a failed save ("ファイル %s を作成できません") leaves
// both the file that was there and the document as they were. A table read from the user's
// or the installed data folder is saved as a copy in the current folder, which the next
// start-up finds first; a box names the file written.
// A table holding a cell the set file cannot store (a "," or a line end) is not saved; the
// message names the character.
void TForm1::Button8Click()
{
    if (Edit4->Text() == AccessCode()) {
        ShowTableBuildingPage();
        return;
    }
    SaveTableFile();
}

// The page has no tab: the tab strip keeps its tab, and a click on that tab (or any other)
// leaves the page again.
void TForm1::ShowTableBuildingPage()
{
    Notebook1->setCurrentIndex(kTableBuildingPage);
}

bool TForm1::SaveTableFile()
{
    const std::string problem = TableTextProblem(Table, Table.MaxRow);
    if (!problem.empty()) {
        Dialogs().Information(problem);
        return false;
    }
    const std::string target = SetFileSaveTarget(SetFileName, Folders);
    if (!ConfirmReplace(target, TableFileIsOwn(target))) {
        return false;
    }
    SaveSetFile(Table, Table.MaxRow, target, false);
    MarkTableSaved(target);
    if (AbsoluteName(target) != AbsoluteName(SetFilePath)) {
        SetFilePath = target;
        Dialogs().Information(FormatMessage(kSetFileSavedAsMessage, AbsoluteName(target)));
    }
    return true;
}

bool TForm1::TableFileIsOwn(const std::string& fileName) const
{
    const std::string absolute = AbsoluteName(fileName);
    if (absolute == AbsoluteName(SetFilePath)) {
        return true;
    }
    for (const std::string& written : m_tableFilesWritten) {
        if (absolute == written) {
            return true;
        }
    }
    return false;
}

// The table as saved no longer counts as changed; the file written is said on the status line
// and offered on the settings page.
void TForm1::MarkTableSaved(const std::string& fileName)
{
    m_savedTable = Table;
    m_tableFilesWritten.push_back(AbsoluteName(fileName));
    ShowWritten(fileName);
    OfferSetFile(ExtractFileName(fileName));
}

void TForm1::Button15Click()
{
    Edit4->PasteOverAll();
}
