// The document page's commands that rewrite or draw the art: the two trims of the text
// area's context menu, the JPEG export and the export with options, printing and its preview.

#include "app/BackgroundWork.h"
#include "app/Dialogs.h"
#include "app/ExportOptionsDialog.h"
#include "app/Unit1.h"
#include "app/printing/Printing.h"
#include "document/ArtPictures.h"
#include "document/ArtRender.h"
#include "document/JpegExport.h"
#include "document/TrimCommands.h"
#include "platform/Files.h"
#include "platform/PlatformError.h"
#include "platform/ProgramFolders.h"
#include "platform/QtText.h"

#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>

#include <algorithm>
#include <memory>

void TForm1::RemoveBlankLines()
{
    ::RemoveBlankLines(Memo1->Lines());
}

namespace {

// Makes the trimmed document off the window's thread from the document, with the text area
// hidden and the progress on the bar. It takes the document's place when the trim ran to its
// end; when the trim failed, a copy of the document does, as when the trim cut a copy in place
// (the rewritten lines take effect only at the trim's end); a cancelled trim leaves the
// document as it was. The text area is shown again however the trim ends.
template <typename Trim>
void RunTrim(TForm1& form, TMemo& memo, DocumentHistory& history, QProgressBar& bar, Trim trim)
{
    // The document is only read meanwhile (every command is disabled and the text area
    // hidden); the trim reads it line by line into the new document, without a copy first.
    auto trimmed = std::make_shared<Document>();
    const Document& source = memo.ConstLines();
    // Whenever its copy takes the document's place, the document it replaces is kept for the
    // way back; the trimmed art is work by hand, no longer a conversion's as it came out.
    auto take = [&form, &memo, &history, &trimmed]() {
        history.Shown().caption = form.Panel17->Caption();
        DocumentOrigin origin = history.Shown();
        origin.converted = false;
        history.Push(std::move(memo.Lines()), std::move(origin));
        memo.Lines() = std::move(*trimmed);
    };
    memo.SetVisible(false);
    bool done = false;
    bool copied = false;
    try {
        done = RunInBackground(form, &bar, [trimmed, &source, &trim, &copied](WorkProgress& progress) {
            try {
                *trimmed = trim(source, [&progress](int position) { progress.Step(position); });
                copied = true;
            } catch (const WorkCancelled&) {
                throw;
            } catch (...) {
                *trimmed = source;
                copied = true;
                throw;
            }
        });
    } catch (...) {
        if (copied) {
            take();
        }
        memo.SetVisible(true);
        throw;
    }
    // A trim with no line marked leaves nothing: that is asked first, いいえ by default.
    if (done && trimmed->Empty() && !source.Empty()) {
        memo.SetVisible(true);
        done = Dialogs().AskYesNo("印の行がないため、すべての行が消えます。続けますか？", false);
    }
    if (done) {
        take();
    }
    memo.SetVisible(true);
}

}  // namespace

void TForm1::F1Click()
{
    ProgressBar1->setValue(0);
    RunTrim(*this, *Memo1, History, *ProgressBar1,
            [](const Document& document, const TrimProgress& progress) { return KeptFront(document, progress); });
}

void TForm1::R1Click()
{
    ProgressBar1->setValue(0);
    RunTrim(*this, *Memo1, History, *ProgressBar1,
            [](const Document& document, const TrimProgress& progress) { return KeptBack(document, progress); });
}

void TForm1::Button10Click()
{
    const Document& art = Memo1->ConstLines();
    if (art.LineCount() == 0) {
        return;
    }
    // The picture is drawn and encoded off the window's thread; the document is not touched
    // meanwhile (every command is disabled), and the file is written only when the work ran
    // to its end, so a cancelled export leaves every file as it was.
    // Named after the art shown, never after a picture chosen since; a file that is not this
    // art's export from this run is replaced only when the user agrees.
    const std::string name = ArtExportFileName(Panel17->Caption());
    if (!ConfirmExportReplace(name)) {
        return;
    }
    const ArtTypeface artFace = Memo1->ArtFace();
    const std::string sourceName = ArtSourceName(Edit5->Text(), ShownArtSource());
    auto jpeg = std::make_shared<std::string>();
    ProgressBar1->setValue(0);
    const bool done = RunInBackground(*this, ProgressBar1, [&art, &artFace, &sourceName, jpeg](WorkProgress& progress) {
        // Drawing is most of the work; encoding takes the last tenth.
        const QImage picture =
            RenderArtPicture(art, artFace, sourceName, [&progress](int percent) { progress.Step(percent * 9 / 10); });
        progress.Step(90);
        *jpeg = EncodeJpeg(picture);
        progress.Step(100);
    });
    if (done) {
        SaveWholeFile(name, *jpeg);
        MarkExported(name);
        ReportWritten(name);
    }
}

bool TForm1::ConfirmExportReplace(const std::string& fileName)
{
    if (!NameExists(fileName)) {
        return true;
    }
    const auto written = m_exportsWritten.find(AbsoluteName(fileName));
    if (written != m_exportsWritten.end() && written->second == Panel17->Caption()) {
        return true;
    }
    return Dialogs().AskYesNo(FormatMessage("ファイル %s は既にあります。上書きしますか？", fileName), false);
}

void TForm1::MarkExported(const std::string& fileName)
{
    m_exportsWritten[AbsoluteName(fileName)] = Panel17->Caption();
}

void TForm1::Button11Click()
{
    if (Memo1->ConstLines().Empty()) {
        return;
    }
    const std::string name = ArtSourceName(Edit5->Text(), ShownArtSource());
    if (!Dialogs().Confirm("印刷しますか？", "確認")) {
        return;
    }
    // The print dialog starts on the default printer set up as the page is laid out (the
    // orientation by the art's shape); what the user chooses there (printer, paper, copies,
    // orientation, a PDF file) is what is printed. Without a default printer it starts on a
    // PDF file beside the art, which the user may rename or leave for a printer there is.
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    auto printer = defaultPrinter.isNull() ? PdfFilePrinter(ProposedPdfName(name))
                                           : std::make_unique<QPrinter>(defaultPrinter, QPrinter::HighResolution);
    PreparePrinter(*printer, Memo1->ConstLines(), name);
    if (!Dialogs().ChoosePrinter(*printer, this)) {
        return;
    }
    // The page is drawn off the window's thread into the job's own file, and only a page
    // drawn to its end is handed to the spooler: a print cancelled before then sends nothing.
    // Once handed over, the job is the spooler's and runs to its end; a cancel then no longer
    // stops it, as a job cut off half-way could leave a part page in the printer.
    // A print to a PDF file is a file written, and the status line says where.
    const std::string pdfFile = printer->outputFormat() == QPrinter::PdfFormat ? ToUtf8(printer->outputFileName()) : "";
    SpooledPrintJob job(std::move(printer), Memo1->ConstLines(), Memo1->ArtFace(), name);
    ProgressBar1->setValue(0);
    const bool printed = RunInBackground(*this, ProgressBar1, [&job](WorkProgress& progress) {
        // Drawing is most of the work; Qt completes the file in the last tenth.
        job.Draw([&progress](int percent) { progress.Step(percent * 9 / 10); });
        progress.Commit();
        job.HandOver();
        progress.Step(100);
    });
    if (printed && !pdfFile.empty()) {
        ShowWritten(pdfFile);
    }
}

namespace {

inline const char* const kNothingToDrawMessage =
    "書き出す文字の絵がありません。画像を変換するか、文字データを開いてください。";

}  // namespace

void TForm1::ExportWithOptions()
{
    if (WorkRunning()) {
        return;
    }
    const Document& art = Memo1->ConstLines();
    if (art.LineCount() == 0) {
        Dialogs().Information(kNothingToDrawMessage);
        return;
    }
    // The dialog opens with what the export button does: its size for the art's shape, JPEG,
    // the caption.
    ArtPictureOptions initial;
    const QSize exportSize = ArtPictureSize(ArtColumns(art), ArtRows(art));
    initial.width = exportSize.width();
    initial.height = exportSize.height();
    ExportOptionsDialog options(this, initial);
    if (options.exec() != QDialog::Accepted) {
        return;
    }
    const ArtPictureOptions chosen = options.Options();

    static const char* const kFilters[] = {"JPEG 画像 (*.jpg *.jpeg)", "PNG 画像 (*.png)", "PDF 文書 (*.pdf)"};
    static const char* const kSuffixes[] = {"jpg", "png", "pdf"};
    const int kind = static_cast<int>(chosen.kind);
    QFileDialog dialog(this, QStringLiteral("書き出し"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Replacing a file is asked below, in the program's own words, as every save asks.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(QString::fromUtf8(kFilters[kind]));
    dialog.setDefaultSuffix(QString::fromLatin1(kSuffixes[kind]));
    dialog.selectFile(ToQString(ArtPictureFileName(Panel17->Caption(), chosen.kind)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const std::string name = ToUtf8(dialog.selectedFiles().front());
    if (!ConfirmReplace(name, false)) {
        return;
    }
    // Drawn and encoded off the window's thread, written only when the work ran to its end,
    // so a cancelled export leaves every file as it was.
    const ArtTypeface artFace = Memo1->ArtFace();
    const std::string sourceName = ArtSourceName(Edit5->Text(), ShownArtSource());
    auto bytes = std::make_shared<std::string>();
    ProgressBar1->setValue(0);
    const bool done =
        RunInBackground(*this, ProgressBar1, [&art, &chosen, &artFace, &sourceName, bytes](WorkProgress& progress) {
            // Drawing is most of the work; encoding takes the last tenth.
            *bytes = ArtPictureFile(art, chosen, artFace, sourceName, "Tessarune",
                                    [&progress](int percent) { progress.Step(percent * 9 / 10); });
            progress.Step(100);
        });
    if (done) {
        SaveWholeFile(name, *bytes);
        MarkExported(name);
        ReportWritten(name);
    }
}

void TForm1::PrintPreview()
{
    if (WorkRunning()) {
        return;
    }
    const Document& art = Memo1->ConstLines();
    if (art.LineCount() == 0) {
        Dialogs().Information(kNothingToDrawMessage);
        return;
    }
    const std::string name = ArtSourceName(Edit5->Text(), ShownArtSource());
    const ArtTypeface artFace = Memo1->ArtFace();
    // Qt's printer is the default printer when there is one, else a PDF file: the page as it
    // would be printed there, drawn as printing draws it. The preview's own print button
    // prints through Qt's print dialog on the printer chosen there.
    QPrinter printer(QPrinter::HighResolution);
    PreparePrinter(printer, art, name);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("印刷プレビュー"));
    // Large enough for its whole tool bar (its print button is the last) and a page to read.
    dialog.resize(std::max(width(), 900), std::max(height(), 650));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&art, &artFace, &name](QPrinter* page) {
        RunEvent([&]() { DrawArtPage(*page, art, artFace, name); });
    });
    dialog.exec();
}
