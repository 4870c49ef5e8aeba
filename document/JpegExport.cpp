/*
 * Renders a document to a bitmap, compresses it in memory with libjpeg and saves the bytes under a
 * name derived from the panel text. ExportArtJpeg chains the steps; EncodeJpeg owns the libjpeg
 * state and output buffer, while CompressImage makes the calls that may jump out. A compression
 * failure thus becomes an exception only after the clean-up has run.
 */
#include "document/JpegExport.h"

#include "document/ArtRender.h"
#include "document/PainterArtCanvas.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/JpegErrors.h"
#include "platform/PlatformError.h"

#include <QPainter>

#include <cstdlib>

namespace {

constexpr int kQuality = 90;
// The bitmap has no resolution of its own; the default font height assumes the screen's.
constexpr int kBitmapDotsPerInch = 96;

// Runs the whole compression; false when libjpeg failed (its fatal errors jump back to the
// setjmp here). Everything the caller frees after a failure lives in the caller's frame, so
// nothing here is read after the long jump.
bool CompressImage(jpeg_compress_struct& cinfo, const QImage& rgb, unsigned char** data, unsigned long* size)
{
    // Set before the first libjpeg call, since creating the compressor can already fail and jump.
    if (setjmp(reinterpret_cast<JpegErrorManager*>(cinfo.err)->jump) != 0) {
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, data, size);
    cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
    cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Comes after jpeg_set_defaults, which would otherwise put its own quality back.
    jpeg_set_quality(&cinfo, kQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The cast only fits libjpeg's non-const row type; compression just reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace

QSize ArtPictureSize(int cols, int rows)
{
    // A square grid counts as landscape: 40 x 40 gives 1280 x 960, 40 x 41 gives 960 x 1280.
    return cols < rows ? QSize(960, 1280) : QSize(1280, 960);
}

QImage RenderArtPicture(const Document& doc, const ArtTypeface& gridFace, const std::string& sourceName,
                        const ArtProgress& progress)
{
    const QSize size = ArtPictureSize(ArtColumns(doc), ArtRows(doc));
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterArtCanvas canvas(painter, kBitmapDotsPerInch);
    RenderArt(canvas, size.width(), size.height(), false, doc, gridFace, sourceName, progress);
    painter.end();
    return image;
}

std::string EncodeJpeg(const QImage& image)
{
    // CompressImage hands rows over as three bytes per pixel, so any other format must be
    // converted first.
    const QImage rgb = image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo{};
    JpegErrorManager errors{};
    cinfo.err = UseJpegErrors(errors);
    // A null pointer and zero size make jpeg_mem_dest allocate the buffer itself, to be released
    // with free.
    unsigned char* data = nullptr;
    unsigned long size = 0;
    const bool done = CompressImage(cinfo, rgb, &data, &size);
    const int code = errors.pub.msg_code;
    std::string bytes;
    if (done) {
        bytes.assign(reinterpret_cast<const char*>(data), size);
    }
    jpeg_destroy_compress(&cinfo);
    std::free(data);
    if (!done) {
        throw EPlatformError(JpegErrorMessage(code));
    }
    return bytes;
}

std::string ArtExportFileName(const std::string& namePanelText)
{
    return ChangeFileExt(namePanelText, "_P.Jpg");
}

std::string ExportArtJpeg(const Document& doc, const ArtTypeface& gridFace,
                          const std::string& namePanelText, const std::string& sourceName)
{
    if (doc.LineCount() == 0) {
        return {};
    }
    // Encoding completes before the file is touched, so a libjpeg failure leaves an earlier export
    // intact.
    const std::string bytes = EncodeJpeg(RenderArtPicture(doc, gridFace, sourceName));
    const std::string name = ArtExportFileName(namePanelText);
    SaveWholeFile(name, bytes);
    return name;
}
