/*
 * Converts between decimal text and integers. StrToInt leaves the parsing to TryStrToInt and only
 * turns a false answer into an exception.
 */
#include "platform/IntText.h"

#include "platform/PlatformError.h"

#include <climits>

bool TryStrToInt(const std::string& text, int& value)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) {
        return false;
    }
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (c - '0');
        // Checked at each digit, so text of any length cannot overflow `magnitude`. The limit is
        // 2147483648, one above INT_MAX, to let "-2147483648" through; without the minus sign the
        // range check below rejects it.
        if (magnitude > static_cast<long long>(INT_MAX) + 1) {
            return false;
        }
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX || signedValue < INT_MIN) {
        return false;
    }
    // `value` is written only on success.
    value = static_cast<int>(signedValue);
    return true;
}

int StrToInt(const std::string& text)
{
    int value = 0;
    if (!TryStrToInt(text, value)) {
        throw EPlatformError(PlatformMessages::NotAnInteger(text));
    }
    return value;
}

std::string IntToStr(long long value)
{
    return std::to_string(value);
}
