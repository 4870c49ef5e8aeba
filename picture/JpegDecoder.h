#pragma once

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Decodes a JPEG file at full size into 24-bit colour (QImage::Format_RGB888, 3 bytes per
// pixel, rows written straight from the decoder) with libjpeg's standard decompression
// settings: accurate integer inverse DCT, smooth upsampling of the colour planes, no colour
// quantisation. Greyscale pictures come out as grey RGB; CMYK and YCCK pictures are turned
// into RGB (the inverted CMYK that Adobe applications write is recognised by its Adobe
// marker).
//
// Failures raise the platform error and never end the process:
// - the file cannot be opened: "ファイル %s は開けません";
// - anything libjpeg refuses: "JPEG エラー #%d: REASON" with libjpeg's message code and
//   the reason in words (platform/JpegErrors.h); so is a file that ends before the picture
//   does ("ファイルが途中で切れています"), and compressed data that ends (at a marker) before
//   the picture does, which libjpeg itself only warns about and fills with grey. A picture
//   of one scan whose compressed data is complete but whose file lacks the 2-byte
//   end-of-image marker decodes whole, as nothing of it is missing; a progressive picture
//   (many scans) cut at the end of a scan cannot be told from a complete one, so there the
//   end of the file stays an error;
// - a picture of more than PixelLimit() pixels (picture/PixelLimit.h): "画像の大きさ W x H は
//   大きすぎます (上限 N 画素)", raised after the header and before the pixels are allocated;
//   a side over libjpeg's own 65500 in a picture within the limit: "JPEG エラー #41: 画像が
//   大きすぎます".
// Other corrupt data that libjpeg recovers from (stray bytes before a marker, a bad restart
// marker) only warns; the picture is decoded as libjpeg recovers it, as other viewers show
// it.
//
// With autoOrient, a picture whose EXIF Orientation (the APP1 "Exif" segment's first image
// directory, tag 0x0112) is 2 to 8 comes out as it is meant to be shown: mirrored and turned
// (5 to 8 swap width and height). Without the tag, with 1, with a value out of range, or
// with autoOrient false, the rows are the file's as stored.
QImage DecodeJpegFile(const std::string& fileName, bool autoOrient = true);

// The EXIF Orientation in an APP1 segment's data (after its length field): 1 to 8, 1 when
// the segment is not EXIF or holds no valid orientation. Both TIFF byte orders are read.
int ExifOrientation(const std::uint8_t* data, std::size_t length);

// The picture as an EXIF orientation of 1 to 8 shows it: 2 mirrors left and right, 3 turns
// it half round, 4 mirrors top and bottom, 5 transposes (the top-left corner stays), 6 turns
// it a quarter clockwise, 7 transposes across the other diagonal, 8 turns it a quarter
// anticlockwise. Pixels are moved, never mixed. Takes Format_RGB888; 1 returns it as it is.
QImage OrientedImage(const QImage& image, int orientation);

// Receives a JPEG picture row by row as it is decoded, so that the picture need not be held
// whole. The decoder calls Begin once with the size (after the size checks), then, for each
// row from the top, RowBuffer for where to put the row's 3 x width bytes of RGB and RowDone
// when they are there. Errors a sink raises end the decoding and reach the caller.
class JpegRowSink {
public:
    virtual ~JpegRowSink() = default;
    virtual void Begin(int width, int height) = 0;
    virtual std::uint8_t* RowBuffer(int y) = 0;
    virtual void RowDone(int y) = 0;
};

// A JPEG file decoded a band of rows at a time, from the top, with the settings and failures
// of DecodeJpegFile: making it opens the file, reads the header, checks the size and starts
// the decompression; the rest of the file (normally only the end-of-image marker) is never
// read, so a picture whose data is complete decodes even when that marker is missing.
class JpegReader {
public:
    explicit JpegReader(const std::string& fileName);
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;
    ~JpegReader();

    // The stored picture's size, before any orientation.
    int Width() const;
    int Height() const;
    // The file's EXIF orientation, 1 to 8 (1 when it has none).
    int Orientation() const;
    // The row the next ReadRows starts at; Height() once all are decoded.
    int NextRow() const;
    // Decodes up to maxRows rows, each 3 x Width() bytes of RGB, `stride` bytes apart, into
    // `rows`; returns how many (0 at the end). Raises "JPEG エラー #%d".
    int ReadRows(std::uint8_t* rows, std::ptrdiff_t stride, int maxRows);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// Decodes the whole file into the sink with the settings and failures of DecodeJpegFile,
// the rows as stored (no orientation).
void DecodeJpegRows(const std::string& fileName, JpegRowSink& sink);

// The rest of a reader's rows as one picture of Width() x Height(), as stored; the reader
// must not have given any row yet.
QImage DecodeJpegImage(JpegReader& reader);

// libjpeg's message codes for the failures this program adds: the file ends early, the
// compressed data ends early, the picture is over the pixel limit.
int JpegInputEndsEarlyCode();
int JpegDataEndsEarlyCode();
int JpegTooBigCode();
