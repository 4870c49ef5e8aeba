/*
 * Builds the texts that errors are reported with. The fixed messages go through FormatMessage, and
 * SystemReason words an errno value so that CannotCreate can append it.
 */
#include "platform/PlatformError.h"

#include "platform/ShiftJis.h"

#include <cerrno>
#include <cstring>

std::string FormatMessage(const std::string& pattern, const std::string& argument)
{
    // Only the first "%" counts, and it is replaced together with the character after it. A
    // pattern without one, or with it as the last character, comes back unchanged and the argument
    // is dropped.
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
    // The argument is inserted as it is, so a "%" in a file name is not taken for a placeholder.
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

std::string CannotCreate(const std::string& fileName, const std::string& reason)
{
    return reason.empty() ? CannotCreate(fileName) : CannotCreate(fileName) + "。" + reason;
}

}  // namespace PlatformMessages

std::string SystemReason(int error, const std::string& name)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "ディスクの空き容量が足りません";
    case EACCES:
    case EPERM:
        return "アクセスが拒否されました";
    case ENOENT:
    case ENOTDIR:
        return "フォルダがありません";
    case EISDIR:
        return FormatMessage("%s はフォルダです", name);
    case EROFS:
        return "読み取り専用のファイルシステムです";
    case ELOOP:
        return "リンクが循環しているか、たどるリンクが多すぎます";
    case ENAMETOOLONG:
        return "名前が長すぎます";
    case EFBIG:
        return "ファイルが大きすぎます";
    case EIO:
        return "入出力エラーが起きました";
    case ETXTBSY:
    case EBUSY:
        return "ファイルが使用中です";
    case EMFILE:
    case ENFILE:
        return "開いているファイルが多すぎます";
    case ENOMEM:
        return "メモリが足りません";
    case EXDEV:
        return "別のファイルシステムへは移せません";
    default:
        break;
    }
    // Both calls return null for a number the C library does not know. EINVAL gives "システムのエラー
    // EINVAL (Invalid argument)", while an unknown 9999 gives just "システムのエラー 9999".
    const char* code = ::strerrordesc_np(error);
    const char* symbol = ::strerrorname_np(error);
    return "システムのエラー " + std::string(symbol != nullptr ? symbol : std::to_string(error)) +
           (code != nullptr ? " (" + std::string(code) + ")" : std::string());
}
