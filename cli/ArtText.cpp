#include "cli/ArtText.h"

#include "platform/Document.h"
#include "platform/Files.h"
#include "platform/PlatformError.h"
#include "platform/ShiftJis.h"

#include <cstring>
#include <utility>

namespace {

bool StartsWith(const std::string& bytes, const char* magic, std::size_t length, std::size_t at = 0)
{
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, magic, length) == 0;
}

// PBM, PGM and PPM start with "P1" .. "P6", white space (or a comment) and the width, all of
// it ASCII: a text line "P1 で..." is no picture, so the width's digits must follow.
bool StartsLikePortableMap(const std::string& bytes)
{
    if (bytes.size() < 4 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6') {
        return false;
    }
    std::size_t at = 2;
    bool separated = false;
    while (at < bytes.size()) {
        const char c = bytes[at];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            separated = true;
            ++at;
        } else if (c == '#') {
            separated = true;
            while (at < bytes.size() && bytes[at] != '\n') {
                ++at;
            }
        } else {
            break;
        }
    }
    return separated && at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9';
}

// The signatures of the pictures the program reads. A bitmap's "BM" starts ordinary words
// too, so it counts only with the size of one of the bitmap headers at byte 14 (whose zero
// bytes a text never holds anyway).
bool StartsLikePicture(const std::string& bytes)
{
    if (StartsWith(bytes, "\xFF\xD8\xFF", 3) || StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8) ||
        StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6) ||
        (StartsWith(bytes, "RIFF", 4) && StartsWith(bytes, "WEBP", 4, 8)) || StartsWith(bytes, "II*\0", 4) ||
        StartsWith(bytes, "MM\0*", 4)) {
        return true;
    }
    if (StartsWith(bytes, "BM", 2) && bytes.size() >= 18) {
        const auto header = static_cast<unsigned char>(bytes[14]) | static_cast<unsigned char>(bytes[15]) << 8 |
                            static_cast<unsigned char>(bytes[16]) << 16 |
                            static_cast<unsigned>(static_cast<unsigned char>(bytes[17])) << 24;
        for (const unsigned size : {12U, 16U, 40U, 52U, 56U, 64U, 108U, 124U}) {
            if (header == size) {
                return true;
            }
        }
    }
    return StartsLikePortableMap(bytes);
}

}  // namespace

bool IsValidUtf8(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;  // the allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;   // no overlong form
            high = b == 0xED ? 0x9F : 0xBF;  // no surrogate
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
        } else {
            return false;
        }
        if (i + length > n || p[i + 1] < low || p[i + 1] > high) {
            return false;
        }
        for (std::size_t k = 2; k < length; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

bool ArtTextBytes(std::string& bytes)
{
    if (bytes.find('\0') != std::string::npos || StartsLikePicture(bytes)) {
        return false;
    }
    if (StartsWith(bytes, "\xEF\xBB\xBF", 3)) {
        bytes = Utf8ToSjis(std::string_view(bytes).substr(3));
        return true;
    }
    bool ascii = true;
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii && IsValidUtf8(bytes)) {
        bytes = Utf8ToSjis(bytes);
    }
    return true;
}

void LoadArtText(Document& document, const std::string& name)
{
    std::string bytes = ReadWholeFile(name, Document::kMaxBytes, PlatformMessages::kMemoTooLarge);
    if (!ArtTextBytes(bytes)) {
        throw EPlatformError(FormatMessage(kNotTextMessage, name));
    }
    document.SetText(std::move(bytes));  // taken over, not copied: an art may be 1 GiB
}
