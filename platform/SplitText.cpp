/*
 * Cuts text at the first separator, which neither part keeps: "3,a,b" gives "3" or "a,b".
 */
#include "platform/SplitText.h"

std::string SplitAtFirst(const std::string& text, const std::string& sep, char mode)
{
    // An empty sep counts as not found.
    const auto found = sep.empty() ? std::string::npos : text.find(sep);
    if (mode == '-') {
        return found == std::string::npos ? std::string() : text.substr(0, found);
    }
    if (found == std::string::npos) {
        return text;
    }
    const size_t from = found + sep.size();
    return from >= text.size() ? std::string() : text.substr(from);
}
