#pragma once

#include <functional>
#include <string>

// The decimal text of `number`, preceded by as many zeros as `width` exceeds its length, at
// most six: ZeroPad(7, 2) = "07", ZeroPad(42, 2) = "42", ZeroPad(100, 2) = "100".
std::string ZeroPad(long long number, int width);

// The numbered save's name: base with its extension replaced by ZeroPad(k, 2) + ".txt" for
// the first k = 1, 2, 3 ... that names no existing file (art.txt -> art01.txt, ...,
// art99.txt -> art100.txt; cat.bmp -> cat01.txt).
std::string NumberedSaveName(const std::string& base, const std::function<bool(const std::string&)>& exists);
