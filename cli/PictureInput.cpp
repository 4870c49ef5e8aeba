/*
 * Turns what the user points convert at into pictures to read. Standard input is copied first, and
 * its opening bytes select a made-up file name, so a picture without a name still carries an
 * extension that chooses its decoder. A folder is walked with a list of pending folders; each one
 * is listed completely before the program's own exports are taken out, and the results are sorted
 * at the end. Standard input problems are thrown, whereas folder problems are collected as
 * messages so that the walk can go on.
 */
#include "cli/PictureInput.h"

#include "document/JpegExport.h"
#include "picture/PictureStream.h"
#include "picture/SourceImageLoader.h"
#include "platform/FileNames.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name that sends the bytes to their decoder, from the first bytes; "" when unknown.
std::string RuleNameForHead(const std::string& head)
{
    // The length comes from strlen, so this test suits only signatures without a NUL byte. A head
    // shorter than the signature simply does not match.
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
    // Bytes 4 to 7 of a RIFF file hold its size, so the format name is looked for at offset 8.
    // RIFF alone would also match sound and video files.
    if (starts("RIFF") && starts("WEBP", 8)) {
        return "stdin.webp";
    }
    // These signatures contain a NUL, at which strlen would stop, so they are built with an
    // explicit length of 4 and compared as strings.
    if (head.size() >= 4 &&
        (head.compare(0, 4, std::string("II*\0", 4)) == 0 || head.compare(0, 4, std::string("MM\0*", 4)) == 0)) {
        return "stdin.tif";
    }
    // strchr also finds the terminating NUL of its list, so a NUL third byte has to be ruled out
    // first. The separator is required so that text such as "P1x" is not taken for a picture.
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
    if (copy.Head().empty()) {
        throw EPlatformError(kEmptyStdinMessage);
    }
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

std::string FolderReadReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return "読み取りの許可がありません";
    case ENOENT: return "ありません";
    case ENOTDIR: return "フォルダではありません";
    case ELOOP: return "リンクが多すぎるか循環しています";
    case ENAMETOOLONG: return "名前が長すぎます";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます";
    case ENOMEM: return "メモリが不足しています";
    case EIO: return "入出力エラーが起きました";
    default: return "エラー番号 " + std::to_string(error);
    }
}

std::string NamedInputProblem(const std::string& name, bool recursive)
{
    struct stat st {};
    // stat follows links, so a link whose target is gone fails with ENOENT. ENOTDIR means that a
    // part of the path before the last is not a folder, so the name cannot exist either.
    if (::stat(name.c_str(), &st) != 0) {
        // Only a name that is not there: a name the system refuses to look at (a folder on
        // its way without permission) is left to the reader, whose message says so.
        return errno == ENOENT || errno == ENOTDIR ? FormatMessage(kNoSuchFileMessage, name) : std::string();
    }
    if (S_ISDIR(st.st_mode) && !recursive) {
        return FormatMessage(kFolderWithoutRecursiveMessage, name);
    }
    return {};
}

namespace {

bool IsArtSource(const std::string& name)
{
    const std::string extension = AsciiLower(LastExtension(name));
    return extension == "txt" || IsPictureExtension(extension);
}

// The names of the pictures the program would write beside the folder's pictures and texts.
std::set<std::string> OwnOutputsOf(const std::vector<std::string>& folderFiles)
{
    // Text files count as sources too. With "cat.txt" or "cat.bmp" in the folder, "cat_P.png" is
    // held back; without such a source it is an ordinary picture and gets converted.
    std::set<std::string> outputs;
    for (const std::string& file : folderFiles) {
        if (IsArtSource(file)) {
            outputs.insert(ArtExportFileName(file));
            outputs.insert(ChangeFileExt(file, "_P.png"));
            outputs.insert(ChangeFileExt(file, "_P.pdf"));
        }
    }
    return outputs;
}

// Device and inode together identify a folder however its path is spelled. Only an ordering is
// defined, so equality is tested as neither one being less than the other.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator<(const Identity& other) const
    {
        return device != other.device ? device < other.device : inode < other.inode;
    }
};

}  // namespace

FolderPictures PicturesInFolder(const std::string& folder, const std::string& skip)
{
    FolderPictures result;
    std::optional<Identity> skipped;
    struct stat st {};
    // A skip folder that does not exist yet leaves nothing to skip. The comparison is made for
    // subfolders as they are found, not for the starting folder.
    if (!skip.empty() && ::stat(skip.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        skipped = Identity {st.st_dev, st.st_ino};
    }
    std::vector<std::string> pending {folder};
    while (!pending.empty()) {
        const std::string path = pending.back();
        pending.pop_back();
        DIR* dir = ::opendir(path.c_str());
        if (dir == nullptr) {
            result.errors.push_back(FormatMessage(kCannotReadFolderMessage, path) + " (" + FolderReadReason(errno) + ")");
            continue;
        }
        const std::string prefix = !path.empty() && path.back() == '/' ? path : path + "/";
        std::vector<std::string> files;
        std::vector<std::string> pictures;
        int readError = 0;
        for (;;) {
            // readdir returns null both at the end and on failure, and leaves errno alone at the
            // end, so errno must be cleared before each call to tell the two apart.
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (entry == nullptr) {
                // The first error met in this folder is the one reported; a failed lstat earlier
                // in the loop takes precedence over a failure here.
                readError = readError != 0 ? readError : errno;
                break;
            }
            const std::string name = entry->d_name;
            if (name.empty() || name[0] == '.') {
                continue;  // ".", ".." and hidden files and folders
            }
            const std::string full = prefix + name;
            // lstat describes a link itself, not its target, so a link to a folder never passes
            // the folder test below and cyclic links cannot make the walk endless.
            if (::lstat(full.c_str(), &st) != 0) {
                // Gone since the folder was read is no error; a folder that lists its names
                // but lets nothing be looked at (read without search permission) is.
                if (errno != ENOENT && readError == 0) {
                    readError = errno;
                }
                continue;
            }
            if (S_ISDIR(st.st_mode)) {
                if (!skipped || Identity {st.st_dev, st.st_ino} < *skipped || *skipped < Identity {st.st_dev, st.st_ino}) {
                    pending.push_back(full);
                }
                continue;
            }
            // A link to a picture counts as the picture; a link to a folder is not followed.
            if (S_ISLNK(st.st_mode) && (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode))) {
                continue;
            }
            if (!S_ISREG(st.st_mode)) {
                continue;
            }
            // Every regular file is kept, not just the pictures, because a text file also decides
            // which names are exports.
            files.push_back(name);
            if (IsPictureExtension(AsciiLower(LastExtension(name)))) {
                pictures.push_back(name);
            }
        }
        ::closedir(dir);
        if (readError != 0) {
            result.errors.push_back(FormatMessage(kCannotReadFolderMessage, path) + " (" + FolderReadReason(readError) + ")");
        }
        // This has to wait until the folder is read to its end: readdir gives names in no fixed
        // order, so an export may be listed before its source.
        const std::set<std::string> ownOutputs = OwnOutputsOf(files);
        for (const std::string& name : pictures) {
            if (ownOutputs.count(name) == 0) {
                result.pictures.push_back(prefix + name);
            }
        }
    }
    std::sort(result.pictures.begin(), result.pictures.end());
    std::sort(result.errors.begin(), result.errors.end());
    return result;
}
