/*
 * Works on path strings alone, without asking the file system. The helpers share one search for
 * the last separator, so a dot in a folder name is not taken for an extension.
 */
#include "platform/FileNames.h"

namespace {

std::string::size_type LastSeparator(const std::string& name)
{
    return name.find_last_of("\\/:");
}

}  // namespace

std::string ChangeFileExt(const std::string& name, const std::string& newEnding)
{
    const auto dot = name.rfind('.');
    const auto separator = LastSeparator(name);
    // In "a.b/c" the last dot comes before the separator, so ".txt" is appended, giving
    // "a.b/c.txt".
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) {
        return name + newEnding;
    }
    return name.substr(0, dot) + newEnding;
}

std::string ExtractFileName(const std::string& name)
{
    const auto separator = LastSeparator(name);
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string AsciiLower(std::string text)
{
    for (char& c : text) {
        c = AsciiLower(c);
    }
    return text;
}

std::string LastExtension(const std::string& name)
{
    const std::string file = ExtractFileName(name);
    const auto dot = file.rfind('.');
    // A name ending in a dot gives "" just like one without a dot.
    return dot == std::string::npos ? std::string() : file.substr(dot + 1);
}
