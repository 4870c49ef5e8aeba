#include "app/printing/Printing.h"

#include "document/ArtRender.h"
#include "document/PainterArtCanvas.h"
#include "platform/PlatformError.h"
#include "platform/QtText.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

std::string PrintJobTitle(const std::string& sourceName)
{
    return sourceName + "★Velkoria";
}

void PrintArt(const Document& doc, const std::string& gridFontName, const std::string& sourceName)
{
    PrintArtOn(QPrinterInfo::defaultPrinter(), doc, gridFontName, sourceName);
}

void PrintArtOn(const QPrinterInfo& printerInfo, const Document& doc, const std::string& gridFontName,
                const std::string& sourceName)
{
    if (doc.LineCount() == 0) {
        return;
    }
    if (printerInfo.isNull()) {
        throw EPlatformError(kNoDefaultPrinterMessage);
    }
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    PrintArtOnPrinter(printer, doc, gridFontName, sourceName);
}

void PrintArtOnPrinter(QPrinter& printer, const Document& doc, const std::string& gridFontName,
                       const std::string& sourceName)
{
    if (doc.LineCount() == 0) {
        return;
    }
    // The art is laid out in device pixels from the resolution: without one nothing could be
    // drawn to scale.
    if (!printer.isValid() || printer.resolution() <= 0) {
        throw EPlatformError(kPrinterUnsupportedMessage);
    }
    const int cols = ArtColumns(doc);
    const int rows = ArtRows(doc);
    printer.setPageOrientation(rows < cols ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setDocName(ToQString(PrintJobTitle(sourceName)));
    printer.setFullPage(false);  // the page is the printable area

    QPainter painter;
    if (!painter.begin(&printer)) {
        throw EPlatformError(kPrintFailedMessage);
    }
    PainterArtCanvas canvas(painter, printer.resolution());
    RenderArt(canvas, printer.width(), printer.height(), true, doc, gridFontName, sourceName);
    // Ending the painter ends the job: the page goes to the spooler now.
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        throw EPlatformError(kPrintFailedMessage);
    }
}
