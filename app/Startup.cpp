// The application shell: the start-up sequence, the settings file and the settings page.

#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/IntText.h"
#include "platform/ShiftJis.h"

#include <QAction>
#include <QCloseEvent>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// The settings file's lines: the set file, the two choice groups' indices, the access-code
// line as read (empty means the built-in code), and an empty line. With the defaults these
// are the 19 bytes "MSG.dll" CR LF "0" CR LF "0" CR LF CR LF CR LF.
Document SettingsLines(const TForm1& form)
{
    Document lines;
    lines.Append(form.SetFileName);
    lines.Append(IntToStr(form.RadioGroup1->ItemIndex()));
    lines.Append(IntToStr(form.RadioGroup2->ItemIndex()));
    lines.Append(form.AccessCodeLine);
    lines.Append("");
    return lines;
}

}  // namespace

void TForm1::ConnectHandlers()
{
    TabSet1->OnChange = [this]() { TabSet1Click(); };
    OnClick(Button5, [this]() { Button5Click(); });
    OnClick(Button7, [this]() { Button7Click(); });
    ConnectMainPage();
    ConnectDocumentPage();
    ConnectTableEditorPage();
    ConnectTableBuildingPage();
}

// The settings file and the set file pass through their own line buffers, never through the
// document of the text area, so starting up and applying the settings keep the user's art.
void TForm1::FormCreate()
{
    SetFileName = "MSG.dll";
    IniFileName = ChangeFileExt(m_executablePath, ".ini");
    Action6Execute();
    Panel11->SetCaption(IniFileName);
    Document settings;
    if (NameExists(IniFileName)) {
        settings.LoadFromFile(IniFileName);
    } else {
        Action5Execute();
        settings = SettingsLines(*this);
    }
    SetFileName = settings.Line(0);
    ComboBox1->SetText(SetFileName);
    AccessCodeLine = settings.Line(3);
    RadioGroup1->SetItemIndex(StrToInt(settings.Line(1)));
    RadioGroup2->SetItemIndex(StrToInt(settings.Line(2)));
    Panel1->SetCaption("");
    Panel15->SetCaption("");
    Panel8->SetCaption("");
    Panel6->SetCaption("");
    Panel14->SetCaption("");
    Panel13->SetCaption(kVersionLine);
    LoadSetFile(Table, SetFileName);
    Random.SeedFromClock();
    GlyphCellSize = Cell.Prepare();
    Image4->SetSize(GlyphCellSize + 1, GlyphCellSize + 1);
    Image4->SetPicture(Cell.Image(), false);
    TabSet1->SetTabIndex(0);
    Notebook1->setCurrentIndex(0);
    Edit4->SetText(Utf8ToSjis("漢字を入力する場所"));
}

void TForm1::Action5Execute()
{
    SettingsLines(*this).SaveToFile(IniFileName);
}

void TForm1::Action6Execute()
{
    for (const auto& name : FileListBox3->Items()) {
        ComboBox1->AddItem(name);
    }
}

void TForm1::Button7Click()
{
    SetFileName = ComboBox1->Text();
    Action5Execute();
    Dialogs().Information("設定を有効にしました。");
    ComboBox1->ClearItems();
    FormCreate();
}

void TForm1::TabSet1Click()
{
    Notebook1->setCurrentIndex(TabSet1->TabIndex());
}

void TForm1::Button5Click()
{
    close();
}

// Work that no save has written (a conversion, a trim, typing) is not dropped unasked.
// "はい" saves as the context menu's 保存 does; when that wrote nothing (no name to save under)
// or failed, the window stays open.
bool TForm1::FormCloseQuery()
{
    if (!History.Unsaved(Memo1->ConstLines())) {
        return true;
    }
    switch (Dialogs().AskSave("文書は変更されています。保存しますか？")) {
    case SaveAnswer::No: return true;
    case SaveAnswer::Cancel: return false;
    case SaveAnswer::Yes: break;
    }
    Save1Click();
    return !History.Unsaved(Memo1->ConstLines());
}

void TForm1::closeEvent(QCloseEvent* event)
{
    bool mayClose = false;
    RunEvent([this, &mayClose]() { mayClose = FormCloseQuery(); });
    if (mayClose) {
        event->accept();
    } else {
        event->ignore();
    }
}
