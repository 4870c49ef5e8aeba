#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <shared_mutex>
#include <string>
#include <vector>

// File-system stand-ins. Names are the file system's own strings (UTF-8), relative to the
// current folder unless absolute.

// True when a file (not a folder) of that name exists.
bool NameExists(const std::string& name);

// The names (without folder) of the ordinary files in `folder` that match any of the
// ";"-separated patterns of `mask` ("*" and "?" wildcards, ASCII case ignored). Folders and
// hidden files (names starting with ".") are left out. Sorted ignoring ASCII case.
std::vector<std::string> ListFilesByMask(const std::string& folder, const std::string& mask);

// True when `name` matches one of the ";"-separated patterns of `mask`.
bool MatchesMask(const std::string& name, const std::string& mask);

// Reads the whole file. Raises "ファイル %s は開けません" when it cannot be opened or read
// (a folder counts as a file that cannot be opened). A file longer than maxBytes raises
// EPlatformError(tooLargeMessage) before anything large is allocated.
std::string ReadWholeFile(const std::string& name, std::uint64_t maxBytes = UINT64_MAX,
                          const std::string& tooLargeMessage = {});

// Opens an ordinary file for reading ("rb"); the caller closes it. As with ReadWholeFile, a
// named pipe or a device under that name cannot hang the program: anything but an ordinary
// file (a folder, a pipe, a device) raises "ファイル %s は開けません", as a missing file does.
std::FILE* OpenOrdinaryFile(const std::string& name);

// Creates or replaces the file with exactly these bytes. The bytes are written to a new file
// beside the target and renamed over it only when all of them are on disk, so a failed or
// interrupted save leaves the file that was there byte for byte as it was. The target keeps
// its permissions; a symbolic link is kept and the file it names is replaced, wherever that
// is. A target that cannot be created, or that is read-only, raises
// "ファイル %s を作成できません。REASON", REASON saying why (SystemReason's wording, or
// "ファイルは読み取り専用です", "通常のファイルではありません", "名前に使えない文字 ...");
// a loop of links or a chain longer than 40 links is refused that way before anything is
// written.
//
// The file beside the target is ".PREFIX.tessarune-PID-XXXXXX.tmp": PREFIX the target's name
// (its first 64 bytes), PID the saving process, so every name the file system takes can be
// saved and a file that a killed run left says what it is. Each save first removes those of
// its own PREFIX whose process no longer runs and whose lock (held while a save writes) is
// free.
void SaveWholeFile(const std::string& name, const std::string& bytes);

// Creates the file with these bytes only where no file of that name is, the same safe way:
// written beside it and given the name only if the name is still free then. Returns false,
// writing nothing, when the name is taken (a file, a folder, a symbolic link, also one that
// names nothing); other failures raise "ファイル %s を作成できません".
bool SaveNewFile(const std::string& name, const std::string& bytes);

// Every save above holds this lock shared while its temporary file exists. Whoever takes it
// whole (tessarune-cli's interrupt handling) waits for the saves under way, and no
// save begins after that, so no temporary file is left.
std::shared_mutex& SaveLock();

// Writes all `size` bytes to the descriptor, writing on after a signal interrupts a write
// (EINTR). False with errno set when a write fails; a write that takes no byte counts as
// failed with EIO, so a descriptor that stops taking bytes cannot hold the caller forever.
bool WriteAllTo(int fd, const char* data, std::size_t size);
inline bool WriteAllTo(int fd, const std::string& bytes) { return WriteAllTo(fd, bytes.data(), bytes.size()); }

// Test hook: when set, the save's writing step fails after this many bytes as a full disk
// would (ENOSPC). Negative means no injected failure.
void SetSaveFailureAfterBytes(std::int64_t bytes);
