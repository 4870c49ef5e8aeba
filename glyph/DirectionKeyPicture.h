#pragma once

#include <QImage>
#include <QRgb>

// The key to the nine direction classes shown on the table editor page: 180 x 55 pixels,
// one column of 20 pixels per class, so a click at x picks class x div 20. Each column holds
// its class number and a 2 x 2 group of 8 x 8 squares, black where that quadrant is dark and
// pale cyan where it is light; the corner classes 5 to 8 carry a second group below, dark in
// every quadrant but the opposite corner. The caption 偏り型 stands under columns 0 to 2.
//
// The ground is transparent white (ARGB 0x00FFFFFF), so the page colour shows through it.

inline constexpr int kDirectionKeyWidth = 180;
inline constexpr int kDirectionKeyHeight = 55;
inline constexpr int kDirectionKeyColumnWidth = 20;

inline constexpr QRgb kDirectionKeyGround = 0x00FFFFFFu;
inline constexpr QRgb kDirectionKeyDark = 0xFF000000u;
inline constexpr QRgb kDirectionKeyLight = 0xFFCCFFFFu;  // red 204, green 255, blue 255

// Draws the picture in ARGB32. The caption is drawn with the font that stands in for
// "ＭＳ ゴシック"; when that font cannot be read the caption is left out and the rest is drawn.
QImage DirectionKeyPicture();
