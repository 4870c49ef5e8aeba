#include "document/PainterArtCanvas.h"

#include "platform/FontSubstitution.h"
#include "platform/QtText.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

namespace {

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
// program runs, and each check costs about a hundred font engines.
CellModel& ModelFor(const QString& family)
{
    static std::map<QString, std::unique_ptr<CellModel>> models;
    auto& model = models[family];
    if (!model) {
        model = std::make_unique<CellModel>(family);
    }
    return *model;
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
    const int pixelSize = ModelFor(family).PixelSizeFor(CellHeightOf(font));
    return FontAtPixelSize(family, std::min(pixelSize, kMaxPixelSize));
}

void PainterArtCanvas::DrawText(int x, int y, const std::string& text, const ArtFont& font)
{
    if (!m_hasCurrent || !(font == m_current)) {
        const QFont qtFont = FontFor(font);
        m_painter.setFont(qtFont);
        m_painter.setPen(ToQColor(font.color));
        m_currentAscent = ModelFor(qtFont.family()).At(qtFont.pixelSize()).ascent;
        m_current = font;
        m_hasCurrent = true;
    }
    m_painter.drawText(QPoint(x, y + m_currentAscent), ToQString(text));
}

int PainterArtCanvas::TextHeight(const std::string& /*text*/, const ArtFont& font)
{
    // The height of any one-line text is the font's cell height, as on the platform.
    CellModel& model = ModelFor(FamilyOf(font.name));
    return model.At(model.PixelSizeFor(CellHeightOf(font))).height;
}

int PainterArtCanvas::TextWidth(const std::string& text, const ArtFont& font)
{
    const QFontMetrics metrics(FontFor(font), m_painter.device());
    return metrics.horizontalAdvance(ToQString(text));
}

void PainterArtCanvas::FillRect(int left, int top, int right, int bottom, std::uint32_t color)
{
    if (right > left && bottom > top) {
        m_painter.fillRect(QRect(left, top, right - left, bottom - top), ToQColor(color));
    }
}
