#include "document/PainterArtCanvas.h"

#include "platform/FontSubstitution.h"
#include "platform/QtText.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QtEndian>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace {

// Qt keeps glyphs up to this pixel size as bitmaps in its own glyph cache and draws them the
// same wherever they fall on whole pixels (QT_MAX_CACHED_GLYPH_SIZE).
constexpr int kMaxCachedGlyphPixels = 64;
// Uses of one character before it gets a cached copy.
constexpr int kUsesBeforeCaching = 3;

// No cell height asks for more; it only keeps a font whose cell never grows from looping.
constexpr int kPixelSizeLimit = 1 << 20;

struct Cell {
    int ascent = 0;
    int height = 0;  // ascent + descent
};

QFont FontAtPixelSize(const QString& family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    // Text is laid out glyph by glyph, as on the platform the art was made for.
    font.setKerning(false);
    return font;
}

// The cell of one font family at every pixel size. Qt scales the font's vertical metrics
// linearly (the OS/2 table's Windows ascent and descent, or its typographic ones when the
// font asks for them, else the hhea table's), rounds each to 1/64 pixel and then to whole
// pixels; the same arithmetic here answers without a font engine per size. The model is
// checked against QFontMetrics on small sizes one by one and on larger ones spread up to
// the maximum; if it disagrees anywhere, every size is measured instead.
class CellModel {
public:
    explicit CellModel(const QString& family) : m_family(family)
    {
        ReadVerticalMetrics();
        m_modelHolds = m_hasModel && ModelAgreesWithQt();
    }

    Cell At(int pixelSize)
    {
        if (m_hasModel && (m_modelHolds || pixelSize > PainterArtCanvas::kMaxPixelSize)) {
            return Model(pixelSize);
        }
        if (pixelSize > PainterArtCanvas::kMaxPixelSize) {
            // No metrics tables: scale the largest measured cell.
            const Cell top = Measure(PainterArtCanvas::kMaxPixelSize);
            const long long p = pixelSize;
            return {static_cast<int>(top.ascent * p / PainterArtCanvas::kMaxPixelSize),
                    static_cast<int>(top.height * p / PainterArtCanvas::kMaxPixelSize)};
        }
        return Measure(pixelSize);
    }

    // The largest pixel size whose cell is not taller than cellHeight; 1 when even size 1 is.
    int PixelSizeFor(int cellHeight)
    {
        const auto known = m_pixelSizes.find(cellHeight);
        if (known != m_pixelSizes.end()) {
            return known->second;
        }
        int p = 1;
        if (m_hasModel && m_ascentUnits + m_descentUnits > 0) {
            p = static_cast<int>(static_cast<long long>(cellHeight) * m_unitsPerEm /
                                 (m_ascentUnits + m_descentUnits));
            p = std::max(p, 1);
        }
        while (p > 1 && At(p).height > cellHeight) {
            --p;
        }
        while (p < kPixelSizeLimit && At(p + 1).height <= cellHeight) {
            ++p;
        }
        m_pixelSizes.emplace(cellHeight, p);
        return p;
    }

private:
    void ReadVerticalMetrics()
    {
        const QRawFont raw = QRawFont::fromFont(FontAtPixelSize(m_family, 100));
        if (!raw.isValid()) {
            return;
        }
        m_unitsPerEm = static_cast<long long>(raw.unitsPerEm());
        if (m_unitsPerEm <= 0) {
            return;
        }
        const QByteArray hhea = raw.fontTable("hhea");
        if (hhea.size() >= 10) {
            m_ascentUnits = qFromBigEndian<qint16>(hhea.constData() + 4);
            m_descentUnits = -qFromBigEndian<qint16>(hhea.constData() + 6);
            m_hasModel = m_ascentUnits != 0 || m_descentUnits != 0;
        }
        const QByteArray os2 = raw.fontTable("OS/2");
        if (os2.size() >= 78) {
            const char* p = os2.constData();
            constexpr quint16 kUseTypoMetrics = 0x80;
            if ((qFromBigEndian<quint16>(p + 62) & kUseTypoMetrics) != 0) {
                const qint16 typoAscent = qFromBigEndian<qint16>(p + 68);
                const qint16 typoDescent = qFromBigEndian<qint16>(p + 70);
                if (typoAscent != 0 || typoDescent != 0) {
                    m_ascentUnits = typoAscent;
                    m_descentUnits = -typoDescent;
                    m_hasModel = true;
                }
            } else {
                const quint16 winAscent = qFromBigEndian<quint16>(p + 74);
                const quint16 winDescent = qFromBigEndian<quint16>(p + 76);
                if (winAscent != 0 || winDescent != 0) {
                    m_ascentUnits = winAscent;
                    m_descentUnits = winDescent;
                    m_hasModel = true;
                }
            }
        }
    }

    // Design units scaled to 1/64 pixel (to nearest), then to whole pixels (halves up).
    int Scale(long long units, int pixelSize) const
    {
        const long long scaled = units * pixelSize * 64;
        const long long fixed = scaled >= 0 ? (scaled * 2 + m_unitsPerEm) / (2 * m_unitsPerEm)
                                            : -((-scaled * 2 + m_unitsPerEm) / (2 * m_unitsPerEm));
        return static_cast<int>((fixed + 32) >> 6);
    }

    Cell Model(int pixelSize) const
    {
        const int ascent = Scale(m_ascentUnits, pixelSize);
        return {ascent, ascent + Scale(m_descentUnits, pixelSize)};
    }

    Cell Measure(int pixelSize)
    {
        const auto known = m_measured.find(pixelSize);
        if (known != m_measured.end()) {
            return known->second;
        }
        const QFontMetrics metrics(FontAtPixelSize(m_family, pixelSize));
        const Cell cell{metrics.ascent(), metrics.height()};
        m_measured.emplace(pixelSize, cell);
        return cell;
    }

    bool ModelAgreesWithQt()
    {
        auto agrees = [this](int p) {
            const Cell model = Model(p);
            const Cell measured = Measure(p);
            return model.ascent == measured.ascent && model.height == measured.height;
        };
        for (int p = 1; p <= 64; ++p) {
            if (!agrees(p)) {
                return false;
            }
        }
        for (long long p = 71; p < PainterArtCanvas::kMaxPixelSize; p = p * 9 / 8) {
            if (!agrees(static_cast<int>(p))) {
                return false;
            }
        }
        return agrees(PainterArtCanvas::kMaxPixelSize);
    }

    QString m_family;
    bool m_hasModel = false;
    bool m_modelHolds = false;
    long long m_unitsPerEm = 0;
    long long m_ascentUnits = 0;
    long long m_descentUnits = 0;
    std::unordered_map<int, Cell> m_measured;
    std::unordered_map<int, int> m_pixelSizes;
};

// One model per family for the life of the process: installed fonts do not change while the
// program runs, and each check costs about a hundred font engines. The art is drawn on more
// than one thread at once (the conversion page's preview beside an export or a print), so
// the models are reached under a lock only, through the two lookups below.
std::mutex modelsLock;

CellModel& ModelForLocked(const QString& family)
{
    static std::map<QString, std::unique_ptr<CellModel>> models;
    auto& model = models[family];
    if (!model) {
        model = std::make_unique<CellModel>(family);
    }
    return *model;
}

Cell CellAt(const QString& family, int pixelSize)
{
    const std::lock_guard<std::mutex> lock(modelsLock);
    return ModelForLocked(family).At(pixelSize);
}

int PixelSizeFor(const QString& family, int cellHeight)
{
    const std::lock_guard<std::mutex> lock(modelsLock);
    return ModelForLocked(family).PixelSizeFor(cellHeight);
}

QString FamilyOf(const std::string& requested)
{
    return ToQString(SubstituteFontFamily(requested));
}

QColor ToQColor(std::uint32_t rgb)
{
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

}  // namespace

PainterArtCanvas::PainterArtCanvas(QPainter& painter, int dotsPerInch)
    : m_painter(painter), m_defaultHeight(std::max(1, (12 * dotsPerInch + 36) / 72))
{
    // Text cells are drawn opaque on white, on the bitmap and on a printer page alike.
    m_painter.setBackgroundMode(Qt::OpaqueMode);
    m_painter.setBackground(QBrush(Qt::white));
}

int PainterArtCanvas::CellHeightOf(const ArtFont& font) const
{
    return font.height > 0 ? font.height : m_defaultHeight;
}

QFont PainterArtCanvas::FontFor(const ArtFont& font) const
{
    const QString family = FamilyOf(font.name);
    const int pixelSize = PixelSizeFor(family, CellHeightOf(font));
    return FontAtPixelSize(family, std::min(pixelSize, kMaxPixelSize));
}

void PainterArtCanvas::SelectFont(const ArtFont& font)
{
    if (!m_hasCurrent || !(font == m_current)) {
        const QFont qtFont = FontFor(font);
        m_painter.setFont(qtFont);
        m_painter.setPen(ToQColor(font.color));
        const Cell cell = CellAt(qtFont.family(), qtFont.pixelSize());
        m_currentAscent = cell.ascent;
        m_currentCellHeight = cell.height;
        m_current = font;
        m_hasCurrent = true;
        m_glyphs.clear();
    }
}

// The bitmap whose pixels a cached glyph may be copied into, or null.
QImage* PainterArtCanvas::CacheTarget() const
{
    QPaintDevice* device = m_painter.device();
    if (!m_glyphCacheOn || device == nullptr || device->devType() != QInternal::Image) {
        return nullptr;
    }
    auto* image = static_cast<QImage*>(device);
    // Qt draws glyphs above kMaxCachedGlyphPixels as outlines whose anti-aliasing depends on
    // where on the surface they fall, so a copy would not match.
    if (image->depth() < 8 || m_painter.font().pixelSize() > kMaxCachedGlyphPixels || !m_painter.worldTransform().isIdentity() || m_painter.hasClipping() ||
        m_painter.opacity() != 1.0 || m_painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        return nullptr;
    }
    return image;
}

PainterArtCanvas::CachedGlyph PainterArtCanvas::MakeCachedGlyph(const QImage& target, const QString& text) const
{
    if (m_current.bold && m_painter.backgroundMode() == Qt::OpaqueMode) {
        // The bold weight inks only its opaque box (DrawArtText): the box is the block, drawn
        // once.
        const int width = QFontMetrics(m_painter.font()).horizontalAdvance(text);
        if (width <= 0 || m_currentCellHeight <= 0) {
            return {};
        }
        QImage box(width, m_currentCellHeight, target.format());
        {
            QPainter painter(&box);
            painter.setRenderHints(m_painter.renderHints());
            painter.setBackgroundMode(Qt::OpaqueMode);
            painter.setBackground(m_painter.background());
            painter.setFont(m_painter.font());
            painter.setPen(m_painter.pen());
            DrawArtText(painter, QPoint(0, m_currentAscent), text, true, 0, m_currentCellHeight);
        }
        CachedGlyph glyph;
        glyph.width = width;
        glyph.height = m_currentCellHeight;
        const std::size_t rowBytes = static_cast<std::size_t>(width) * (target.depth() / 8);
        glyph.bytes.resize(rowBytes * glyph.height);
        for (int py = 0; py < glyph.height; ++py) {
            std::memcpy(glyph.bytes.data() + rowBytes * py, box.constScanLine(py), rowBytes);
        }
        return glyph;
    }
    const QFontMetrics metrics(m_painter.font());
    // Room for ink reaching out of the cell by up to half a cell on every side.
    const int pad = metrics.height() / 2 + 2;
    const int width = metrics.horizontalAdvance(text) + metrics.maxWidth() + 2 * pad;
    const int height = metrics.height() + 2 * pad;
    QImage onBlack(width, height, target.format());
    QImage onWhite(width, height, target.format());
    onBlack.fill(Qt::black);
    onWhite.fill(Qt::white);
    const int bytesPerPixel = target.depth() / 8;
    // One pixel of each background, in the bitmap's own bytes.
    const std::vector<uchar> black(onBlack.constScanLine(0), onBlack.constScanLine(0) + bytesPerPixel);
    const std::vector<uchar> white(onWhite.constScanLine(0), onWhite.constScanLine(0) + bytesPerPixel);
    for (QImage* surface : {&onBlack, &onWhite}) {
        QPainter painter(surface);
        painter.setRenderHints(m_painter.renderHints());
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(m_painter.background());
        painter.setFont(m_painter.font());
        painter.setPen(m_painter.pen());
        DrawArtText(painter, QPoint(pad, pad + m_currentAscent), text, m_current.bold, pad, m_currentCellHeight);
    }
    // The block: every pixel that came out the same on both backgrounds. Rows of it must
    // form one rectangle, and every pixel around it must be untouched.
    int left = width;
    int right = -1;
    int top = -1;
    int bottom = -1;
    for (int py = 0; py < height; ++py) {
        const uchar* onB = onBlack.constScanLine(py);
        const uchar* onW = onWhite.constScanLine(py);
        int rowLeft = -1;
        int rowRight = -1;
        for (int px = 0; px < width; ++px) {
            const std::size_t at = static_cast<std::size_t>(px) * bytesPerPixel;
            if (std::memcmp(onB + at, onW + at, bytesPerPixel) == 0) {
                if (rowLeft < 0) {
                    rowLeft = px;
                } else if (rowRight != px - 1) {
                    return {};  // a gap inside the row
                }
                rowRight = px;
            } else if (std::memcmp(onB + at, black.data(), bytesPerPixel) != 0 ||
                       std::memcmp(onW + at, white.data(), bytesPerPixel) != 0) {
                return {};  // ink blended onto whatever lies outside the box
            }
        }
        if (rowLeft < 0) {
            if (top >= 0 && bottom < 0) {
                bottom = py - 1;
            }
            continue;
        }
        if (top < 0) {
            top = py;
            left = rowLeft;
            right = rowRight;
        } else if (bottom >= 0 || rowLeft != left || rowRight != right) {
            return {};  // not one rectangle
        }
    }
    if (top < 0) {
        return {};
    }
    if (bottom < 0) {
        bottom = height - 1;
    }
    CachedGlyph glyph;
    glyph.dx = left - pad;
    glyph.dy = top - pad;
    glyph.width = right - left + 1;
    glyph.height = bottom - top + 1;
    const std::size_t rowBytes = static_cast<std::size_t>(glyph.width) * bytesPerPixel;
    glyph.bytes.resize(rowBytes * glyph.height);
    for (int py = top; py <= bottom; ++py) {
        std::memcpy(glyph.bytes.data() + rowBytes * (py - top),
                    onWhite.constScanLine(py) + static_cast<std::size_t>(left) * bytesPerPixel, rowBytes);
    }
    return glyph;
}

void PainterArtCanvas::CopyGlyph(QImage& target, int x, int y, const CachedGlyph& glyph) const
{
    const int bytesPerPixel = target.depth() / 8;
    const int left = std::max(x + glyph.dx, 0);
    const int right = std::min(x + glyph.dx + glyph.width, target.width());
    const int top = std::max(y + glyph.dy, 0);
    const int bottom = std::min(y + glyph.dy + glyph.height, target.height());
    if (left >= right || top >= bottom) {
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(glyph.width) * bytesPerPixel;
    const std::size_t skip = static_cast<std::size_t>(left - (x + glyph.dx)) * bytesPerPixel;
    const std::size_t copied = static_cast<std::size_t>(right - left) * bytesPerPixel;
    for (int py = top; py < bottom; ++py) {
        // scanLine of the painter's own image: it is not shared, so nothing is detached.
        std::memcpy(target.scanLine(py) + static_cast<std::size_t>(left) * bytesPerPixel,
                    glyph.bytes.data() + rowBytes * (py - (y + glyph.dy)) + skip, copied);
    }
}

void PainterArtCanvas::DrawText(int x, int y, const std::string& text, const ArtFont& font)
{
    SelectFont(font);
    // Single characters (at most 4 UTF-8 bytes) are the grid's; longer texts are drawn once.
    QImage* target = text.size() <= 4 ? CacheTarget() : nullptr;
    if (target == nullptr) {
        DrawArtText(m_painter, QPoint(x, y + m_currentAscent), ToQString(text), font.bold, y, m_currentCellHeight);
        return;
    }
    CachedGlyph& glyph = m_glyphs[text];
    // A character met only once or twice is cheaper to draw than to cache; a bold one, drawn
    // from its outline each time, is cached at once.
    const int usesBeforeCaching = font.bold ? 1 : kUsesBeforeCaching;
    if (glyph.uses < usesBeforeCaching) {
        ++glyph.uses;
        if (glyph.uses == usesBeforeCaching) {
            glyph = MakeCachedGlyph(*target, ToQString(text));
            glyph.uses = usesBeforeCaching;
        }
    }
    if (glyph.bytes.empty()) {
        DrawArtText(m_painter, QPoint(x, y + m_currentAscent), ToQString(text), font.bold, y, m_currentCellHeight);
        return;
    }
    CopyGlyph(*target, x, y, glyph);
}

int PainterArtCanvas::TextHeight(const std::string& /*text*/, const ArtFont& font)
{
    // The height of any one-line text is the font's cell height, as on the platform.
    const QString family = FamilyOf(font.name);
    return CellAt(family, PixelSizeFor(family, CellHeightOf(font))).height;
}

int PainterArtCanvas::TextWidth(const std::string& text, const ArtFont& font)
{
    const QFontMetrics metrics(FontFor(font), m_painter.device());
    return metrics.horizontalAdvance(ToQString(text));
}

void FillBoldOutline(QPainter& painter, QPointF baseline, const QFont& font, const QString& text, const QColor& ink)
{
    const int pixelSize = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    QPainterPath outline;
    outline.addText(baseline, font, text);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(outline, ink);
    painter.strokePath(outline, QPen(ink, pixelSize / 24.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.restore();
}

void DrawArtText(QPainter& painter, QPoint baseline, const QString& text, bool bold, int cellTop, int cellHeight)
{
    if (!bold) {
        painter.drawText(baseline, text);
        return;
    }
    const QFont& font = painter.font();
    const QFontMetrics metrics(font, painter.device());
    const QRect box(baseline.x(), cellTop, metrics.horizontalAdvance(text), cellHeight);
    if (box.width() <= 0 || box.height() <= 0) {
        return;
    }
    const QColor ink = painter.pen().color();
    const int ascent = baseline.y() - cellTop;
    painter.save();
    if (painter.backgroundMode() == Qt::OpaqueMode) {
        painter.fillRect(box, painter.background());
    }
    if (painter.device() != nullptr && painter.device()->devType() == QInternal::Image &&
        painter.worldTransform().isIdentity()) {
        // On a bitmap the ink is drawn on its own picture first and laid on the box: Qt's
        // anti-aliasing of an outline differs by a few levels from place to place, and a
        // character must come out the same in every cell (the glyph cache copies it).
        QImage glyph(box.size(), QImage::Format_ARGB32_Premultiplied);
        glyph.fill(Qt::transparent);
        {
            QPainter onGlyph(&glyph);
            FillBoldOutline(onGlyph, QPointF(0, ascent), font, text, ink);
        }
        painter.drawImage(box.topLeft(), glyph);
    } else {
        painter.setClipRect(box, Qt::IntersectClip);
        FillBoldOutline(painter, QPointF(box.left(), box.top() + ascent), font, text, ink);
    }
    painter.restore();
}

double InkShareOf(const QFont& font, const QString& text, int width, int height, int baseline, bool bold)
{
    if (width <= 0 || height <= 0) {
        return 0.0;
    }
    // Drawn on its own white box, so the surface below does not matter.
    QImage box(width, height, QImage::Format_RGB32);
    box.fill(Qt::white);
    {
        QPainter painter(&box);
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(QBrush(Qt::white));
        painter.setFont(font);
        painter.setPen(Qt::black);
        DrawArtText(painter, QPoint(0, baseline), text, bold, 0, QFontMetrics(font).height());
    }
    long long darkness = 0;
    for (int py = 0; py < height; ++py) {
        const auto* row = reinterpret_cast<const QRgb*>(box.constScanLine(py));
        for (int px = 0; px < width; ++px) {
            darkness += 255 - qGray(row[px]);
        }
    }
    return static_cast<double>(darkness) / (255.0 * width * height);
}

double PainterArtCanvas::InkShare(const std::string& text, const ArtFont& font, int side)
{
    if (side <= 0) {
        return 0.0;
    }
    const QFont qtFont = FontFor(font);
    // A character's ink in a font and a square does not change while the program runs; the
    // ink paintings measure the few hundred characters of an art once, not at every drawing
    // (the conversion page's preview draws the art again at every change). Any thread.
    static std::mutex inksLock;
    static std::map<std::tuple<QString, int, bool, int, std::string>, double> inks;
    const auto key = std::make_tuple(qtFont.family(), qtFont.pixelSize(), font.bold, side, text);
    {
        const std::lock_guard<std::mutex> lock(inksLock);
        if (const auto known = inks.find(key); known != inks.end()) {
            return known->second;
        }
    }
    const double ink = InkShareOf(qtFont, ToQString(text), side, side,
                                  CellAt(qtFont.family(), qtFont.pixelSize()).ascent, font.bold);
    const std::lock_guard<std::mutex> lock(inksLock);
    inks.emplace(key, ink);
    return ink;
}

void PainterArtCanvas::DrawGreys(int x, int y, int width, int height, const std::vector<std::uint8_t>& greys)
{
    if (width <= 0 || height <= 0 || greys.size() < static_cast<std::size_t>(width) * height) {
        return;
    }
    const QImage picture(greys.data(), width, height, width, QImage::Format_Grayscale8);
    m_painter.drawImage(QPoint(x, y), picture);
}

void PainterArtCanvas::FillRect(int left, int top, int right, int bottom, std::uint32_t color)
{
    if (right > left && bottom > top) {
        m_painter.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(color));
    }
}
