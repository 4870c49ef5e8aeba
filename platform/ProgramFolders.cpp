/*
 * Works out where settings and set files are read and written, from one ProgramFolders value that
 * the caller fills first and passes to the rules. Settings go through ChooseSettingsPlace, which
 * only looks at the disk, then PrepareSettingsPlace, which makes the folder and the copy. A set
 * file name goes through FindSetFile for loading and SetFileSaveTarget for saving, so a file read
 * from the installed folder is saved into the working folder. Nothing is remembered between calls.
 */
#include "platform/ProgramFolders.h"

#include "platform/FileNames.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <system_error>
#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgramFolderName = "tessarune";
constexpr const char* kUserSettingsName = "tessarune.ini";

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The XDG rule: a variable that is unset, empty or relative is ignored.
std::string XdgFolder(const std::string& variable, const std::string& home, const char* fallback)
{
    // With home "/home/u" and fallback ".config", an XDG value of "conf" is relative and gives
    // "/home/u/.config/tessarune".
    const fs::path base = !variable.empty() && fs::path(variable).is_absolute() ? fs::path(variable)
                                                                                : fs::path(home) / fallback;
    return (base / kProgramFolderName).lexically_normal().string();
}

std::string ExecutableFolder(const ProgramFolders& folders)
{
    const fs::path folder = fs::path(folders.executablePath).parent_path();
    // A bare "prog" has an empty parent; "." keeps the access check and the joined paths on the
    // working folder.
    return folder.empty() ? "." : folder.string();
}

// What this process may do, by its effective user (as root, anything but a read-only mount).
bool Allowed(const std::string& name, int mode)
{
    return ::faccessat(AT_FDCWD, name.c_str(), mode, AT_EACCESS) == 0;
}

bool HasFolderPart(const std::string& name)
{
    return name.find('/') != std::string::npos;
}

}  // namespace

ProgramFolders ProgramFoldersFromEnvironment(const std::string& executablePath)
{
    ProgramFolders folders;
    folders.executablePath = executablePath;
    if (folders.executablePath.empty()) {
        std::error_code error;
        // A failed read leaves the path empty rather than throwing.
        folders.executablePath = fs::read_symlink("/proc/self/exe", error).string();
    }
    folders.home = Environment("HOME");
    if (folders.home.empty()) {
        // getpwuid's record may be overwritten by a later call, so the folder is copied at once.
        if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_dir != nullptr) {
            folders.home = user->pw_dir;
        }
    }
    folders.xdgConfigHome = Environment("XDG_CONFIG_HOME");
    folders.xdgDataHome = Environment("XDG_DATA_HOME");
    std::error_code error;
    const fs::path running = fs::read_symlink("/proc/self/exe", error);
    // Without the !error test, an empty link path would make this look for CMakeCache.txt in the
    // working folder.
    folders.buildTree = !error && fs::exists(running.parent_path() / "CMakeCache.txt", error);
    return folders;
}

std::string UserConfigFolder(const ProgramFolders& folders)
{
    return XdgFolder(folders.xdgConfigHome, folders.home, ".config");
}

std::string UserDataFolder(const ProgramFolders& folders)
{
    return XdgFolder(folders.xdgDataHome, folders.home, ".local/share");
}

std::string InstalledDataFolder(const ProgramFolders& folders)
{
    // "/opt/t/bin/prog" gives "/opt/t/share/tessarune"; ".." is removed as text, without following
    // links.
    return (fs::path(ExecutableFolder(folders)) / ".." / "share" / kProgramFolderName).lexically_normal().string();
}

SettingsPlace ChooseSettingsPlace(const ProgramFolders& folders)
{
    const std::string beside = ChangeFileExt(folders.executablePath, ".ini");
    // Creating a file in a folder needs both write and search permission on it.
    if ((folders.buildTree || NameExists(beside)) && Allowed(ExecutableFolder(folders), W_OK | X_OK)) {
        return {beside, ""};
    }
    SettingsPlace place {(fs::path(UserConfigFolder(folders)) / kUserSettingsName).string(), ""};
    // A settings file already in the user's folder wins; the one beside the program only fills a
    // gap.
    if (!NameExists(place.path) && NameExists(beside) && Allowed(beside, R_OK)) {
        place.copyFrom = beside;
    }
    return place;
}

void PrepareSettingsPlace(const SettingsPlace& place)
{
    std::error_code ignored;
    // Private to the user, as the XDG rule asks for the folders it makes.
    if (!fs::exists(fs::path(place.path).parent_path(), ignored)) {
        fs::create_directories(fs::path(place.path).parent_path(), ignored);
        // Only a folder made here is narrowed to its owner; one that existed keeps its
        // permissions.
        if (!ignored) {
            fs::permissions(fs::path(place.path).parent_path(), fs::perms::owner_all, ignored);
        }
    }
    // Tested again because the file may have appeared since the place was chosen, and it must not
    // be overwritten.
    if (!place.copyFrom.empty() && !NameExists(place.path)) {
        SaveWholeFile(place.path, ReadWholeFile(place.copyFrom));
    }
}

std::vector<std::string> SetFileFolders(const ProgramFolders& folders)
{
    return {UserDataFolder(folders), InstalledDataFolder(folders)};
}

std::string FindSetFile(const std::string& name, const ProgramFolders& folders)
{
    // An empty name is returned at once, as joining it would name the folder itself.
    if (name.empty() || HasFolderPart(name) || NameExists(name)) {
        return name;
    }
    for (const auto& folder : SetFileFolders(folders)) {
        const std::string candidate = (fs::path(folder) / name).string();
        if (NameExists(candidate)) {
            return candidate;
        }
    }
    return name;
}

std::vector<std::string> SetFileChoices(const std::vector<std::string>& workingFolderFiles,
                                        const ProgramFolders& folders)
{
    std::vector<std::string> choices = workingFolderFiles;
    for (const auto& folder : SetFileFolders(folders)) {
        for (const auto& name : ListFilesByMask(folder, "*.dll")) {
            // A name in several folders is offered once, matching FindSetFile, which takes the
            // first file of that name.
            if (std::find(choices.begin(), choices.end(), name) == choices.end()) {
                choices.push_back(name);
            }
        }
    }
    return choices;
}

std::string SetFileSaveTarget(const std::string& name, const ProgramFolders& folders)
{
    if (!HasFolderPart(name)) {
        return name;
    }
    std::error_code error;
    // Both sides are resolved before comparing, so links and ".." cannot hide the installed
    // folder: with the program in "/usr/bin", "/usr/bin/../share/tessarune/a.dll" becomes "a.dll".
    const fs::path folder = fs::weakly_canonical(fs::absolute(fs::path(name)).parent_path(), error);
    const fs::path installed = fs::weakly_canonical(InstalledDataFolder(folders), error);
    if (folder == installed) {
        return fs::path(name).filename().string();
    }
    return name;
}

std::string AbsoluteName(const std::string& name)
{
    std::error_code error;
    // The file need not exist: from "/home/u", "sets/../a.dll" gives "/home/u/a.dll".
    return fs::absolute(fs::path(name), error).lexically_normal().string();
}
