// The table-building page, reached only through the access code: empty the table, file the
// characters of pasted text by their measured density and direction, save rows 0..50.

#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "glyph/TableBuilder.h"
#include "platform/PlatformError.h"

#include <QPushButton>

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
void TForm1::Button17Click()
{
    Edit6->PasteOverAll();
    ClassifyText(Cell, GlyphCellSize, Table, Edit6->Text());
    Image4->SetPicture(Cell.Image(), false);
    Dialogs().Information("OK ! !");
}

// The file holds exactly the 51 rows of a built table, written from its own line buffer:
// the document's art never gets into it and stays where it is, and saving twice writes the
// same file twice. "ファイル %s を作成できません" leaves the file that was there. A name in
// the installed data folder is saved in the current folder instead, and a box says where.
void TForm1::Button18Click()
{
    const std::string named = Edit7->Text() + ".dll";
    const std::string target = SetFileSaveTarget(named, Folders);
    // The target is `named` or its file name: both end in the ".dll" the save appends.
    SaveBuiltTable(Table, target.substr(0, target.size() - 4));
    if (target != named) {
        Dialogs().Information(FormatMessage(kSetFileSavedAsMessage, AbsoluteName(target)));
    }
}

// The "「半角ファイル」作成" buttons have no effect.
void TForm1::Button3Click() {}
void TForm1::Button4Click() {}
