/*
 * Keeps a widget on its side of the parent page with a helper object that filters the parent's
 * events: KeepOnSide places the widget once, and each later resize of the parent places it again.
 * The widget needs its parent before the call, because the filter is installed on that parent.
 */
#include "app/SideAlignment.h"

#include <QEvent>
#include <QWidget>

namespace {

class SideKeeper : public QObject {
public:
    SideKeeper(QWidget* widget, Side side, int rightMargin)
        : QObject(widget), m_widget(widget), m_side(side), m_rightMargin(rightMargin)
    {
    }

    void Place()
    {
        const QWidget* page = m_widget->parentWidget();
        const int height = m_widget->height();
        switch (m_side) {
        case Side::Top: m_widget->setGeometry(0, 0, page->width(), height); break;
        case Side::Bottom: m_widget->setGeometry(0, page->height() - height, page->width(), height); break;
        case Side::LeftAndRight:
            m_widget->setGeometry(m_widget->x(), m_widget->y(), page->width() - m_widget->x() - m_rightMargin, height);
            break;
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget->parentWidget() && event->type() == QEvent::Resize) {
            Place();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_widget;
    Side m_side;
    int m_rightMargin;
};

}  // namespace

void KeepOnSide(QWidget* widget, Side side, int rightMargin)
{
    // The widget is the keeper's QObject parent, so the keeper is deleted together with it.
    auto* keeper = new SideKeeper(widget, side, rightMargin);
    widget->parentWidget()->installEventFilter(keeper);
    keeper->Place();
}
