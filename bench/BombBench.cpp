// Peak memory of tessarune-cli convert on small files that unpack to large pictures, with the
// full pixel limit and with --max-pixels lowered: the bombs are written into a scratch folder
// of this run's own, each conversion runs as a child process, and its peak resident memory
// (getrusage's ru_maxrss of the child) is printed with its exit status and message.
//
// usage: BombBench PATH-TO-tessarune-cli [MAX-PIXELS]   (default 1000000)

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Encoded(const QImage& image, const char* format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return buffer.data().toStdString();
}

struct Run {
    int status = -1;
    long peakKiB = 0;
    std::string message;
};

Run Measure(const std::vector<std::string>& args, const std::string& errFile)
{
    Run run;
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peakKiB = usage.ru_maxrss;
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

    char pattern[] = "/tmp/bomb-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (made == nullptr) {
        std::perror("BombBench: mkdtemp");
        return 1;
    }
    const std::filesystem::path folder(made);

    // 16000 x 16000 (256 million pixels, under the full limit): one bit a pixel in PNG and
    // TIFF, one flat colour in WebP; each file is tens of kilobytes.
    QImage mono(16000, 16000, QImage::Format_Mono);
    mono.fill(0);
    QImage flat(16000, 16000, QImage::Format_RGB32);
    flat.fill(qRgb(200, 200, 200));
    struct Bomb {
        const char* name;
        std::string bytes;
    };
    const std::vector<Bomb> bombs = {
        {"bomb.png", Encoded(mono, "png")},
        {"bomb.tiff", Encoded(mono, "tiff")},
        {"bomb.webp", Encoded(flat, "webp")},
    };
    std::printf("%-10s %10s  %-22s %12s  %s\n", "file", "bytes", "limit", "peak MiB", "status, message");
    for (const Bomb& bomb : bombs) {
        const std::string path = (folder / bomb.name).string();
        std::ofstream(path, std::ios::binary).write(bomb.bytes.data(), static_cast<std::streamsize>(bomb.bytes.size()));
        for (const bool lowered : {false, true}) {
            std::vector<std::string> args = {cli, "convert", "--block", "64", "-o", "/dev/null"};
            if (lowered) {
                args.insert(args.end(), {"--max-pixels", maxPixels});
            }
            args.push_back(path);
            const Run run = Measure(args, (folder / "stderr.txt").string());
            std::printf("%-10s %10zu  %-22s %12.1f  %d %s\n", bomb.name, bomb.bytes.size(),
                        lowered ? ("--max-pixels " + maxPixels).c_str() : "268435456 (default)", run.peakKiB / 1024.0,
                        run.status, run.message.c_str());
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
