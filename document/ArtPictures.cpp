/*
 * Draws a document's art as a picture in memory and returns it as the bytes of a PNG, JPEG or PDF
 * file. ArtPictureFile checks the size, then either writes a PDF directly or draws a QImage and
 * encodes it; both ways go through RenderArt on a PainterArtCanvas with the same dots per inch.
 * DrawnPictureSize works out the pixel size from a cell size, a given size or the default.
 */
#include "document/ArtPictures.h"

#include "document/JpegExport.h"
#include "document/PainterArtCanvas.h"
#include "picture/PixelLimit.h"
#include "picture/SourcePicture.h"
#include "platform/FileNames.h"
#include "platform/PlatformError.h"
#include "platform/QtText.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

// Returns a null image when Qt cannot create one of this size, so the caller has to test for it
// before encoding.
QImage DrawArtPicture(const Document& doc, int width, int height, const ArtTypeface& gridFace,
                      const std::string& sourceName, bool caption, const ArtProgress& progress)
{
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull()) {
        return image;
    }
    // A new QImage has undefined pixels, so it is filled before anything is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    PainterArtCanvas canvas(painter, kArtPictureDotsPerInch);
    RenderArt(canvas, width, height, false, doc, gridFace, sourceName, progress, caption);
    // The painter has to let go of the image before it is handed out.
    painter.end();
    return image;
}

std::string DrawArtPdf(const Document& doc, int width, int height, const ArtTypeface& gridFace,
                       const std::string& sourceName, const std::string& creator, bool caption,
                       const ArtProgress& progress)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer before the buffer is read, so the PDF is complete by
        // then.
        QPdfWriter writer(&buffer);
        writer.setResolution(kArtPictureDotsPerInch);
        // The page measures pixels / dots per inch, and the writer's resolution is the same
        // number, so one drawing unit is one pixel of the asked size. At 100 dots per inch, 850
        // pixels would make 8.5 inches. The casts keep the fraction, and the empty margins put the
        // origin at the page corner.
        writer.setPageLayout(QPageLayout(QPageSize(QSizeF(static_cast<double>(width) / kArtPictureDotsPerInch,
                                                          static_cast<double>(height) / kArtPictureDotsPerInch),
                                                   QPageSize::Inch),
                                         QPageLayout::Portrait, QMarginsF()));
        writer.setCreator(ToQString(creator));
        QPainter painter(&writer);
        PainterArtCanvas canvas(painter, kArtPictureDotsPerInch);
        canvas.FillRect(0, 0, width, height, kArtWhite);
        RenderArt(canvas, width, height, false, doc, gridFace, sourceName, progress, caption);
        painter.end();
    }
    return buffer.data().toStdString();
}

std::string EncodePng(const QImage& image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return buffer.data().toStdString();
}

std::string ArtPictureTooLargeMessage(long long width, long long height)
{
    // A drawn picture's limit stays the full one; --max-pixels bounds the pictures read.
    return PictureTooLargeMessage(width, height, SourcePicture::kMaxPixels);
}

std::string ArtPictureFile(const Document& doc, const ArtPictureOptions& options, const ArtTypeface& gridFace,
                           const std::string& sourceName, const std::string& creator, const ArtProgress& progress)
{
    // Widened before multiplying: 50000 x 50000 is 2500000000, more than a 32-bit int holds.
    const long long width = options.width;
    const long long height = options.height;
    if (width < 1 || height < 1 || width * height > SourcePicture::kMaxPixels) {
        throw EPlatformError(ArtPictureTooLargeMessage(width, height));
    }
    if (options.kind == ArtPictureKind::Pdf) {
        return DrawArtPdf(doc, options.width, options.height, gridFace, sourceName, creator, options.caption,
                          progress);
    }
    const QImage image =
        DrawArtPicture(doc, options.width, options.height, gridFace, sourceName, options.caption, progress);
    if (image.isNull()) {
        throw EPlatformError(ArtPictureTooLargeMessage(width, height));
    }
    return options.kind == ArtPictureKind::Jpeg ? EncodeJpeg(image) : EncodePng(image);
}

// A cell size goes before a given width and height, and without either the export's own size is
// used. On an error the function throws before it sets width or height.
void DrawnPictureSize(const DrawSize& size, int cols, int rows, int& width, int& height)
{
    long long w = 0;
    long long h = 0;
    if (size.cell > 0) {
        // The grid at the cell size plus the margins the geometry gives a surface of that
        // size: widen until the geometry's cell is the one asked for (a step or two).
        const long long gridWidth = static_cast<long long>(cols) * size.cell;
        const long long gridHeight = static_cast<long long>(rows) * size.cell;
        // At least 1, so that an empty grid still gives a surface with a side to measure.
        w = std::max<long long>(gridWidth, 1);
        h = std::max<long long>(gridHeight, 1);
        for (int step = 0; step < 64; ++step) {
            if (w * h > SourcePicture::kMaxPixels) {
                throw EPlatformError(ArtPictureTooLargeMessage(w, h));
            }
            const ArtGeometry g = ComputeArtGeometry(cols, rows, static_cast<int>(w), static_cast<int>(h));
            if (g.cell >= size.cell) {
                break;
            }
            const long long margin = g.margin;
            // The margin depends on the surface, so it is taken from the last try. With 80 columns
            // of 16 pixels the first width is 1280; a margin of 20 makes the next one 1320. The w
            // + 1 makes each step grow even when the margin does not, and the loop gives up after
            // 64 steps with the size it has reached.
            w = std::max(w + 1, gridWidth + 2 * margin);
            h = std::max(h + 1, gridHeight + 2 * margin);
        }
    } else if (size.width > 0) {
        w = size.width;
        h = size.height;
    } else {
        const QSize exportSize = ArtPictureSize(cols, rows);
        w = exportSize.width();
        h = exportSize.height();
    }
    // Needed after the loop too, since its last step may have grown the size without another
    // check.
    if (w * h > SourcePicture::kMaxPixels) {
        throw EPlatformError(ArtPictureTooLargeMessage(w, h));
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

std::string ArtPictureFileName(const std::string& namePanelText, ArtPictureKind kind)
{
    switch (kind) {
    case ArtPictureKind::Png: return ChangeFileExt(namePanelText, "_P.png");
    case ArtPictureKind::Pdf: return ChangeFileExt(namePanelText, "_P.pdf");
    // Jpeg leaves the switch for the export's own naming below, which also serves a value outside
    // the listed kinds.
    case ArtPictureKind::Jpeg: break;
    }
    return ArtExportFileName(namePanelText);
}
