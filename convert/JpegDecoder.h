#pragma once

#include <QImage>

#include <cstdint>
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
// - anything libjpeg refuses, including a file that ends before the picture does:
//   "JPEG エラー #%d" with libjpeg's message code;
// - a picture of more than SourcePicture::kMaxPixels pixels: "JPEG エラー #%d" with the code
//   of libjpeg's "image too big" message, raised after the header and before the pixels are
//   allocated.
// Corrupt data that libjpeg recovers from (a damaged segment, an unknown marker) only warns;
// the picture is decoded as far as libjpeg can, as other viewers show it.
QImage DecodeJpegFile(const std::string& fileName);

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

// Decodes the whole file into the sink with the settings and failures of DecodeJpegFile.
void DecodeJpegRows(const std::string& fileName, JpegRowSink& sink);

// "JPEG エラー #%d" for a libjpeg message code.
std::string JpegErrorMessage(int messageCode);

// libjpeg's message codes this program reports on its own.
int JpegInputEndsEarlyCode();
int JpegTooBigCode();
