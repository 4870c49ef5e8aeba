#pragma once

#include <stdexcept>
#include <string>

// The one error type of the program. It carries the message in UTF-8, in the program's own
// Japanese wording, ready for the standard error box. Handlers never catch it; the guard of
// the running event (or the command-line tool's main) reports it.
class EPlatformError : public std::runtime_error {
public:
    explicit EPlatformError(const std::string& messageUtf8) : std::runtime_error(messageUtf8) {}
};

// The platform's fixed messages. Arguments are UTF-8 (file names) unless stated otherwise.
namespace PlatformMessages {
// %s is a Shift-JIS text (a line of a file, a box's text); it is shown converted to UTF-8.
std::string NotAnInteger(const std::string& sjisText);
std::string CannotOpen(const std::string& fileName);
std::string CannotCreate(const std::string& fileName);
// "ファイル %s を作成できません。" followed by why, as SystemReason or a reason of the
// program's own gives it; an empty reason gives the bare message above.
std::string CannotCreate(const std::string& fileName, const std::string& reason);
inline const char* const kDivisionByZero = "ゼロによる除算";
inline const char* const kFloatDivisionByZero = "0 による浮動小数点数除算";
inline const char* const kInvalidFloatOperation = "不正な浮動小数点数演算命令";
inline const char* const kMemoTooLarge = "文字列の大きさが メモ の制限を越えました";
}  // namespace PlatformMessages

// Why the system refused a file operation, in Japanese: "ディスクの空き容量が足りません"
// (ENOSPC, EDQUOT), "アクセスが拒否されました" (EACCES, EPERM), "フォルダがありません" (ENOENT,
// ENOTDIR), "%s はフォルダです" (EISDIR, with `name`), "読み取り専用のファイルシステムです",
// "リンクが循環しているか、たどるリンクが多すぎます" (ELOOP), "名前が長すぎます", ... An error
// number without a wording of its own gives "システムのエラー NAME (text)".
std::string SystemReason(int error, const std::string& name);

// Formats a message with one "%s" (or "%d") in it, as the platform's messages do.
std::string FormatMessage(const std::string& pattern, const std::string& argument);
