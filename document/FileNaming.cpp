#include "document/FileNaming.h"

#include "platform/FileNames.h"
#include "platform/IntText.h"

#include <algorithm>

std::string ZeroPad(long long number, int width)
{
    const std::string digits = IntToStr(number);
    const int missing = width - static_cast<int>(digits.size());
    const int zeros = std::clamp(missing, 0, 6);
    return std::string(static_cast<size_t>(zeros), '0') + digits;
}

std::string NumberedSaveName(const std::string& base, const std::function<bool(const std::string&)>& exists)
{
    // Each candidate that exists is a file in one folder, so the search ends.
    for (long long k = 1;; ++k) {
        const std::string candidate = ChangeFileExt(base, ZeroPad(k, 2) + ".txt");
        if (!exists(candidate)) {
            return candidate;
        }
    }
}
