#pragma once

#include <set>
#include <stdexcept>
#include <string>
#include <utility>

// Where tessarune-cli's commands write, and how the process ends when its reader or its user
// stops it.

// The reader of standard output (or of a pipe named by -o) went away, as `| head` does. The
// command ends quietly with status 0: what was wanted has been read.
class BrokenPipe : public std::runtime_error {
public:
    BrokenPipe() : std::runtime_error("broken pipe") {}
};

// What WriteOutput does with a file that is already there.
enum class ExistingOutput {
    Replace,  // replaced (the user named it, or gave --force)
    Keep,     // kept: a name taken before or during the save raises kOutputExistsMessage
};

// Writes the bytes to `out`:
// - "" or "-": standard output;
// - a regular file, or a name that does not exist yet: created or replaced through the safe
//   save (a new file beside it renamed over it once complete; "ファイル %s を作成できません"
//   when that fails);
// - anything else that can be opened for writing (a character device such as /dev/null, a
//   FIFO, a terminal): written directly, as a shell's ">" would. A name that cannot be opened
//   raises "ファイル %s を作成できません".
// With ExistingOutput::Keep a name that is taken in any of these ways is left alone and
// raises kOutputExistsMessage; only a new file is made.
// A write that fails raises "ファイル %s に書き込めません" ("標準出力に書き込めません" for
// standard output); a reader that closed the pipe raises BrokenPipe.
void WriteOutput(const std::string& out, const std::string& bytes, ExistingOutput existing = ExistingOutput::Replace);

// Finds before any work whether WriteOutput could write `out` at all: an existing file or
// device must be writable, a new file's folder must exist and be writable. Raises
// "ファイル %s を作成できません" when not. Standard output is not looked at.
void CheckOutputWritable(const std::string& out);

// The files a run reads, so that none of them is written over: an output is one of them when
// its name leads to the same file (the same path, or the same device and inode, so also a
// hard or symbolic link to it).
class InputFiles {
public:
    // A file read by name; one that cannot be looked at is known by its path alone.
    void Add(const std::string& name);
    // Standard input, when it is a file (a "<" redirection).
    void AddStandardInput();
    // True when writing `out` would write over one of the inputs.
    bool Holds(const std::string& out) const;

private:
    std::set<std::string> m_paths;  // absolute and lexically normal
    std::set<std::pair<unsigned long long, unsigned long long>> m_identities;  // device, inode
};

// True when `out` names standard output.
bool IsStandardOutput(const std::string& out);

// Makes SIGINT, SIGTERM and SIGHUP end the process only between saves: a save already
// under way (every safe save holds SaveLock: outputs, set files, the ink cache) is finished
// (its file is whole) and none is begun after the signal; then the process ends by the
// signal, as it would have without this. No half-written file or leftover temporary file
// stays behind. SIGPIPE is ignored, so a closed pipe is seen as BrokenPipe. Call once at the
// start of main, before any other thread exists.
void GuardInterrupts();

// Removes the folder (and what it holds) when the process ends: at a normal exit and before
// it ends by SIGINT, SIGTERM or SIGHUP (GuardInterrupts). For the program's own private
// folders only; one at a time.
void RemoveFolderAtExit(const std::string& folder);

// "ファイル %s に書き込めません"
inline constexpr const char* kCannotWriteMessage = "ファイル %s に書き込めません";
inline constexpr const char* kCannotWriteStdoutMessage = "標準出力に書き込めません";
// An output that would land on a file the run reads.
inline constexpr const char* kOutputIsInputMessage = "ファイル %s は入力の画像です";
// A batch's output whose name is taken, without --force.
inline constexpr const char* kOutputExistsMessage = "ファイル %s は既にあります。置き換えるには --force を付けてください";
