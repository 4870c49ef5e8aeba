#pragma once

#include "document/Document.h"

#include <string>

class QPrinter;
class QPrinterInfo;

// Printing the art on one page of the default printer, the document page's "印刷(&P)" after
// its confirmation "印刷しますか？" was answered OK.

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
void PrintArt(const Document& doc, const std::string& gridFontName, const std::string& sourceName);

// The same on a given printer; a null QPrinterInfo is the missing default printer.
void PrintArtOn(const QPrinterInfo& printer, const Document& doc, const std::string& gridFontName,
                const std::string& sourceName);

// The job on a printer already made (PrintArtOn makes one for the queue; a test may pass one
// with print and paint engines of its own). A printer that is not valid, or that reports no
// resolution to draw at, cannot be set up: "選択されたプリンタではサポートされていない機能です".
// A document without lines prints nothing.
void PrintArtOnPrinter(QPrinter& printer, const Document& doc, const std::string& gridFontName,
                       const std::string& sourceName);
