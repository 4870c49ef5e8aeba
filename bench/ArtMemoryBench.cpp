// The peak memory of reading large art files: tessarune-cli's render and trim run as
// processes, and the opening of a file into a document (what the window's opening and its
// export read through) in a child process of its own. Prints one line per case: the file's
// size and the peak resident memory, both in MiB, and their ratio.
//
// usage: ArtMemoryBench TESSARUNE_CLI [FOLDER]   (FOLDER: where the art files are made,
// default the current folder; about 250 MB are written there and removed at the end)

#include "platform/Document.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// 一 in Shift-JIS.
const std::string kIchi = "\x88\xea";

void MakeArt(const std::string& name, long long lines, long long charactersPerLine)
{
    std::ofstream out(name, std::ios::binary);
    std::string line;
    for (long long k = 0; k < charactersPerLine; ++k) {
        line += kIchi;
    }
    if (lines > 1) {
        line += "\r\n";
    }
    for (long long k = 0; k < lines; ++k) {
        out << line;
    }
}

// The peak resident memory of a finished child, in MiB.
double PeakMiB(pid_t child)
{
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "ArtMemoryBench: a case failed (status %d)\n", status);
    }
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double RunProgram(const std::vector<std::string>& args)
{
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return PeakMiB(child);
}

double OpenIntoDocument(const std::string& name)
{
    const pid_t child = fork();
    if (child == 0) {
        Document document;
        document.LoadFromFile(name);
        _exit(document.LineCount() > 0 ? 0 : 1);
    }
    return PeakMiB(child);
}

void Report(const char* what, const std::string& file, double peak)
{
    const double size = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
    std::printf("%-44s file %7.1f MiB  peak %7.1f MiB  %.2f x\n", what, size, peak, peak / size);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: ArtMemoryBench TESSARUNE_CLI [FOLDER]\n");
        return 2;
    }
    const std::string cli = std::filesystem::absolute(argv[1]).string();
    if (argc > 2) {
        std::filesystem::current_path(argv[2]);
    }
    const std::string many = "bench-many-lines.txt";  // 10 million lines of one character: 40 MB
    const std::string one = "bench-one-line.txt";     // one line of 100 million characters: 200 MB
    MakeArt(many, 10'000'000, 1);
    MakeArt(one, 1, 100'000'000);
    for (const std::string& file : {many, one}) {
        const std::string label = file == many ? "10 million lines" : "one 200 MB line";
        Report(("open into a document, " + label).c_str(), file, OpenIntoDocument(file));
        Report(("render -o out.jpg, " + label).c_str(), file, RunProgram({cli, "render", "-o", "bench-out.jpg", file}));
        Report(("trim front -o out.txt, " + label).c_str(), file,
               RunProgram({cli, "trim", "front", "-o", "bench-out.txt", file}));
    }
    for (const char* name : {"bench-many-lines.txt", "bench-one-line.txt", "bench-out.jpg", "bench-out.txt"}) {
        std::filesystem::remove(name);
    }
    return 0;
}
