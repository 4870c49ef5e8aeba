#pragma once

#include <string>
#include <string_view>

// Code page 932 (Shift-JIS as Windows has it) <-> UTF-8. Art, table cells and set-file lines
// stay Shift-JIS bytes inside the program; these two functions are used only where text
// meets the screen, the clipboard, a font or a terminal.
//
// A character that code page 932 cannot hold becomes "?", as the original platform's text
// boxes do. Bytes that are not valid Shift-JIS become "?" one byte at a time on the way to
// UTF-8, so nothing is ever dropped silently and no call fails.
std::string Utf8ToSjis(std::string_view utf8);
std::string SjisToUtf8(std::string_view sjis);

// True when byte b starts a double-byte character of code page 932.
constexpr bool IsSjisLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// One character of code page 932 text as SjisToUtf8 reads it at a byte position: how many
// bytes it takes (1 or 2) and the UTF-16 unit it shows as ('?' for a byte that starts no
// character, or a lead byte without a valid trail, which costs only its own byte). Every
// character of code page 932 is one unit of the Basic Multilingual Plane, so reading a text
// character by character gives the same text as SjisToUtf8, without a conversion of it all.
struct SjisChar {
    int bytes;
    char16_t unit;
};
SjisChar ReadSjisChar(std::string_view sjis, std::size_t at);
