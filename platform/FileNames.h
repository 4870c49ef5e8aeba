#pragma once

#include <string>

// Replaces the extension of a file name: the text from the last "." that follows the last
// folder separator ("\", "/" or ":") is replaced by `newEnding`, or `newEnding` is appended
// when there is no such dot. The new text brings its own dot or suffix (".txt", "_P.Jpg",
// "01.txt").
std::string ChangeFileExt(const std::string& name, const std::string& newEnding);

// The file name without its folder part (after the last "\", "/" or ":").
std::string ExtractFileName(const std::string& name);

// The text after the last "." of the file's own name (ExtractFileName), "" when it has none.
std::string LastExtension(const std::string& name);

// File names and patterns compare ignoring ASCII case only: "A".."Z" become "a".."z", every
// other byte (Shift-JIS lead and trail bytes among them) stays as it is.
char AsciiLower(char c);
std::string AsciiLower(std::string text);
