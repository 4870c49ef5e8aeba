#include "platform/ShiftJis.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace {

// One conversion descriptor per direction and thread; iconv_t is not thread-safe, and the
// tools that convert (window, command line, fuzzers) each run on one thread.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much as it can; on a character it cannot convert it writes "?" and skips
    // `skip(input)` bytes of input.
    template <typename SkipFn>
    std::string Convert(std::string_view input, SkipFn skip)
    {
        std::string out;
        out.reserve(input.size() * 3 / 2 + 4);
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        char buffer[4096];
        while (inLeft > 0) {
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            size_t rc = iconv(m_cd, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer, static_cast<size_t>(outPtr - buffer));
            if (rc != static_cast<size_t>(-1)) {
                break;
            }
            if (errno == E2BIG) {
                continue;
            }
            // EILSEQ or EINVAL (an incomplete sequence at the end): one "?" for the character.
            size_t n = skip(std::string_view(in, inLeft));
            if (n == 0 || n > inLeft) {
                n = inLeft;
            }
            out.push_back('?');
            in += n;
            inLeft -= n;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_cd;
};

size_t Utf8SequenceLength(std::string_view s)
{
    unsigned char b = static_cast<unsigned char>(s[0]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // Stop at the first byte that is not a continuation byte, so one bad byte costs one "?".
    size_t i = 1;
    while (i < n && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {
        ++i;
    }
    return i;
}

}  // namespace

std::string Utf8ToSjis(std::string_view utf8)
{
    thread_local Converter converter("CP932", "UTF-8");
    return converter.Convert(utf8, Utf8SequenceLength);
}

std::string SjisToUtf8(std::string_view sjis)
{
    thread_local Converter converter("UTF-8", "CP932");
    // An undecodable lead byte followed by a valid trail still costs only its own byte, so a
    // stray byte does not swallow the next character.
    return converter.Convert(sjis, [](std::string_view) { return size_t{1}; });
}

namespace {

// The one code point of UTF-8 text that holds exactly one, otherwise 0.
char32_t SingleCodePoint(const std::string& utf8)
{
    if (utf8.empty()) {
        return 0;
    }
    const auto b = static_cast<unsigned char>(utf8[0]);
    const size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
    if (utf8.size() != n) {
        return 0;
    }
    char32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t i = 1; i < n; ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    }
    return cp;
}

// What the codec makes of every single byte and every lead/trail pair, read once from the
// codec itself. A pair maps to 0 when the codec does not read it as one character.
struct SjisTables {
    std::array<char16_t, 256> single {};
    std::array<char16_t, 256 * 256> pair {};

    SjisTables()
    {
        for (int b = 0; b < 256; ++b) {
            const std::string one(1, static_cast<char>(b));
            const char32_t cp = SingleCodePoint(SjisToUtf8(one));
            single[static_cast<size_t>(b)] = cp != 0 && cp <= 0xFFFF ? static_cast<char16_t>(cp) : u'?';
            if (b == 0) {
                single[0] = 0;
            }
            if (!IsSjisLeadByte(static_cast<unsigned char>(b))) {
                continue;
            }
            for (int t = 0; t < 256; ++t) {
                const std::string two {static_cast<char>(b), static_cast<char>(t)};
                const char32_t pcp = SingleCodePoint(SjisToUtf8(two));
                if (pcp != 0 && pcp != U'?' && pcp <= 0xFFFF) {
                    pair[static_cast<size_t>(b * 256 + t)] = static_cast<char16_t>(pcp);
                }
            }
        }
    }
};

}  // namespace

SjisChar ReadSjisChar(std::string_view sjis, std::size_t at)
{
    static const SjisTables tables;
    const auto b = static_cast<unsigned char>(sjis[at]);
    if (IsSjisLeadByte(b) && at + 1 < sjis.size()) {
        const char16_t unit = tables.pair[static_cast<size_t>(b) * 256 + static_cast<unsigned char>(sjis[at + 1])];
        if (unit != 0) {
            return {2, unit};
        }
    }
    return {1, tables.single[b]};
}
