#include "convert/OverlappedRows.h"

#include "picture/AlignedBuffer.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// One band of rows between the reading thread and the converting one: the source's own
// pixels when it reads pixel bands (their tones computed by whichever thread has the time),
// its tones otherwise.
struct ToneBand {
    PictureSource::PixelBand pixels;
    AlignedBuffer<std::uint8_t> tones;
    int rows = 0;
    bool tonesInRows = false;  // pixels whose tones the reader computed: each row starts with its tones
    bool last = false;         // the source has no more rows and was finished
    std::exception_ptr error;  // raised by the source where this band would have been
};

// The bands in a ring: the reader fills slot (m_filled % N), the converter empties slot
// (m_taken % N); the reader waits while all N are full, the converter while none is. A side
// is woken only when it waits, and then only once half the ring is free (the reader) or full
// (the converter, or at the reader's last band): each side runs several bands between two
// sleeps instead of handing the processor back and forth at every band.
class BandRing {
public:
    // Tone bands of toneBytes each, or none when the bands carry pixels (which the source
    // sizes).
    explicit BandRing(std::size_t toneBytes)
    {
        for (ToneBand& band : m_bands) {
            band.tones.Assign(toneBytes);
        }
    }

    // The reader's next empty band, or nullptr once the converter has stopped it; `ahead`
    // is how many full bands wait before it.
    ToneBand* Empty(std::size_t& ahead)
    {
        std::unique_lock lock(m_mutex);
        if (!m_stopped && m_filled - m_taken == kQueuedToneBands) {
            m_readerWaits = true;
            m_readerWoken.wait(lock, [this] { return m_stopped || m_filled - m_taken <= kQueuedToneBands / 2; });
            m_readerWaits = false;
        }
        ahead = m_filled - m_taken;
        return m_stopped ? nullptr : &m_bands[m_filled % kQueuedToneBands];
    }
    // `ended`: the band is the reader's last (no more rows, or an error).
    void Filled(bool ended)
    {
        bool wake = false;
        {
            const std::lock_guard lock(m_mutex);
            ++m_filled;
            m_readerEnded = ended;
            wake = m_converterWaits && (ended || m_filled - m_taken >= kQueuedToneBands / 2);
        }
        if (wake) {
            m_converterWoken.notify_one();
        }
    }

    // The converter's next full band.
    ToneBand& Full()
    {
        std::unique_lock lock(m_mutex);
        if (m_filled == m_taken) {
            m_converterWaits = true;
            m_converterWoken.wait(lock, [this] { return m_readerEnded || m_filled - m_taken >= kQueuedToneBands / 2; });
            m_converterWaits = false;
        }
        return m_bands[m_taken % kQueuedToneBands];
    }
    void Taken()
    {
        bool wake = false;
        {
            const std::lock_guard lock(m_mutex);
            ++m_taken;
            wake = m_readerWaits && m_filled - m_taken <= kQueuedToneBands / 2;
        }
        if (wake) {
            m_readerWoken.notify_one();
        }
    }

    void Stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_readerWoken.notify_one();
    }

    // After the reader has ended: the bands it filled and the converter did not take.
    template <typename F>
    void ForEachLeft(F&& visit)
    {
        for (std::size_t i = m_taken; i < m_filled; ++i) {
            visit(m_bands[i % kQueuedToneBands]);
        }
    }

private:
    std::array<ToneBand, kQueuedToneBands> m_bands;
    std::mutex m_mutex;
    std::condition_variable m_readerWoken;
    std::condition_variable m_converterWoken;
    bool m_readerWaits = false;
    bool m_converterWaits = false;
    bool m_readerEnded = false;
    std::size_t m_filled = 0;
    std::size_t m_taken = 0;
    bool m_stopped = false;
};

// Reads bands as the one-thread loop reads them: up to the grid's last row, then Finish; the
// first error ends the reading. A reader of pixel bands that is more than half a ring ahead of
// the converter has time to spare (a bitmap's rows are read far faster than they are
// converted; a JPEG's decoding speeds up over smooth parts of a picture): it computes that
// band's tones itself, into the first bytes of each row, so the two threads share the work.
// The tones are the same whichever thread computes them.
void ReadBands(PictureSource& source, BandRing& ring, int columns, int gridRows, bool pixelBands)
{
    AlignedBuffer<std::uint8_t> toneRow(pixelBands ? static_cast<std::size_t>(columns) : 0);
    int y = 0;
    for (;;) {
        std::size_t ahead = 0;
        ToneBand* band = ring.Empty(ahead);
        if (band == nullptr) {
            return;
        }
        band->rows = 0;
        band->tonesInRows = false;
        band->last = false;
        band->error = nullptr;
        try {
            if (y < gridRows) {
                const int wanted = std::min(kToneBandRows, gridRows - y);
                band->rows = pixelBands ? source.ReadPixelRows(columns, wanted, band->pixels)
                                        : source.ReadToneRows(columns, wanted, band->tones.data());
            }
            if (pixelBands && band->rows > 0 && ahead > kQueuedToneBands / 2) {
                PictureSource::PixelBand& pixels = band->pixels;
                std::uint8_t* first = pixels.bytes.data() + (pixels.first - pixels.bytes.data());
                for (int r = 0; r < band->rows; ++r) {
                    source.PixelRowTones(pixels, r, columns, toneRow.data());
                    std::copy_n(toneRow.data(), columns, first + r * pixels.stride);
                }
                band->tonesInRows = true;
            }
            if (band->rows == 0) {
                band->last = true;
                source.Finish();
            }
        } catch (...) {
            band->error = std::current_exception();
        }
        y += band->rows;
        const bool ended = band->last || band->error;
        ring.Filled(ended);
        if (ended) {
            return;
        }
    }
}

}  // namespace

void ConvertToneRowsOverlapped(PictureSource& source, ToneRowConverter& converter, int gridRows)
{
    const int columns = converter.UsedWidth();
    // The reading thread decodes, the converting one computes the tones (unless the reader is
    // ahead, see ReadBands) and converts.
    const bool pixelBands = source.ReadsPixelBands();
    BandRing ring(pixelBands ? 0 : static_cast<std::size_t>(columns) * kToneBandRows);
    AlignedBuffer<std::uint8_t> toneRow(pixelBands ? static_cast<std::size_t>(columns) : 0);
    std::thread reader([&] { ReadBands(source, ring, columns, gridRows, pixelBands); });
    // Whatever leaves this function, the reader is stopped and joined first.
    struct Joiner {
        BandRing& ring;
        std::thread& reader;
        ~Joiner()
        {
            ring.Stop();
            if (reader.joinable()) {
                reader.join();
            }
        }
    } joiner {ring, reader};

    for (;;) {
        ToneBand& band = ring.Full();
        for (int r = 0; r < band.rows && converter.WantsRows(); ++r) {
            if (band.tonesInRows) {
                converter.AddRow(band.pixels.first + r * band.pixels.stride);
            } else if (pixelBands) {
                source.PixelRowTones(band.pixels, r, columns, toneRow.data());
                converter.AddRow(toneRow.data());
            } else {
                converter.AddRow(band.tones.data() + static_cast<std::ptrdiff_t>(r) * columns);
            }
        }
        if (band.error) {
            std::rethrow_exception(band.error);
        }
        if (band.last) {
            ring.Taken();
            break;
        }
        ring.Taken();
        if (!converter.WantsRows()) {
            // Stopped early: the bands read ahead are dropped, and the source finished as the
            // one-thread loop finishes it, unless the reader got that far or met an error.
            ring.Stop();
            reader.join();
            std::exception_ptr error;
            bool finished = false;
            ring.ForEachLeft([&](const ToneBand& left) {
                if (left.error && !error) {
                    error = left.error;
                }
                finished = finished || left.last;
            });
            if (error) {
                std::rethrow_exception(error);
            }
            if (!finished) {
                source.Finish();
            }
            break;
        }
    }
    converter.Finish();
}
