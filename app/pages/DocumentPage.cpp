// The document page: opening art text files, the two save commands, the font button and the
// way back to the picture page.

#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "document/FileNaming.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/IntText.h"

#include <QAction>
#include <QPushButton>

namespace {

// The grid size a document shows: "columns x rows", columns from the first line's bytes.
std::string GridSizeText(const Document& document)
{
    return IntToStr(static_cast<long long>(document.LineLength(0) / 2)) + "x" + IntToStr(document.LineCount());
}

}  // namespace

void TForm1::Edit5Change()
{
    const std::string name = Edit5->Text();
    if (name == FileListBox2->Mask() || !NameExists(name)) {
        return;
    }
    Memo1->Lines().LoadFromFile(name);
    Panel17->SetCaption(name);
    Panel14->SetCaption(GridSizeText(Memo1->ConstLines()));
}

void TForm1::Button13Click()
{
    FileListBox2->Update();
}

void TForm1::Button9Click()
{
    TabSet1->SetTabIndex(0);
}

void TForm1::Button14Click()
{
    int next = 0;
    switch (Memo1->FontSize()) {
    case 12: next = 1; break;
    case 1: next = 3; break;
    case 3: next = 6; break;
    case 6: next = 12; break;
    default: return;
    }
    Memo1->SetFontSize(next);
    Button14->setText(ToQString(IntToStr(Memo1->FontSize())));
}

void TForm1::Save1Click()
{
    if (Edit5->Text() != FileListBox2->Mask()) {
        Memo1->ConstLines().SaveToFile(Edit5->Text());
    } else if (Edit2->Text() != FileListBox1->Mask()) {
        Memo1->ConstLines().SaveToFile(ChangeFileExt(Edit2->Text(), ".txt"));
    }
}

void TForm1::A1Click()
{
    const std::string base = Edit5->Text() != FileListBox2->Mask() ? Edit5->Text() : Edit2->Text();
    Memo1->ConstLines().SaveToFile(NumberedSaveName(base, NameExists));
}

void TForm1::ConnectDocumentPage()
{
    Edit5->OnChange = [this]() { Edit5Change(); };
    OnClick(Button13, [this]() { Button13Click(); });
    OnClick(Button9, [this]() { Button9Click(); });
    OnClick(Button14, [this]() { Button14Click(); });
    QObject::connect(Save1, &QAction::triggered, Save1, [this]() { RunEvent([this]() { Save1Click(); }); });
    QObject::connect(A1, &QAction::triggered, A1, [this]() { RunEvent([this]() { A1Click(); }); });
    QObject::connect(F1, &QAction::triggered, F1, [this]() { RunEvent([this]() { F1Click(); }); });
    QObject::connect(R1, &QAction::triggered, R1, [this]() { RunEvent([this]() { R1Click(); }); });
    OnClick(Button10, [this]() { Button10Click(); });
    OnClick(Button11, [this]() { Button11Click(); });
}
