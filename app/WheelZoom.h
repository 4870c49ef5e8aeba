#pragma once

#include <functional>

class QEvent;

// Ctrl with the wheel zooms a view, the same on every page: a vertical turn away from the user
// calls zoom(+1), towards the user zoom(-1), and the event is taken (true). Anything else is
// left to the view (false): the wheel without Ctrl scrolls, and so does a horizontal wheel,
// with Ctrl or without, so that a wide art or picture can still be scrolled sideways.
bool ZoomOnCtrlWheel(QEvent* event, const std::function<void(int step)>& zoom);
