#pragma once

#include <string>

// Strict text-to-integer conversion: an optional "-" or "+" and decimal digits, nothing
// else (no spaces), within the 32-bit range. Anything else, the empty text included, raises
// "'%s' は整数ではありません" with the text (Shift-JIS bytes) in the message.
int StrToInt(const std::string& text);

// Like StrToInt, but answers false instead of raising.
bool TryStrToInt(const std::string& text, int& value);

// Decimal text as integer-to-text writes it: an optional "-", digits, no leading zeros.
std::string IntToStr(long long value);
