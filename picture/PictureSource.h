#pragma once

#include "picture/AlignedBuffer.h"
#include "picture/SourcePicture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A picture as the conversion takes it in: opened and checked once, then handed over as tone
// rows (PixelTone of each pixel, one byte each), top row first, a band of rows at a time, in
// the way libjpeg's compression sources hand rows to the compressor (start_input,
// get_pixel_rows, finish_input). A source for another kind of file is a class of its own;
// OpenPictureSource chooses among them once, by the rules of LoadSourceImage.
class PictureSource {
public:
    virtual ~PictureSource() = default;

    // Opens and checks the picture; raises its reader's messages. Width and Height hold after.
    virtual void Start() = 0;
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // The tones of the next rows, at most maxRows of them, each `columns` tones
    // (columns <= Width()) and `columns` bytes after the one before; returns how many rows
    // were given, 0 once the picture has no more.
    virtual int ReadToneRows(int columns, int maxRows, std::uint8_t* tones) = 0;

    // A source whose pixels come in a form of their own (a file's RGB or BGR rows) may hand
    // them over before their tones are computed: ReadPixelRows reads the next rows into a
    // band, and PixelRowTones computes the tones of one of its rows. A conversion on two
    // threads reads on one and computes the tones mostly on the other, so the reading thread
    // does little more than the decoding. PixelRowTones only reads the band and what Start settled, so it
    // may run while the next band is being read. ReadToneRows gives what the two give.
    struct PixelBand {
        AlignedBuffer<std::uint8_t> bytes;
        const std::uint8_t* first = nullptr;  // the band's first row, top first
        std::ptrdiff_t stride = 0;            // from one row to the next; negative when the file is bottom-up
    };
    virtual bool ReadsPixelBands() const { return false; }
    // Up to maxRows rows (at most kToneBandRows), `columns` pixels used of each; returns how
    // many (0 once the picture has no more). Only when ReadsPixelBands().
    virtual int ReadPixelRows(int columns, int maxRows, PixelBand& band);
    virtual void PixelRowTones(const PixelBand& band, int row, int columns, std::uint8_t* tones) const;

    // Ends the reading after the rows the conversion needed. A source whose errors may lie
    // further down the picture (a JPEG file's damaged end) reads on and raises them here.
    virtual void Finish() {}

protected:
    // ReadToneRows through ReadPixelRows and PixelRowTones, with a band of the source's own.
    int TonesThroughBand(PixelBand& band, int columns, int maxRows, std::uint8_t* tones);

    int m_width = 0;
    int m_height = 0;
};

// A picture loaded whole, as a source. The first row read raises RequireBitmap's error when
// the picture is not a bitmap; a grid with no columns reads no row. The picture must outlive
// the source.
class LoadedPictureSource : public PictureSource {
public:
    explicit LoadedPictureSource(const SourcePicture& picture) : m_picture(picture) {}
    void Start() override;
    int ReadToneRows(int columns, int maxRows, std::uint8_t* tones) override;

private:
    void Read(int y, int count, std::uint8_t* tones) const;

    const SourcePicture& m_picture;
    std::array<std::uint8_t, 256> m_paletteTones {};
    int m_nextRow = 0;
};

// The source a picture file takes: a file that takes the JPEG decoder is decoded a band at a
// time, an uncompressed 24- or 32-bit bitmap read a band at a time from its file, and any
// other file loaded whole (LoadSourceImage) first. `path` is the file read and `ruleName` the
// name that chooses the decoder when the file's first bytes do not (ChooseReader). With
// autoOrient a JPEG is given as its EXIF orientation shows it (LoadSourceImage); one that
// must be turned or flipped is decoded whole first. Only the reader's choice looks into the
// file before Start.
std::unique_ptr<PictureSource> OpenPictureSource(const std::string& path, const std::string& ruleName,
                                                 bool autoOrient = true);

// Rows in one band: enough to keep the per-band work small against the rows' own, few
// enough that a band of the widest picture stays in the processor's caches. The conversion's
// two threads keep kQueuedToneBands of them in flight (convert/OverlappedRows.h): small bands
// let the reading thread run further ahead for the same memory.
inline constexpr int kToneBandRows = 4;
