// Peak memory of tessarune-cli convert on small files that unpack to large pictures, with the
// full pixel limit and with --max-pixels lowered: the bombs are written into a scratch folder
// of this run's own, each conversion runs as a child process, and its peak resident memory
// (getrusage's ru_maxrss of the child, through MeasureRun) is printed with its exit status and message.
//
// usage: BombBench PATH-TO-tessarune-cli [MAX-PIXELS]   (default 1000000; MeasureRun is
// taken from this program's folder)

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::string Encoded(const QImage& image, const char* format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (std::string(format) == "tiff") {
        writer.setCompression(1);  // LZW
    }
    writer.write(image);
    return buffer.data().toStdString();
}

struct Run {
    int status = -1;
    long peakKiB = 0;
    std::string message;
};

// Runs the conversion through MeasureRun (beside this program), whose own small process
// forks the child: a child spawned straight from here would have this process's peak,
// with the bombs' pictures, counted as its own.
Run Measure(const std::string& measureRun, const std::vector<std::string>& args, const std::string& outFile,
            const std::string& errFile)
{
    Run run;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv = {const_cast<char*>(measureRun.c_str())};
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (failed != 0) {
        run.message = "cannot start " + measureRun;
        return run;
    }
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    long long wall = 0;
    long long cpu = 0;
    std::ifstream(outFile) >> wall >> cpu >> run.peakKiB;
    std::ifstream in(errFile);
    std::getline(in, run.message);
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: BombBench PATH-TO-tessarune-cli [MAX-PIXELS]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string cli = std::filesystem::absolute(argv[1]).string();
    const std::string maxPixels = argc > 2 ? argv[2] : "1000000";
    const std::string measureRun = (std::filesystem::absolute(argv[0]).parent_path() / "MeasureRun").string();

    // A scratch folder in the system's temporary folder ($TMPDIR when set).
    std::string pattern = (std::filesystem::temp_directory_path() / "bomb-bench-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) {
        std::perror("BombBench: mkdtemp");
        return 1;
    }
    const std::filesystem::path folder(made);

    // 16000 x 16000 (256 million pixels, under the full limit): one bit a pixel in PNG and
    // TIFF, one flat colour in WebP; each file is tens of kilobytes.
    struct Bomb {
        const char* name;
        std::string bytes;
    };
    std::vector<Bomb> bombs;
    {
        QImage mono(16000, 16000, QImage::Format_Mono);
        mono.fill(0);
        bombs.push_back({"bomb.png", Encoded(mono, "png")});
        bombs.push_back({"bomb.tiff", Encoded(mono, "tiff")});
    }
    {
        QImage flat(16000, 16000, QImage::Format_RGB32);
        flat.fill(qRgb(200, 200, 200));
        bombs.push_back({"bomb.webp", Encoded(flat, "webp")});
    }
    // A table of three rows, enough to convert with.
    const std::string setFile = (folder / "bench.dll").string();
    std::ofstream(setFile, std::ios::binary) << "0,\x88\xea,,,,,,,,\r\n1,\x93\xf1,,,,,,,,\r\n2,\x90\x6c,,,,,,,,\r\n";
    std::printf("%-10s %10s  %-22s %12s  %s\n", "file", "bytes", "limit", "peak MiB", "status, message");
    for (const Bomb& bomb : bombs) {
        const std::string path = (folder / bomb.name).string();
        std::ofstream(path, std::ios::binary).write(bomb.bytes.data(), static_cast<std::streamsize>(bomb.bytes.size()));
        for (const bool lowered : {false, true}) {
            std::vector<std::string> args = {cli, "convert", "--set", setFile, "--block", "64", "-o", "/dev/null"};
            if (lowered) {
                args.insert(args.end(), {"--max-pixels", maxPixels});
            }
            args.push_back(path);
            const Run run = Measure(measureRun, args, (folder / "figures.txt").string(), (folder / "stderr.txt").string());
            std::printf("%-10s %10zu  %-22s %12.1f  %d %s\n", bomb.name, bomb.bytes.size(),
                        lowered ? ("--max-pixels " + maxPixels).c_str() : "268435456 (default)", run.peakKiB / 1024.0,
                        run.status, run.message.c_str());
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
