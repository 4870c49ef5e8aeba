// The document page's commands that rewrite or draw the art: the two trims of the text
// area's context menu, the JPEG export and printing.

#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "document/ArtRender.h"
#include "document/JpegExport.h"
#include "app/printing/Printing.h"
#include "document/TrimCommands.h"

#include <QProgressBar>

void TForm1::RemoveBlankLines()
{
    ::RemoveBlankLines(Memo1->Lines());
}

namespace {

// Runs a trim with the text area hidden, showing the progress on the bar; the text area is
// shown again however the trim ends.
template <typename Trim>
void RunTrim(TMemo& memo, DocumentHistory& history, QProgressBar& bar, Trim trim)
{
    // A trim may empty the whole document (no cut marked): it can be undone.
    history.Push(memo.ConstLines());
    Document& document = memo.Lines();
    memo.SetVisible(false);
    try {
        trim(document, [&bar](int position) { bar.setValue(position); });
    } catch (...) {
        memo.SetVisible(true);
        throw;
    }
    memo.SetVisible(true);
}

}  // namespace

void TForm1::F1Click()
{
    ProgressBar1->setValue(0);
    RunTrim(*Memo1, History, *ProgressBar1, [](Document& document, const TrimProgress& progress) { KeepFront(document, progress); });
}

void TForm1::R1Click()
{
    ProgressBar1->setValue(0);
    RunTrim(*Memo1, History, *ProgressBar1, [](Document& document, const TrimProgress& progress) { KeepBack(document, progress); });
}

void TForm1::Button10Click()
{
    ExportArtJpeg(Memo1->ConstLines(), Memo1->FontName(), Panel17->Caption(), ArtSourceName(Edit5->Text(), Edit2->Text()));
}

void TForm1::Button11Click()
{
    if (Memo1->ConstLines().Empty()) {
        return;
    }
    const std::string name = ArtSourceName(Edit5->Text(), Edit2->Text());
    if (!Dialogs().Confirm("印刷しますか？", "確認")) {
        return;
    }
    PrintArt(Memo1->ConstLines(), Memo1->FontName(), name);
}
