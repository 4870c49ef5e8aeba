#pragma once

#include <string>

class Document;

// Art text files as render, trim and build-table read them.
//
// The bytes are the program's Shift-JIS as they are, unless they are UTF-8: a file that
// starts with the UTF-8 byte order mark, or that is valid UTF-8 and holds a byte above 0x7F
// (so Shift-JIS kanji, which are never valid UTF-8 as a whole file, stay as they are), is
// converted to code page 932 as the text area converts typed and pasted text: a character
// the code page cannot hold becomes "?". The byte order mark itself is dropped. Pure ASCII
// and Shift-JIS files load byte for byte as before.
//
// A file that holds a NUL byte, or starts with the signature of a picture the program reads
// (JPEG, PNG, GIF, WebP, TIFF, a bitmap, PBM/PGM/PPM), is no art text: it raises
// "ファイル %s は文字データではありません" and nothing is loaded. Other failures are
// Document::LoadFromFile's ("ファイル %s は開けません", the size limit).
void LoadArtText(Document& document, const std::string& name);

// The decision above on bytes already read: makes them the text in Shift-JIS, or returns
// false (and leaves them) when they are no text (NUL or a picture's signature).
bool ArtTextBytes(std::string& bytes);

// True when the bytes are valid UTF-8 (no overlong form, no surrogate, nothing above
// U+10FFFF).
bool IsValidUtf8(const std::string& bytes);

inline constexpr const char* kNotTextMessage = "ファイル %s は文字データではありません";
