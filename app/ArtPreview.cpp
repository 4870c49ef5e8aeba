#include "app/ArtPreview.h"

#include "app/Controls.h"
#include "convert/BlockRange.h"
#include "convert/Conversion.h"
#include "document/ArtRender.h"
#include "document/PainterArtCanvas.h"
#include "platform/FontSubstitution.h"
#include "platform/QtText.h"
#include "platform/ShiftJis.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

// The export's bitmap resolution (it sizes only a font of default height, which the grid
// never uses).
constexpr int kDotsPerInch = 96;

// Above this many cells the art is first converted at the smallest block that gives no more
// (a coarse drawing shown at once), then at its own block: at block 1 a 24-megapixel photo
// has 24 million cells, whose picking and ink painting take several tenths of a second.
constexpr long long kCoarseCells = 1LL << 20;

// The magnifier: characters of this many pixels, in a lens of so many columns and rows.
constexpr int kLensCell = 16;
constexpr int kLensColumns = 13;
constexpr int kLensRows = 9;

struct PreviewCancelled {};

long long CellsAt(int width, int height, int block)
{
    const Grid grid = GridOf(width, height, block);
    return static_cast<long long>(grid.columns) * grid.rows;
}

// The smallest block of at least `block` whose grid has at most kCoarseCells cells.
int CoarseBlock(int width, int height, int block)
{
    const double area = static_cast<double>(width) * height;
    int coarse = std::max(block, static_cast<int>(std::sqrt(area / static_cast<double>(kCoarseCells))));
    while (CellsAt(width, height, coarse) > kCoarseCells) {
        ++coarse;
    }
    return coarse;
}

}  // namespace

// A drawing handed from the worker to the window.
struct PreviewDrawing {
    unsigned generation = 0;
    QImage image;
    std::shared_ptr<const Document> art;
    bool bold = false;  // the art's weight, for the magnifier
    bool finished = false;
    std::string error;
};

// The preview's thread: it takes the latest request, converts (first coarsely when the grid is
// large), draws, and hands each drawing to `deliver` on its own thread. A newer request, or
// the worker's end, stops the work under way at its next row.
class PreviewWorker {
public:
    struct Job {
        unsigned generation = 0;
        std::shared_ptr<const PreviewInputs> inputs;
        QSize size;
    };
    using Deliver = std::function<void(PreviewDrawing)>;

    explicit PreviewWorker(Deliver deliver) : m_deliver(std::move(deliver)), m_thread([this]() { Run(); }) {}

    ~PreviewWorker()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_stopping = true;
        }
        m_current.store(0);
        m_wake.notify_one();
        m_thread.join();
    }

    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;

    void Post(Job job)
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_current.store(job.generation);  // the work under way stops at its next row
            m_job = std::move(job);
        }
        m_wake.notify_one();
    }

private:
    void Run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_wake.wait(lock, [this]() { return m_stopping || m_job.has_value(); });
                if (m_stopping) {
                    return;
                }
                job = std::move(*m_job);
                m_job.reset();
            }
            try {
                Work(job);
            } catch (const PreviewCancelled&) {
                // A newer request is waiting, or the window is closing.
            }
        }
    }

    void StopIfStale(unsigned generation) const
    {
        if (m_current.load(std::memory_order_relaxed) != generation) {
            throw PreviewCancelled{};
        }
    }

    std::shared_ptr<const Document> Convert(const PreviewInputs& in, int block, unsigned generation)
    {
        auto art = std::make_shared<Document>();
        RandomGenerator random = in.random;
        ConvertPicture(
            in.picture, block, in.table, random,
            [&](const std::string& line) {
                StopIfStale(generation);
                art->Append(line);
            },
            {.fine = in.fine.get(), .contrast = in.contrast});
        return art;
    }

    QImage Draw(const Document& art, QSize box, unsigned generation, bool bold) const
    {
        const QSize size = ArtGridSize(ArtColumns(art), ArtRows(art), box.width(), box.height());
        if (size.isEmpty()) {
            return {};
        }
        QImage image(size, QImage::Format_RGB888);
        image.fill(Qt::white);
        QPainter painter(&image);
        PainterArtCanvas canvas(painter, kDotsPerInch);
        RenderArtGrid(canvas, size.width(), size.height(), art, ArtTypeface(kMsGothic, bold),
                      [this, generation](int) { StopIfStale(generation); });
        painter.end();
        return image;
    }

    void Work(const Job& job)
    {
        if (!job.inputs) {
            // Nothing to show: the picture and the art are let go.
            m_art.reset();
            m_convertedFrom.reset();
            return;
        }
        const PreviewInputs& in = *job.inputs;
        try {
            if (m_convertedFrom != job.inputs) {
                m_art.reset();
                m_convertedFrom.reset();
                const int width = in.picture.Width();
                const int height = in.picture.Height();
                if (CellsAt(width, height, in.blockSize) > kCoarseCells) {
                    const auto coarse = Convert(in, CoarseBlock(width, height, in.blockSize), job.generation);
                    QImage image = Draw(*coarse, job.size, job.generation, in.bold);
                    m_deliver(PreviewDrawing{job.generation, std::move(image), coarse, in.bold, false, {}});
                }
                m_art = Convert(in, in.blockSize, job.generation);
                m_convertedFrom = job.inputs;
            }
            QImage image = Draw(*m_art, job.size, job.generation, in.bold);
            m_deliver(PreviewDrawing{job.generation, std::move(image), m_art, in.bold, true, {}});
        } catch (const PreviewCancelled&) {
            throw;
        } catch (const std::exception& error) {
            m_deliver(PreviewDrawing{job.generation, {}, nullptr, false, true, error.what()});
        } catch (...) {
            m_deliver(PreviewDrawing{job.generation, {}, nullptr, false, true, "不明なエラー"});
        }
    }

    Deliver m_deliver;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::optional<Job> m_job;
    bool m_stopping = false;
    std::atomic<unsigned> m_current{0};
    // The last art converted to its end, and the inputs it came from: a new size only draws.
    std::shared_ptr<const PreviewInputs> m_convertedFrom;
    std::shared_ptr<const Document> m_art;
    std::thread m_thread;  // last: started once everything above is ready
};

// Drawings handed from the worker's thread to the window's: the latest one waits here, under
// a lock, until the window's poll takes it.
struct PreviewMailbox {
    std::mutex lock;
    std::optional<PreviewDrawing> drawing;
};

namespace {

// How often the window looks for a drawing while one is on its way, in milliseconds.
constexpr int kPollInterval = 4;

}  // namespace

ArtPreview::ArtPreview(QWidget* parent) : QWidget(parent), m_mailbox(std::make_unique<PreviewMailbox>())
{
    setObjectName(QStringLiteral("ArtPreview"));
    setMouseTracking(true);
    setAutoFillBackground(true);
    m_poll.setInterval(kPollInterval);
    QObject::connect(&m_poll, &QTimer::timeout, this, [this]() { Collect(); });
    m_worker = std::make_unique<PreviewWorker>([mailbox = m_mailbox.get()](PreviewDrawing drawing) {
        const std::lock_guard<std::mutex> lock(mailbox->lock);
        mailbox->drawing = std::move(drawing);  // an older one not yet taken is outdated
    });
}

void ArtPreview::Collect()
{
    std::optional<PreviewDrawing> drawing;
    {
        const std::lock_guard<std::mutex> lock(m_mailbox->lock);
        drawing.swap(m_mailbox->drawing);
    }
    if (drawing) {
        Take(*drawing);
    }
}

ArtPreview::~ArtPreview()
{
    m_worker.reset();  // first: the worker writes into the mailbox
}

void ArtPreview::Request(std::shared_ptr<const PreviewInputs> inputs, QSize size)
{
    if (inputs == m_inputs && size == m_size && inputs) {
        return;  // asked already: drawn or on its way
    }
    ++m_generation;
    m_inputs = std::move(inputs);
    m_size = size;
    if (!m_inputs || size.isEmpty()) {
        m_image = QImage();
        m_art.reset();
        m_finished = true;
        m_error.clear();
        m_worker->Post(PreviewWorker::Job{m_generation, nullptr, {}});
        m_poll.stop();
        resize(0, 0);
        update();
        return;
    }
    m_finished = false;
    m_worker->Post(PreviewWorker::Job{m_generation, m_inputs, size});
    m_poll.start();
    update();  // the "計算中" mark
}

void ArtPreview::Take(const PreviewDrawing& drawing)
{
    if (drawing.generation != m_generation) {
        return;  // a drawing of a request since replaced
    }
    m_finished = drawing.finished;
    if (m_finished) {
        m_poll.stop();
    }
    m_error = drawing.error;
    m_art = drawing.art;
    m_artBold = drawing.bold;
    m_image = drawing.image;
    // An error is written where the art would be.
    resize(!m_image.isNull() ? m_image.size() : m_error.empty() ? QSize(0, 0) : m_size);
    updateGeometry();
    update();
    if (OnShown) {
        OnShown();
    }
}

QSize ArtPreview::sizeHint() const
{
    return size();
}

void ArtPreview::SetMagnifier(bool on)
{
    m_magnifier = on;
    update();
}

void ArtPreview::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (!m_image.isNull()) {
        painter.drawImage(0, 0, m_image);
    }
    if (!m_error.empty()) {
        painter.setPen(Qt::darkRed);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         ToQString(m_error));
        return;
    }
    if (!m_finished && m_inputs) {
        const QString busy = QStringLiteral("計算中…");
        const QRect mark = painter.fontMetrics().boundingRect(busy).adjusted(-4, -2, 4, 2);
        const QRect place(4, 4, mark.width(), mark.height());
        painter.fillRect(place, QColor(255, 255, 224));
        painter.setPen(Qt::black);
        painter.drawText(place, Qt::AlignCenter, busy);
    }
    if (!m_magnifier || !m_art || m_pointer.x() < 0 || m_image.isNull()) {
        return;
    }
    // The cell under the pointer: the drawing is the grid alone.
    const int cols = ArtColumns(*m_art);
    const int rows = ArtRows(*m_art);
    if (cols <= 0 || rows <= 0 || !m_image.rect().contains(m_pointer)) {
        return;
    }
    const int col = static_cast<int>(static_cast<long long>(m_pointer.x()) * cols / m_image.width());
    const int row = static_cast<int>(static_cast<long long>(m_pointer.y()) * rows / m_image.height());
    // As many characters as the drawing has room for, up to the lens's own size.
    const int shownCols = std::clamp((width() - 2) / kLensCell, 1, std::min(kLensColumns, cols));
    const int shownRows = std::clamp((height() - 2) / kLensCell, 1, std::min(kLensRows, rows));
    const int firstCol = std::clamp(col - shownCols / 2, 0, cols - shownCols);
    const int firstRow = std::clamp(row - shownRows / 2, 0, rows - shownRows);
    // The lens sits beside the pointer, on whichever side it fits, and inside the drawing.
    QRect lens(0, 0, shownCols * kLensCell + 2, shownRows * kLensCell + 2);
    lens.moveTopLeft(m_pointer + QPoint(16, 16));
    if (lens.right() >= width()) {
        lens.moveRight(m_pointer.x() - 16);
    }
    if (lens.bottom() >= height()) {
        lens.moveBottom(m_pointer.y() - 16);
    }
    lens.moveLeft(std::clamp(lens.left(), 0, std::max(0, width() - lens.width())));
    lens.moveTop(std::clamp(lens.top(), 0, std::max(0, height() - lens.height())));
    painter.fillRect(lens, Qt::white);
    painter.setPen(Qt::darkGray);
    painter.drawRect(lens.adjusted(0, 0, -1, -1));
    // Below 64 pixels Qt's own synthetic bold is the art's bold weight to a few percent of ink.
    QFont lensFont = JapaneseFont(kMsGothic, kLensCell);
    lensFont.setBold(m_artBold);
    painter.setFont(lensFont);
    painter.setPen(Qt::black);
    for (int r = 0; r < shownRows; ++r) {
        const std::string_view line = m_art->FullLine(firstRow + r);
        for (int c = 0; c < shownCols; ++c) {
            const std::size_t at = static_cast<std::size_t>(firstCol + c) * 2;
            if (at >= line.size()) {
                break;
            }
            const QRect cell(lens.left() + 1 + c * kLensCell, lens.top() + 1 + r * kLensCell, kLensCell, kLensCell);
            if (firstCol + c == col && firstRow + r == row) {
                painter.fillRect(cell, QColor(255, 236, 160));
            }
            painter.drawText(cell, Qt::AlignCenter, ToQString(SjisToUtf8(line.substr(at, 2))));
        }
    }
}

void ArtPreview::mouseMoveEvent(QMouseEvent* event)
{
    m_pointer = event->position().toPoint();
    if (m_magnifier) {
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void ArtPreview::leaveEvent(QEvent* event)
{
    m_pointer = QPoint(-1, -1);
    if (m_magnifier) {
        update();
    }
    QWidget::leaveEvent(event);
}
