#pragma once

#include <string>
#include <vector>

// Where the program finds its settings file and set files besides the working folder. The
// rules are free functions over their inputs (the program file, the user's folders from the
// environment), so each can be tried with any environment; only the file-system facts they
// test (a folder writable, a file there) are read from the disk.

struct ProgramFolders {
    std::string executablePath;  // the running program file, absolute
    std::string home;            // the user's home folder
    std::string xdgConfigHome;   // $XDG_CONFIG_HOME as set; "" when unset
    std::string xdgDataHome;     // $XDG_DATA_HOME as set; "" when unset
    // The running program is one of a build folder's (CMake's CMakeCache.txt lies beside
    // it): a developer's run, whose settings stay beside the program file as they always
    // have. Installed copies never are.
    bool buildTree = false;
};

// The running program's folders: executablePath, or /proc/self/exe when it is empty; $HOME,
// or the home folder of the user database when $HOME is unset or empty; the XDG variables.
// buildTree is read from /proc/self/exe, the process itself, whatever executablePath says:
// the window's tests name a program file in their scratch folder but run from the build.
ProgramFolders ProgramFoldersFromEnvironment(const std::string& executablePath = {});

// $XDG_CONFIG_HOME/tessarune, or ~/.config/tessarune when the variable is unset, empty or not
// an absolute path (the XDG base directory rule).
std::string UserConfigFolder(const ProgramFolders& folders);
// $XDG_DATA_HOME/tessarune, or ~/.local/share/tessarune, by the same rule.
std::string UserDataFolder(const ProgramFolders& folders);
// share/tessarune of the prefix the program is installed in: the executable's folder, then
// "../share/tessarune", so a prefix that is moved as a whole still finds its files.
std::string InstalledDataFolder(const ProgramFolders& folders);

// The settings file of a run. It is chosen once, at the start, and kept for the whole run.
struct SettingsPlace {
    std::string path;      // IniFileName
    std::string copyFrom;  // a settings file beside the program to copy to `path` first, or ""
};

// Beside the program (its path with ".ini") when the program's folder is writable and either
// the program runs from its build folder or that settings file is there already (a portable
// copy the user keeps in a folder of their own). Otherwise UserConfigFolder()/tessarune.ini,
// also for a program installed into a prefix the user can write (~/.local); when that file
// is not there yet and one beside the program is readable, that one is copied there.
SettingsPlace ChooseSettingsPlace(const ProgramFolders& folders);

// Makes the folders of place.path (a folder that cannot be made is left to the save of the
// default settings, which then reports "ファイル %s を作成できません") and copies
// place.copyFrom there when place.path does not exist yet. A copy that cannot be read raises
// "ファイル %s は開けません", one that cannot be written "ファイル %s を作成できません".
void PrepareSettingsPlace(const SettingsPlace& place);

// The folders a set file name is looked up in after the working folder: the user's data
// folder, then the installed one.
std::vector<std::string> SetFileFolders(const ProgramFolders& folders);

// The file a set file name stands for: the name itself when a file of that name is in the
// working folder or when the name has a folder part; otherwise the first file of that name
// in SetFileFolders(). A name found nowhere comes back unchanged, so the load's message
// names it as the user wrote it.
std::string FindSetFile(const std::string& name, const ProgramFolders& folders);

// The set files to offer: the working folder's "*.dll" files in their order, then those of
// SetFileFolders() (each folder sorted ignoring case) whose names are not offered yet.
std::vector<std::string> SetFileChoices(const std::vector<std::string>& workingFolderFiles,
                                        const ProgramFolders& folders);

// The file a save of set file `name` writes. The installed folder is never written: a name
// that points into it becomes the file of the same name in the working folder.
std::string SetFileSaveTarget(const std::string& name, const ProgramFolders& folders);

// Shown after a set file was saved somewhere else than where the table was read from
// (%s: the full path of the file written).
inline constexpr const char* kSetFileSavedAsMessage = "漢字セットを %s に保存しました。";

// The absolute, lexically normal form of a name relative to the working folder.
std::string AbsoluteName(const std::string& name);
