#include "cli/PictureInput.h"

#include "picture/PictureStream.h"
#include "picture/SourceImageLoader.h"
#include "platform/FileNames.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name that sends the bytes to their decoder, from the first bytes; "" when unknown.
std::string RuleNameForHead(const std::string& head)
{
    const auto starts = [&head](const char* magic, std::size_t at = 0) {
        const std::size_t n = std::strlen(magic);
        return head.size() >= at + n && head.compare(at, n, magic) == 0;
    };
    if (starts("\xFF\xD8\xFF")) {
        return "stdin.jpg";
    }
    if (starts("BM")) {
        return "stdin.bmp";
    }
    if (starts("\x89PNG\r\n\x1A\n")) {
        return "stdin.png";
    }
    if (starts("GIF87a") || starts("GIF89a")) {
        return "stdin.gif";
    }
    if (starts("RIFF") && starts("WEBP", 8)) {
        return "stdin.webp";
    }
    if (head.size() >= 4 &&
        (head.compare(0, 4, std::string("II*\0", 4)) == 0 || head.compare(0, 4, std::string("MM\0*", 4)) == 0)) {
        return "stdin.tif";
    }
    if (head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' &&
        head[2] != '\0' && std::strchr(" \t\r\n#", head[2]) != nullptr) {
        return "stdin.pnm";
    }
    return {};
}

}  // namespace

PictureInput ReadStandardInputPicture()
{
    StreamCopy copy(STDIN_FILENO, "標準入力");
    const std::string ruleName = RuleNameForHead(copy.Head());
    if (ruleName.empty()) {
        throw EPlatformError(kUnknownStdinPictureMessage);
    }
    // The copy stays open to the end of the process; its name reopens the same bytes.
    copy.KeepUntilExit();
    return {copy.Path(), ruleName, "-"};
}

PictureInput NamedPicture(const std::string& name)
{
    return {name, ExtractFileName(name), name};
}

bool IsFolder(const std::string& name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> PicturesInFolder(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, error);
    if (error) {
        throw EPlatformError(FormatMessage(kCannotReadFolderMessage, folder));
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) {
            throw EPlatformError(FormatMessage(kCannotReadFolderMessage, folder));
        }
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            if (it->is_directory(error)) {
                it.disable_recursion_pending();
            }
            continue;
        }
        if (it->is_regular_file(error) && IsPictureExtension(AsciiLower(LastExtension(name)))) {
            found.push_back(it->path().string());
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}
