#pragma once

class QWidget;

// Placement rules of controls that sit at fixed positions on a page, kept when the window is
// resized as the platform's alignment and anchors keep them: a panel aligned to the top or
// the bottom spans the page's width on that side at its own height; a box anchored on both
// sides keeps its left edge and its distance from the page's right edge.
enum class Side { Top, Bottom, LeftAndRight };

// Applies the rule now and on every resize of the widget's parent. rightMargin (pixels) is
// used by LeftAndRight only.
void KeepOnSide(QWidget* widget, Side side, int rightMargin = 0);
