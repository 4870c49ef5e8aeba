/*
 * Reduces an event to the direction of a vertical Ctrl+wheel turn and hands that to the caller's
 * callback.
 */
#include "app/WheelZoom.h"

#include <QWheelEvent>

bool ZoomOnCtrlWheel(QEvent* event, const std::function<void(int step)>& zoom)
{
    if (event->type() != QEvent::Wheel) {
        return false;
    }
    const auto* wheel = static_cast<QWheelEvent*>(event);
    if ((wheel->modifiers() & Qt::ControlModifier) == 0 || wheel->angleDelta().y() == 0) {
        return false;
    }
    // Only the sign counts: a delta of 240 or of 15 gives one step of +1.
    zoom(wheel->angleDelta().y() > 0 ? 1 : -1);
    return true;
}
