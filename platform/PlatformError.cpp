#include "platform/PlatformError.h"

#include "platform/ShiftJis.h"

std::string FormatMessage(const std::string& pattern, const std::string& argument)
{
    std::string::size_type at = pattern.find('%');
    if (at == std::string::npos || at + 1 >= pattern.size()) {
        return pattern;
    }
    // The message reaches the error box as a C string, so a NUL byte in a text read from a
    // file would cut it off there; it shows as "?" instead.
    std::string shown = argument;
    for (char& c : shown) {
        if (c == '\0') {
            c = '?';
        }
    }
    return pattern.substr(0, at) + shown + pattern.substr(at + 2);
}

namespace PlatformMessages {

std::string NotAnInteger(const std::string& sjisText)
{
    return FormatMessage("'%s' は整数ではありません", SjisToUtf8(sjisText));
}

std::string CannotOpen(const std::string& fileName)
{
    return FormatMessage("ファイル %s は開けません", fileName);
}

std::string CannotCreate(const std::string& fileName)
{
    return FormatMessage("ファイル %s を作成できません", fileName);
}

}  // namespace PlatformMessages
