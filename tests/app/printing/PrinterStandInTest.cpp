// Printing's failures on a printer stand-in: a QPrinter whose print and paint engines are
// the test's own, so each failure a real spooler rarely shows can be made to happen.

#include "app/printing/Printing.h"
#include "platform/FontSubstitution.h"
#include "platform/PlatformError.h"

#include <QPaintEngine>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>

#include <gtest/gtest.h>

#include <map>

namespace {

// One object plays both engines, so the flags set by the painting calls are what printerState
// answers from. The fault is fixed at construction and the flags are never reset, so each print
// needs an engine of its own.
class StandInEngine final : public QPaintEngine, public QPrintEngine {
public:
    // Each value but None changes a single answer: the resolution, the result of begin, the result
    // of end, or the state reported once the job has ended.
    enum class Fault { None, NoResolution, BeginFails, EndFails, ErrorAfterTheJob };

    explicit StandInEngine(Fault fault) : QPaintEngine(QPaintEngine::AllFeatures), m_fault(fault) {}

    // The paint engine.
    bool begin(QPaintDevice*) override
    {
        // Recorded before the answer is given, so a begin that fails still counts as an attempt.
        // The BeginFails row relies on this to expect began to be true.
        began = true;
        return m_fault != Fault::BeginFails;
    }
    bool end() override
    {
        ended = true;
        return m_fault != Fault::EndFails;
    }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    Type type() const override { return QPaintEngine::User; }

    // The print engine: a 300 dpi letter page.
    void setProperty(PrintEnginePropertyKey key, const QVariant& value) override { m_properties[key] = value; }
    // The resolution comes from the fault alone, so a value set for it is stored but never read
    // back. Other keys return what was last set, or an invalid QVariant if nothing was.
    QVariant property(PrintEnginePropertyKey key) const override
    {
        if (key == PPK_Resolution) {
            return m_fault == Fault::NoResolution ? 0 : 300;
        }
        const auto found = m_properties.find(key);
        return found != m_properties.end() ? found->second : QVariant();
    }
    bool newPage() override { return true; }
    bool abort() override { return true; }
    // The sizes agree with each other: 2400 dots at 300 dpi are 8 inches, or 203 mm, and 3150 dots
    // are 10.5 inches, or 267 mm. They stay the same under NoResolution and when the orientation
    // is set.
    int metric(QPaintDevice::PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case QPaintDevice::PdmWidth:
            return 2400;
        case QPaintDevice::PdmHeight:
            return 3150;
        case QPaintDevice::PdmWidthMM:
            return 203;
        case QPaintDevice::PdmHeightMM:
            return 267;
        case QPaintDevice::PdmDpiX:
        case QPaintDevice::PdmDpiY:
        case QPaintDevice::PdmPhysicalDpiX:
        case QPaintDevice::PdmPhysicalDpiY:
            return 300;
        case QPaintDevice::PdmDepth:
            return 32;
        case QPaintDevice::PdmNumColors:
            return 1 << 24;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            // Qt reads this metric as the ratio multiplied by its fixed scale, so the bare scale
            // means a ratio of 1, matching the case above.
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }
    QPrinter::PrinterState printerState() const override
    {
        // With ErrorAfterTheJob both begin and end succeed, so this state is the only sign of the
        // failure.
        if (began && !ended) {
            return QPrinter::Active;
        }
        return ended && m_fault == Fault::ErrorAfterTheJob ? QPrinter::Error : QPrinter::Idle;
    }

    QVariant Property(PrintEnginePropertyKey key) const { return property(key); }
    bool began = false;
    bool ended = false;

private:
    Fault m_fault;
    std::map<PrintEnginePropertyKey, QVariant> m_properties;
};

class StandInPrinter final : public QPrinter {
public:
    // setEngines is protected, hence the subclass. QPrinter does not take ownership of engines, so
    // the engine must outlive the printer.
    explicit StandInPrinter(StandInEngine& engine) : QPrinter(QPrinter::HighResolution) { setEngines(&engine, &engine); }
};

// Three double-byte characters on one line make 3 columns by 1 row, wide enough to call for
// landscape.
Document WideArt()
{
    Document doc;
    doc.Append("\x96\xe2\x96\xe2\x96\xe2");
    return doc;
}

// Gives an empty string when nothing is thrown; exceptions of other types pass through and fail
// the test. The printer is gone on return, but the caller's engine still holds the flags and
// properties to check.
std::string MessageOfPrinting(StandInEngine& engine)
{
    StandInPrinter printer(engine);
    try {
        PrintArtOnPrinter(printer, WideArt(), kMsGothic, "art.txt");
    } catch (const EPlatformError& error) {
        return error.what();
    }
    return "";
}

}  // namespace

TEST(PrinterStandIn, EachFailureGivesItsMessage)
{
    const struct {
        StandInEngine::Fault fault;
        const char* message;
        // Tells a refusal made before painting starts from failures that share one message but
        // come after begin was called.
        bool began;
    } cases[] = {
        {StandInEngine::Fault::NoResolution, "選択されたプリンタではサポートされていない機能です", false},
        {StandInEngine::Fault::BeginFails, "印刷できませんでした", true},
        {StandInEngine::Fault::EndFails, "印刷できませんでした", true},
        {StandInEngine::Fault::ErrorAfterTheJob, "印刷できませんでした", true},
        {StandInEngine::Fault::None, "", true},
    };
    for (const auto& c : cases) {
        StandInEngine engine(c.fault);
        EXPECT_EQ(MessageOfPrinting(engine), c.message) << static_cast<int>(c.fault);
        EXPECT_EQ(engine.began, c.began) << static_cast<int>(c.fault);
    }

    // The job that goes through: titled after the source, turned for a wide art, ended.
    StandInEngine engine(StandInEngine::Fault::None);
    EXPECT_EQ(MessageOfPrinting(engine), "");
    EXPECT_TRUE(engine.ended);
    EXPECT_EQ(engine.Property(QPrintEngine::PPK_DocumentName).toString(), QString("art.txt★Velkoria"));
    EXPECT_EQ(engine.Property(QPrintEngine::PPK_Orientation).toInt(), static_cast<int>(QPageLayout::Landscape));

    // An empty document prints nothing, on any printer.
    StandInEngine untouched(StandInEngine::Fault::NoResolution);
    StandInPrinter printer(untouched);
    // The same fault makes a document with text throw in the table above, so this passes only if
    // emptiness is checked before the resolution.
    EXPECT_NO_THROW(PrintArtOnPrinter(printer, Document(), kMsGothic, "art.txt"));
    EXPECT_FALSE(untouched.began);
}
