#pragma once

// The one way between the program's UTF-8 strings and Qt's QString, used by the core's
// painting and by the window. Shift-JIS text goes through platform/ShiftJis.h first.

#include <QString>

#include <string>

// UTF-8 bytes to QString; an invalid sequence becomes U+FFFD.
QString ToQString(const std::string& utf8);

// QString to UTF-8 bytes.
std::string ToUtf8(const QString& text);
