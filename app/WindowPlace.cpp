// The window's size, place and page, kept between runs in the window's own settings file, and
// the pages' controls kept whole down to the smallest window (kMinimumWindowWidth x
// kMinimumWindowHeight).

#include "app/Unit1.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStackedWidget>
#include <QTabBar>

#include <algorithm>
#include <functional>

namespace {

constexpr const char* kGeometryKey = "window/geometry";
constexpr const char* kPageKey = "window/page";

// Runs `place` whenever one of the watched widgets is resized. The page book is watched, not
// the pages: a page hidden is given its size only when it is shown, and is not always told.
class PlaceOnResize : public QObject {
public:
    PlaceOnResize(QObject* parent, std::function<void()> place) : QObject(parent), m_place(std::move(place)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            m_place();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_place;
};

}  // namespace

void TForm1::RestoreWindowPlace()
{
    const QSettings state(ToQString(WindowSettingsFile()), QSettings::IniFormat);
    const QByteArray geometry = state.value(QString::fromLatin1(kGeometryKey)).toByteArray();
    if (!geometry.isEmpty()) {
        // Qt keeps a window restored on a screen that is gone, or larger than the screen, on
        // the screens there are.
        restoreGeometry(geometry);
    }
    bool known = false;
    const int page = state.value(QString::fromLatin1(kPageKey)).toInt(&known);
    // A start-up that failed stays on the settings page it opened on.
    if (known && page > 0 && page < TabSet1->Widget()->count() && Notebook1->currentIndex() == 0) {
        TabSet1->SetTabIndex(page);
    }
}

void TForm1::SaveWindowPlace()
{
    QSettings state(ToQString(WindowSettingsFile()), QSettings::IniFormat);
    state.setValue(QString::fromLatin1(kGeometryKey), saveGeometry());
    state.setValue(QString::fromLatin1(kPageKey), TabSet1->TabIndex());
}

// At the window's first width (kClientWidth) and wider every control keeps the place it was
// given; narrower, the table editor's cell picture keeps to the right edge with the boxes
// beside it shortened, and the settings page's third choice group moves below the second.
void TForm1::KeepNarrowPagesWhole()
{
    constexpr int kMargin = 8;
    auto* editor = new PlaceOnResize(Notebook1, [this]() {
        const int width = Notebook1->width();
        if (width < kMinimumWindowWidth) {
            return;  // not laid out yet
        }
        QWidget* cell = Image4->Widget();
        cell->move(std::min(384, width - kMargin - cell->width()), 48);
        QWidget* characters = Edit4->Widget();
        characters->resize(std::min(364, cell->x() - characters->x() - 12), characters->height());
        QWidget* inRow = Edit3->Widget();
        inRow->resize(std::min(300, width - inRow->x() - kMargin), inRow->height());
    });
    Notebook1->installEventFilter(editor);
    Image4->Widget()->installEventFilter(editor);

    auto* settings = new PlaceOnResize(Notebook1, [this]() {
        const int width = Notebook1->width();
        if (width < kMinimumWindowWidth) {
            return;  // not laid out yet
        }
        QWidget* third = RadioGroup3->Widget();
        QWidget* fourth = RadioGroup4->Widget();
        QWidget* bold = BoldArtBox;
        if (416 + third->width() + kMargin <= width) {
            third->move(416, 104);
            fourth->move(416, 192);
            bold->move(216, 200);
        } else {
            third->move(216, 192);
            fourth->move(16, 228);  // under 設定の更新, above the settings file's panel
            bold->move(216, 280);   // under 文字の選び方, beside 濃淡の幅
        }
        QWidget* version = Panel13->Widget();
        version->move(std::min(300, width - kMargin - version->width()), 8);
    });
    Notebook1->installEventFilter(settings);
}
