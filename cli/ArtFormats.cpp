/*
 * Turns Shift-JIS art into the bytes of one output file. Text only passes through optional UTF-8
 * conversion and line-end handling, while the other formats first load the art into a Document,
 * whose columns and rows feed the caption or the picture size. HTML is assembled here as a string;
 * PNG, JPEG and PDF go through DrawnArtFile, which holds one process-wide mutex while it draws.
 * PrepareArtDrawing must have run before a drawn format is requested.
 */
#include "cli/ArtFormats.h"

#include "cli/Output.h"

#include "document/ArtPictures.h"
#include "document/ArtRender.h"
#include "platform/Document.h"
#include "platform/FontSubstitution.h"
#include "platform/ShiftJis.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace {

std::mutex& DrawingLock()
{
    static std::mutex lock;
    return lock;
}

// Drops a CR only when an LF follows, so "a\r\nb" becomes "a\nb" and a lone CR stays. Neither byte
// occurs inside a multi-byte Shift-JIS or UTF-8 character, so working bytewise splits none.
std::string WithLineEnds(const std::string& crlfText, bool crlf)
{
    if (crlf) {
        return crlfText;
    }
    std::string text;
    text.reserve(crlfText.size());
    for (std::size_t i = 0; i < crlfText.size(); ++i) {
        if (crlfText[i] == '\r' && i + 1 < crlfText.size() && crlfText[i + 1] == '\n') {
            continue;
        }
        text += crlfText[i];
    }
    return text;
}

// Escapes in a single pass, so the ampersands it adds are not escaped again: "a<b" gives "a&lt;b".
std::string HtmlEscaped(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string HtmlPage(const Document& doc, const std::string& sjisArt, const TextStyle& style, const std::string& sourceName,
                     bool bold)
{
    const std::string caption = HtmlEscaped(ArtCaption(sourceName, ArtColumns(doc), ArtRows(doc)));
    std::string page = "<!DOCTYPE html>\r\n<html lang=\"ja\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>" + caption +
                       "</title>\r\n<style>\r\npre { font-family: \"IPAGothic\", \"MS Gothic\", monospace; "
                       "line-height: 1;" + std::string(bold ? " font-weight: bold;" : "") + " }\r\n</style>\r\n</head>\r\n<body>\r\n<pre>\r\n" +
                       HtmlEscaped(SjisToUtf8(sjisArt)) + "</pre>\r\n<p>" + caption + "</p>\r\n</body>\r\n</html>\r\n";
    // Template and art both use CR LF up to here, so one pass converts the whole page.
    return WithLineEnds(page, style.crlf);
}

}  // namespace

std::optional<ArtPictureKind> DrawnKind(ArtFormat format)
{
    switch (format) {
    case ArtFormat::Png: return ArtPictureKind::Png;
    case ArtFormat::Jpg: return ArtPictureKind::Jpeg;
    case ArtFormat::Pdf: return ArtPictureKind::Pdf;
    case ArtFormat::Text:
    case ArtFormat::Html: break;
    }
    // Callers also use the empty result to tell that a format needs no drawing.
    return std::nullopt;
}

void PrepareArtDrawing()
{
    if (QGuiApplication::instance() != nullptr) {
        return;
    }
    // The environment must be complete before the application below is constructed, since Qt reads
    // it then.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt wants the session's runtime folder and complains on standard error when there is
    // none (a cron job, su, a container): the drawing gets a private one of its own, made
    // only for it (mode 0700, as Qt asks) and removed when the process ends.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const char* temporary = std::getenv("TMPDIR");
        const std::string pattern =
            std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/tessarune-cli-XXXXXX";
        // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated copy.
        std::vector<char> folder(pattern.begin(), pattern.end());
        folder.push_back('\0');
        if (::mkdtemp(folder.data()) != nullptr) {
            RemoveFolderAtExit(folder.data());
            qputenv("XDG_RUNTIME_DIR", folder.data());
        }
    }
    // QGuiApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char programName[] = "tessarune-cli";
    static char* argv[] = {programName, nullptr};
    static QGuiApplication app(argc, argv);
}

std::string DrawnArtFile(const Document& doc, ArtPictureKind kind, const DrawSize& size, const std::string& sourceName,
                         bool bold)
{
    ArtPictureOptions options;
    options.kind = kind;
    // An art without rows counts as one, so the size is never worked out from zero rows.
    DrawnPictureSize(size, ArtColumns(doc), std::max(ArtRows(doc), 1), options.width, options.height);
    std::lock_guard<std::mutex> drawing(DrawingLock());
    return ArtPictureFile(doc, options, ArtTypeface(kMsGothic, bold), sourceName, "tessarune-cli");
}

std::string ArtInFormat(const std::string& sjisArt, ArtFormat format, const TextStyle& style, const DrawSize& size,
                        const std::string& sourceName, bool bold)
{
    if (format == ArtFormat::Text) {
        return WithLineEnds(style.utf8 ? SjisToUtf8(sjisArt) : sjisArt, style.crlf);
    }
    Document doc;
    doc.SetText(sjisArt);
    if (format == ArtFormat::Html) {
        return HtmlPage(doc, sjisArt, style, sourceName, bold);
    }
    // Text and Html have returned above, so DrawnKind holds a value here.
    return DrawnArtFile(doc, *DrawnKind(format), size, sourceName, bold);
}
