#pragma once

#include "platform/Document.h"

#include "document/ArtRender.h"

#include <memory>
#include <string>

class QPrinter;
class QPrinterInfo;
class QString;
class QTemporaryFile;

// Printing the art on one page, the document page's "印刷(&P)" after its confirmation
// "印刷しますか？" was answered OK and the print dialog (printer, paper, copies, orientation;
// the default printer at first) accepted.

inline const char* const kNoDefaultPrinterMessage = "デフォルト プリンタが存在しません";
inline const char* const kPrinterUnsupportedMessage = "選択されたプリンタではサポートされていない機能です";
inline const char* const kPrintFailedMessage = "印刷できませんでした";

// The print job's title: the source name followed by "★Velkoria", no space between.
std::string PrintJobTitle(const std::string& sourceName);

// Prints the document on the default printer: landscape when it has fewer rows than columns,
// portrait otherwise; job title PrintJobTitle(sourceName); one page with the art drawn on the
// printable area in device pixels. A document without lines prints nothing. Raises
// "デフォルト プリンタが存在しません" when no printer is installed and
// "選択されたプリンタではサポートされていない機能です" when the printer cannot be set up, both
// before any job starts; "印刷できませんでした" when the job could not be started or sent.
void PrintArt(const Document& doc, const ArtTypeface& gridFace, const std::string& sourceName);

// The same on a given printer; a null QPrinterInfo is the missing default printer.
void PrintArtOn(const QPrinterInfo& printer, const Document& doc, const ArtTypeface& gridFace,
                const std::string& sourceName);

// Sets up a printer as printing sets it up, before the print dialog shows it: landscape when
// the art has fewer rows than columns, portrait otherwise; job title PrintJobTitle(sourceName);
// the printable area as the page. Raises "選択されたプリンタではサポートされていない機能です"
// for a printer that is not valid or reports no resolution to draw at.
void PreparePrinter(QPrinter& printer, const Document& doc, const std::string& sourceName);

// Where printing to a PDF file proposes to write when no printer is set up: beside the art,
// under its name with ".pdf" ("rocket.jpg" and "rocket.txt" give "rocket.pdf", as a full path);
// "art.pdf" when the name is a list's mask (no document and no picture chosen) or empty.
std::string ProposedPdfName(const std::string& sourceName);

// A printer that writes a PDF file (Qt's own PDF writer) under that name: what the print
// dialog starts on when no printer exists, so the art can still be printed to a file.
std::unique_ptr<QPrinter> PdfFilePrinter(const std::string& fileName);

// The job on a printer already made (PrintArtOn makes one for the queue; a test may pass one
// with print and paint engines of its own). A printer that is not valid, or that reports no
// resolution to draw at, cannot be set up: "選択されたプリンタではサポートされていない機能です".
// A document without lines prints nothing.
void PrintArtOnPrinter(QPrinter& printer, const Document& doc, const ArtTypeface& gridFace,
                       const std::string& sourceName);

// Draws the page on a printer already set up (PreparePrinter, then the user's choices), as
// the job draws it. Raises "印刷できませんでした" when the page cannot be started or ended.
void DrawArtPage(QPrinter& printer, const Document& doc, const ArtTypeface& gridFace,
                 const std::string& sourceName);

// A print job whose page is drawn apart from its hand-over to the spooler, so that the
// drawing (seconds for a huge art) can run off the window's thread and be dropped unsent.
//
// The job is made on the window's thread: the printer for the queue, set up as PrintArtOn
// sets it up, with its output turned into a file of the job's own. Draw then lets the
// printer's own engine write the page into that file exactly as it would write it for the
// spooler; it may run on another thread (painting on a QPrinter is supported off the GUI
// thread; the printer is not touched elsewhere meanwhile). HandOver gives that file to the
// queue with the options Qt's own hand-over gives it (paper, sides, orientation, title), so
// the spooler receives the bytes it would have received from PrintArtOn.
class SpooledPrintJob {
public:
    // Raises, before anything is drawn, what PrintArtOn raises: "デフォルト プリンタが存在しません"
    // for a null QPrinterInfo, "選択されたプリンタではサポートされていない機能です" for a printer
    // that cannot be set up, "印刷できませんでした" when no file can be made for the page.
    SpooledPrintJob(const QPrinterInfo& printer, const Document& doc, const ArtTypeface& gridFace,
                    const std::string& sourceName);
    // The job on a printer set up by PreparePrinter and then chosen in the print dialog: its
    // queue, paper, orientation and copies are kept as chosen. When the dialog chose a PDF
    // file instead of a queue, the page is drawn into a file of the job's own and HandOver
    // saves it under the chosen name, so a cancelled print leaves that file as it was.
    SpooledPrintJob(std::unique_ptr<QPrinter> chosen, const Document& doc, const ArtTypeface& gridFace,
                    const std::string& sourceName);
    ~SpooledPrintJob();  // removes the job's file

    SpooledPrintJob(const SpooledPrintJob&) = delete;
    SpooledPrintJob& operator=(const SpooledPrintJob&) = delete;

    // Draws the page into the job's file. `progress` hears the share of the art drawn and may
    // throw to stop; the file is then left incomplete and must not be handed over. Raises
    // "印刷できませんでした" when the file could not be written.
    void Draw(const ArtProgress& progress = {});

    // Sends the drawn page to the queue as one job (with the copies chosen), or puts the PDF
    // file in its place. Raises "印刷できませんでした" when the spooler refuses it or the file
    // cannot take its place.
    void HandOver();

    // The file the page is drawn into (the bytes the spooler receives).
    std::string FileName() const;

private:
    const Document& m_doc;
    ArtTypeface m_gridFace;
    std::string m_sourceName;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QTemporaryFile> m_file;
    std::string m_pdfTarget;  // the PDF file the dialog named, or "" for a queue
    bool m_drawn = false;

    void DrawIntoFileOfItsOwn(const QString& folderAndPattern);
};
