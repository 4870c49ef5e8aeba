#include "app/printing/Printing.h"

#include "document/ArtRender.h"
#include "document/PainterArtCanvas.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/PlatformError.h"
#include "platform/ProgramFolders.h"
#include "platform/QtText.h"

#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

#include <utility>
#include <vector>

namespace {

// The art is laid out in device pixels from the resolution: without one nothing could be
// drawn to scale.
void CheckPrinter(const QPrinter& printer)
{
    if (!printer.isValid() || printer.resolution() <= 0) {
        throw EPlatformError(kPrinterUnsupportedMessage);
    }
}

// Orientation, title and printable area of the job: what is set before the job starts.
void SetUpPrinter(QPrinter& printer, const Document& doc, const std::string& sourceName)
{
    CheckPrinter(printer);
    const int cols = ArtColumns(doc);
    const int rows = ArtRows(doc);
    printer.setPageOrientation(rows < cols ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(ToQString(PrintJobTitle(sourceName)));
    printer.setFullPage(false);  // the page is the printable area
}

// Starts the job, draws its one page and ends it: on a queue's printer, ending the painter
// sends the page to the spooler; on a printer writing into a file, it completes the file.
void DrawPage(QPrinter& printer, const Document& doc, const ArtTypeface& gridFace, const std::string& sourceName,
              const ArtProgress& progress)
{
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw EPlatformError(kPrintFailedMessage);
    }
    PainterArtCanvas canvas(painter, printer.resolution());
    RenderArt(canvas, printer.width(), printer.height(), true, doc, gridFace, sourceName, progress);
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        throw EPlatformError(kPrintFailedMessage);
    }
}

}  // namespace

std::string PrintJobTitle(const std::string& sourceName)
{
    return sourceName + "★Velkoria";
}

std::string ProposedPdfName(const std::string& sourceName)
{
    const std::string name = sourceName.empty() || sourceName.find('*') != std::string::npos
                                 ? std::string("art.pdf")
                                 : ChangeFileExt(sourceName, ".pdf");
    return AbsoluteName(name);
}

std::unique_ptr<QPrinter> PdfFilePrinter(const std::string& fileName)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(ToQString(fileName));
    return printer;
}

void PreparePrinter(QPrinter& printer, const Document& doc, const std::string& sourceName)
{
    SetUpPrinter(printer, doc, sourceName);
}

void DrawArtPage(QPrinter& printer, const Document& doc, const ArtTypeface& gridFace,
                 const std::string& sourceName)
{
    if (doc.LineCount() == 0) {
        return;
    }
    DrawPage(printer, doc, gridFace, sourceName, {});
}

void PrintArt(const Document& doc, const ArtTypeface& gridFace, const std::string& sourceName)
{
    PrintArtOn(QPrinterInfo::defaultPrinter(), doc, gridFace, sourceName);
}

void PrintArtOn(const QPrinterInfo& printerInfo, const Document& doc, const ArtTypeface& gridFace,
                const std::string& sourceName)
{
    if (doc.LineCount() == 0) {
        return;
    }
    if (printerInfo.isNull()) {
        throw EPlatformError(kNoDefaultPrinterMessage);
    }
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    PrintArtOnPrinter(printer, doc, gridFace, sourceName);
}

void PrintArtOnPrinter(QPrinter& printer, const Document& doc, const ArtTypeface& gridFace,
                       const std::string& sourceName)
{
    if (doc.LineCount() == 0) {
        return;
    }
    SetUpPrinter(printer, doc, sourceName);
    DrawPage(printer, doc, gridFace, sourceName, {});
}

SpooledPrintJob::SpooledPrintJob(const QPrinterInfo& printerInfo, const Document& doc, const ArtTypeface& gridFace,
                                 const std::string& sourceName)
    : m_doc(doc), m_gridFace(gridFace), m_sourceName(sourceName)
{
    if (printerInfo.isNull()) {
        throw EPlatformError(kNoDefaultPrinterMessage);
    }
    m_printer = std::make_unique<QPrinter>(printerInfo, QPrinter::HighResolution);
    SetUpPrinter(*m_printer, doc, sourceName);
    DrawIntoFileOfItsOwn(QDir::tempPath() + QStringLiteral("/tessarune-print-XXXXXX.job"));
}

SpooledPrintJob::SpooledPrintJob(std::unique_ptr<QPrinter> chosen, const Document& doc,
                                 const ArtTypeface& gridFace, const std::string& sourceName)
    : m_doc(doc), m_gridFace(gridFace), m_sourceName(sourceName), m_printer(std::move(chosen))
{
    CheckPrinter(*m_printer);
    if (m_printer->outputFormat() == QPrinter::PdfFormat) {
        // Qt's PDF writer keeps writing PDF into a file of its own (the ".pdf" of its name
        // keeps it so); the finished page is saved under the chosen name as every file is
        // saved (written beside it and renamed, its permissions kept or the usual ones).
        m_pdfTarget = ToUtf8(m_printer->outputFileName());
        m_file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/tessarune-print-XXXXXX.pdf"));
        if (!m_file->open()) {
            throw EPlatformError(kPrintFailedMessage);
        }
        m_file->close();
        m_printer->setOutputFileName(m_file->fileName());
        return;
    }
    DrawIntoFileOfItsOwn(QDir::tempPath() + QStringLiteral("/tessarune-print-XXXXXX.job"));
}

void SpooledPrintJob::DrawIntoFileOfItsOwn(const QString& folderAndPattern)
{
    // No ".pdf" at the end: that name would turn the queue's printer into Qt's PDF writer,
    // whose settings are not the queue's. Any other name keeps the queue's own print engine,
    // which then writes what it would spool into this file and sends nothing.
    m_file = std::make_unique<QTemporaryFile>(folderAndPattern);
    if (!m_file->open()) {
        throw EPlatformError(kPrintFailedMessage);
    }
    m_file->close();
    m_printer->setOutputFileName(m_file->fileName());
    if (m_printer->outputFormat() != QPrinter::NativeFormat) {
        throw EPlatformError(kPrinterUnsupportedMessage);
    }
}

SpooledPrintJob::~SpooledPrintJob() = default;

std::string SpooledPrintJob::FileName() const
{
    return m_file->fileName().toStdString();
}

void SpooledPrintJob::Draw(const ArtProgress& progress)
{
    m_drawn = false;
    DrawPage(*m_printer, m_doc, m_gridFace, m_sourceName, progress);
    m_drawn = true;
}

void SpooledPrintJob::HandOver()
{
    if (!m_drawn) {
        throw EPlatformError(kPrintFailedMessage);
    }
    if (!m_pdfTarget.empty()) {
        // "ファイル %s を作成できません" when the chosen file cannot be written.
        SaveWholeFile(m_pdfTarget, ReadWholeFile(ToUtf8(m_file->fileName())));
        return;
    }
    // The options Qt's CUPS print engine gives a job it spools itself.
    const QPageLayout layout = m_printer->pageLayout();
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    std::vector<std::pair<QByteArray, QByteArray>> options;
    options.emplace_back("media", layout.pageSize().key().toLocal8Bit());
    switch (m_printer->duplex()) {
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        options.emplace_back("sides", landscape ? "two-sided-short-edge" : "two-sided-long-edge");
        break;
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    if (landscape) {
        options.emplace_back("landscape", "");
    }
    // One copy gives no option, as Qt gives none.
    if (m_printer->copyCount() > 1) {
        options.emplace_back("copies", QByteArray::number(m_printer->copyCount()));
        if (m_printer->collateCopies()) {
            options.emplace_back("Collate", "True");
        }
    }
    std::vector<cups_option_t> cupsOptions;
    for (auto& [name, value] : options) {
        cupsOptions.push_back(cups_option_t{name.data(), value.data()});
    }
    // A queue's instance ("queue/instance") is printed on the queue itself.
    const QByteArray queue = m_printer->printerName().section(QLatin1Char('/'), 0, 0).toLocal8Bit();
    const QByteArray file = m_file->fileName().toLocal8Bit();
    const QByteArray title = m_printer->docName().toLocal8Bit();
    if (cupsPrintFile(queue.constData(), file.constData(), title.constData(), static_cast<int>(cupsOptions.size()),
                      cupsOptions.data()) == 0) {
        throw EPlatformError(kPrintFailedMessage);
    }
}
