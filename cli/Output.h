#pragma once

#include <stdexcept>
#include <string>

// Where tessarune-cli's commands write, and how the process ends when its reader or its user
// stops it.

// The reader of standard output (or of a pipe named by -o) went away, as `| head` does. The
// command ends quietly with status 0: what was wanted has been read.
class BrokenPipe : public std::runtime_error {
public:
    BrokenPipe() : std::runtime_error("broken pipe") {}
};

// Writes the bytes to `out`:
// - "" or "-": standard output;
// - a regular file, or a name that does not exist yet: created or replaced through the safe
//   save (a new file beside it renamed over it once complete; "ファイル %s を作成できません"
//   when that fails);
// - anything else that can be opened for writing (a character device such as /dev/null, a
//   FIFO, a terminal): written directly, as a shell's ">" would. A name that cannot be opened
//   raises "ファイル %s を作成できません".
// A write that fails raises "ファイル %s に書き込めません" ("標準出力に書き込めません" for
// standard output); a reader that closed the pipe raises BrokenPipe.
void WriteOutput(const std::string& out, const std::string& bytes);

// True when `out` names standard output.
bool IsStandardOutput(const std::string& out);

// Makes SIGINT, SIGTERM and SIGHUP end the process only between saves: a save already
// under way is finished (its file is whole) and none is begun after the signal; then the
// process ends by the signal, as it would have without this. No half-written file or
// leftover temporary file stays behind. SIGPIPE is ignored, so a closed pipe is seen as
// BrokenPipe. Call once at the start of main, before any other thread exists.
void GuardInterrupts();

// "ファイル %s に書き込めません"
inline constexpr const char* kCannotWriteMessage = "ファイル %s に書き込めません";
inline constexpr const char* kCannotWriteStdoutMessage = "標準出力に書き込めません";
