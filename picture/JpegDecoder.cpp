#include "picture/JpegDecoder.h"

#include "picture/LargeMemory.h"
#include "picture/PixelLimit.h"
#include "picture/SourcePicture.h"
#include "platform/Files.h"
#include "platform/JpegErrors.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <jerror.h>

namespace {

constexpr std::size_t kInputBufferBytes = 64 * 1024;

// Reads the file in 64 KiB pieces. The end of the file before the decoder is done is an
// error here, not the fake end-of-image marker that libjpeg's own sources insert with a
// warning: a cut-off file must not pass for a picture whose lower part is grey. The one
// exception is the compressed data of a picture of one scan (mayEndWithoutMarker, set once
// its decompression has started): there the end of the file stands for the missing
// end-of-image marker, and whether any data was missing shows when the decoder needs bits
// that are not there (EmitMessage).
struct FileSource {
    jpeg_source_mgr pub;
    std::FILE* file;
    bool mayEndWithoutMarker;
    bool endInserted;  // the file ended and an end-of-image marker stands in for the rest
    JOCTET buffer[kInputBufferBytes];
};

// Corrupt data that libjpeg recovers from only warns, and the picture is decoded as far as
// it goes, except when the compressed data ends before the picture does: libjpeg would fill
// the rest with grey, so a header claiming a size its data cannot back would pass for a
// picture, whatever its size. That warning is an error here; when it comes at the end of the
// file, the error is the file's end ("ファイルが途中で切れています").
void EmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0) {
        const int code = cinfo->err->msg_code;
        const auto* source = reinterpret_cast<const FileSource*>(reinterpret_cast<j_decompress_ptr>(cinfo)->src);
        const bool atEnd = source != nullptr && source->endInserted;
        if (atEnd && (code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC)) {
            cinfo->err->msg_code = JERR_INPUT_EOF;
            JpegErrorExit(cinfo);
        }
        if (code == JWRN_HIT_MARKER) {
            JpegErrorExit(cinfo);
        }
        ++cinfo->err->num_warnings;
    }
}

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    static constexpr JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};
    auto* source = reinterpret_cast<FileSource*>(cinfo->src);
    const std::size_t n = std::fread(source->buffer, 1, kInputBufferBytes, source->file);
    if (n == 0) {
        if (!source->mayEndWithoutMarker) {
            ERREXIT(cinfo, JERR_INPUT_EOF);
        }
        source->endInserted = true;
        source->pub.next_input_byte = kEndOfImage;
        source->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = n;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0) {
        return;
    }
    auto* source = reinterpret_cast<FileSource*>(cinfo->src);
    auto remaining = static_cast<std::size_t>(count);
    while (remaining > source->pub.bytes_in_buffer) {
        remaining -= source->pub.bytes_in_buffer;
        FillInputBuffer(cinfo);
    }
    source->pub.next_input_byte += remaining;
    source->pub.bytes_in_buffer -= remaining;
}

void TermSource(j_decompress_ptr) {}

// Four samples per pixel -> RGB. Adobe applications write CMYK inverted (255 = no ink) and
// mark the file with their APP14 marker; without it the samples are plain ink amounts.
void CmykRowToRgb(const JSAMPLE* cmyk, uchar* rgb, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x) {
        unsigned c = cmyk[0];
        unsigned m = cmyk[1];
        unsigned y = cmyk[2];
        unsigned k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Now each value is the light let through (255 = none absorbed).
        rgb[0] = static_cast<uchar>((c * k + 127) / 255);
        rgb[1] = static_cast<uchar>((m * k + 127) / 255);
        rgb[2] = static_cast<uchar>((y * k + 127) / 255);
        cmyk += 4;
        rgb += 3;
    }
}

}  // namespace

// Everything one decoding holds; destroys the decompressor and closes the file however the
// decoding ends.
struct JpegReader::State {
    jpeg_decompress_struct cinfo {};
    JpegErrorManager errors {};
    std::FILE* file = nullptr;
    std::unique_ptr<FileSource> source;
    std::vector<JSAMPLE> cmykRow;
    bool cmyk = false;
    bool inverted = false;
    int orientation = 1;
    int pendingError = 0;  // a message code ReadRows raises at its next call
    ~State()
    {
        jpeg_destroy_decompress(&cinfo);
        if (file != nullptr) {
            std::fclose(file);
        }
    }
};

namespace {

// The libjpeg calls live in the two functions below, between the setjmp and the end of the
// function, and no object with a destructor is created in their frames, so the jump back is
// well defined. Each returns libjpeg's message code, 0 when it went well.

// Reads the header, checks the size and starts the decompression.
int StartWithLibjpeg(JpegReader::State* s)
{
    if (setjmp(s->errors.jump) != 0) {
        return s->errors.pub.msg_code;
    }
    jpeg_decompress_struct* cinfo = &s->cinfo;
    jpeg_create_decompress(cinfo);
    cinfo->src = &s->source->pub;
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(cinfo, TRUE);
    // Over the pixel limit: the constructor raises the size's message (RefuseOverPixelLimit).
    if (static_cast<std::int64_t>(cinfo->image_width) * static_cast<std::int64_t>(cinfo->image_height) > PixelLimit()) {
        return JERR_IMAGE_TOO_BIG;
    }
    s->cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = s->cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(cinfo);
    s->inverted = cinfo->saw_Adobe_marker != 0;
    // Only the compressed data of the one scan is left to read.
    s->source->mayEndWithoutMarker = jpeg_has_multiple_scans(cinfo) == FALSE;
    return 0;
}

// Decodes up to `count` rows of RGB into `rows`, `stride` bytes apart; *done counts them.
int ReadWithLibjpeg(JpegReader::State* s, std::uint8_t* rows, std::ptrdiff_t stride, int count, int* done)
{
    if (setjmp(s->errors.jump) != 0) {
        return s->errors.pub.msg_code;
    }
    jpeg_decompress_struct* cinfo = &s->cinfo;
    while (*done < count && cinfo->output_scanline < cinfo->output_height) {
        std::uint8_t* line = rows + static_cast<std::ptrdiff_t>(*done) * stride;
        if (s->cmyk) {
            JSAMPROW row = s->cmykRow.data();
            jpeg_read_scanlines(cinfo, &row, 1);
            CmykRowToRgb(s->cmykRow.data(), line, cinfo->output_width, s->inverted);
        } else {
            JSAMPROW row = line;
            jpeg_read_scanlines(cinfo, &row, 1);
        }
        ++*done;
    }
    return 0;
}

// Decodes into one QImage of RGB888 rows, written in place.
class ImageSink : public JpegRowSink {
public:
    void Begin(int width, int height) override
    {
        m_image = AllocateLargeImage(width, height, QImage::Format_RGB888);
        if (m_image.isNull()) {
            throw EPlatformError(JpegErrorMessage(JERR_OUT_OF_MEMORY));
        }
    }
    std::uint8_t* RowBuffer(int y) override { return m_image.scanLine(y); }
    void RowDone(int) override {}
    QImage Take() { return std::move(m_image); }

private:
    QImage m_image;
};

}  // namespace

int JpegInputEndsEarlyCode()
{
    return JERR_INPUT_EOF;
}

int JpegDataEndsEarlyCode()
{
    return JWRN_HIT_MARKER;
}

int JpegTooBigCode()
{
    return JERR_IMAGE_TOO_BIG;
}

JpegReader::JpegReader(const std::string& fileName) : m_state(std::make_unique<State>())
{
    State& s = *m_state;
    s.file = OpenOrdinaryFile(fileName);
    s.cinfo.err = UseJpegErrors(s.errors);
    s.errors.pub.emit_message = EmitMessage;

    s.source = std::make_unique<FileSource>();
    FileSource& source = *s.source;
    source.pub.init_source = InitSource;
    source.pub.fill_input_buffer = FillInputBuffer;
    source.pub.skip_input_data = SkipInputData;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = TermSource;
    source.pub.bytes_in_buffer = 0;
    source.pub.next_input_byte = nullptr;
    source.file = s.file;
    source.mayEndWithoutMarker = false;
    source.endInserted = false;

    const int errorCode = StartWithLibjpeg(&s);
    if (errorCode == JERR_IMAGE_TOO_BIG) {
        // The frame header's size is known by then, also when libjpeg itself refused a side
        // over 65500: a picture over the pixel limit says its size and the limit, as every
        // reader does; one only too wide or too high for libjpeg keeps libjpeg's reason.
        RefuseOverPixelLimit(s.cinfo.image_width, s.cinfo.image_height);
    }
    if (errorCode != 0) {
        throw EPlatformError(JpegErrorMessage(errorCode));
    }
    for (jpeg_saved_marker_ptr marker = s.cinfo.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1) {
            const int orientation = ExifOrientation(marker->data, marker->data_length);
            if (orientation != 1) {
                s.orientation = orientation;
                break;
            }
        }
    }
    if (s.cmyk) {
        s.cmykRow.resize(static_cast<std::size_t>(s.cinfo.output_width) * 4);
    }
}

JpegReader::~JpegReader() = default;

int JpegReader::Width() const
{
    return static_cast<int>(m_state->cinfo.output_width);
}

int JpegReader::Height() const
{
    return static_cast<int>(m_state->cinfo.output_height);
}

int JpegReader::Orientation() const
{
    return m_state->orientation;
}

int JpegReader::NextRow() const
{
    return static_cast<int>(m_state->cinfo.output_scanline);
}

int JpegReader::ReadRows(std::uint8_t* rows, std::ptrdiff_t stride, int maxRows)
{
    if (m_state->pendingError != 0) {
        throw EPlatformError(JpegErrorMessage(std::exchange(m_state->pendingError, 0)));
    }
    int done = 0;
    const int errorCode = ReadWithLibjpeg(m_state.get(), rows, stride, maxRows, &done);
    if (errorCode != 0) {
        // The rows decoded before the error are handed over first, as row-by-row decoding
        // would; the error comes with the next call.
        if (done == 0) {
            throw EPlatformError(JpegErrorMessage(errorCode));
        }
        m_state->pendingError = errorCode;
    }
    return done;
}

namespace {

void ReadAllRows(JpegReader& reader, JpegRowSink& sink)
{
    sink.Begin(reader.Width(), reader.Height());
    while (reader.NextRow() < reader.Height()) {
        const int y = reader.NextRow();
        reader.ReadRows(sink.RowBuffer(y), 0, 1);
        sink.RowDone(y);
    }
    // The rest of the file (normally only the end-of-image marker) is not needed, so it is
    // not read: a picture whose data is complete decodes even when that marker is missing.
}

std::uint32_t ExifValue(const std::uint8_t* at, int bytes, bool bigEndian)
{
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const int shift = bigEndian ? 8 * (bytes - 1 - i) : 8 * i;
        value |= static_cast<std::uint32_t>(at[i]) << shift;
    }
    return value;
}

}  // namespace

void DecodeJpegRows(const std::string& fileName, JpegRowSink& sink)
{
    JpegReader reader(fileName);
    ReadAllRows(reader, sink);
}

QImage DecodeJpegImage(JpegReader& reader)
{
    ImageSink sink;
    ReadAllRows(reader, sink);
    return sink.Take();
}

QImage DecodeJpegFile(const std::string& fileName, bool autoOrient)
{
    JpegReader reader(fileName);
    QImage image = DecodeJpegImage(reader);
    return autoOrient ? OrientedImage(image, reader.Orientation()) : image;
}

int ExifOrientation(const std::uint8_t* data, std::size_t length)
{
    // "Exif" 0 0, then a TIFF header: "II" (little-endian) or "MM" (big-endian), 42, and the
    // offset of the first image directory from the header's start.
    static constexpr std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (length < 6 + 8 || !std::equal(kExif, kExif + 6, data)) {
        return 1;
    }
    const std::uint8_t* tiff = data + 6;
    const std::size_t size = length - 6;
    bool bigEndian = false;
    if (tiff[0] == 'M' && tiff[1] == 'M') {
        bigEndian = true;
    } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
        return 1;
    }
    if (ExifValue(tiff + 2, 2, bigEndian) != 42) {
        return 1;
    }
    const std::uint32_t directory = ExifValue(tiff + 4, 4, bigEndian);
    if (directory > size || size - directory < 2) {
        return 1;
    }
    const std::uint32_t entries = ExifValue(tiff + directory, 2, bigEndian);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t at = directory + 2 + static_cast<std::size_t>(i) * 12;
        if (at + 12 > size) {
            return 1;
        }
        const std::uint8_t* entry = tiff + at;
        // Tag 0x0112 of type SHORT (3), one value, held in the entry's first two value bytes.
        if (ExifValue(entry, 2, bigEndian) != 0x0112) {
            continue;
        }
        if (ExifValue(entry + 2, 2, bigEndian) != 3 || ExifValue(entry + 4, 4, bigEndian) != 1) {
            return 1;
        }
        const std::uint32_t value = ExifValue(entry + 8, 2, bigEndian);
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

QImage OrientedImage(const QImage& image, int orientation)
{
    if (orientation < 2 || orientation > 8 || image.format() != QImage::Format_RGB888) {
        return image;
    }
    const int w = image.width();
    const int h = image.height();
    const bool swaps = orientation >= 5;
    QImage shown = AllocateLargeImage(swaps ? h : w, swaps ? w : h, QImage::Format_RGB888);
    if (shown.isNull()) {
        throw EPlatformError(JpegErrorMessage(JERR_OUT_OF_MEMORY));
    }
    // For each shown pixel (x, y), the stored pixel it shows.
    for (int y = 0; y < shown.height(); ++y) {
        std::uint8_t* out = shown.scanLine(y);
        for (int x = 0; x < shown.width(); ++x) {
            int sx = x;
            int sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = h - 1 - x; break;
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;
            case 8: sx = w - 1 - y; sy = x; break;
            default: break;
            }
            const std::uint8_t* in = image.constScanLine(sy) + static_cast<std::ptrdiff_t>(sx) * 3;
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out += 3;
        }
    }
    return shown;
}
