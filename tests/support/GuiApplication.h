#pragma once

// Makes sure a QGuiApplication exists for tests that use fonts or paint (offscreen platform,
// unless QT_QPA_PLATFORM says otherwise). It lives until the test program ends.
void EnsureGuiApplication();
