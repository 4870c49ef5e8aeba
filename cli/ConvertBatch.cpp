#include "cli/ConvertBatch.h"

#include "cli/Output.h"
#include "convert/LargeMemory.h"
#include "convert/PictureFileConversion.h"
#include "convert/PictureStream.h"
#include "document/JpegExport.h"
#include "glyph/FinePickerCache.h"
#include "platform/FileNames.h"
#include "platform/PlatformError.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <sched.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The smallest block size that keeps `length` pixels to at most `limit` characters.
int BlockForLimit(int length, int limit)
{
    return length / (limit + 1) + 1;
}

std::optional<int> ChosenBlockSize(const ConvertSettings& settings, const PictureInput& picture)
{
    if (settings.blockSize || (settings.columns == 0 && settings.rows == 0)) {
        return settings.blockSize;
    }
    const auto size = PictureSize(picture, settings.autoOrient);
    if (!size) {
        return std::nullopt;  // the conversion reports what is wrong with the picture
    }
    int block = 1;
    if (settings.columns > 0) {
        block = std::max(block, BlockForLimit(size->first, settings.columns));
    }
    if (settings.rows > 0) {
        block = std::max(block, BlockForLimit(size->second, settings.rows));
    }
    return block;
}

// A batch picture's output name: the picture's name with its extension replaced. Drawn
// pictures take the document page export's "_P" as well, so NAME.jpg's art is never
// NAME.jpg itself.
std::string BatchOutputName(const std::string& picture, ArtFormat format)
{
    switch (format) {
    case ArtFormat::Html: return ChangeFileExt(picture, ".html");
    case ArtFormat::Png: return ChangeFileExt(picture, "_P.png");
    case ArtFormat::Jpg: return ArtExportFileName(picture);
    case ArtFormat::Pdf: return ChangeFileExt(picture, "_P.pdf");
    case ArtFormat::Text: break;
    }
    return ChangeFileExt(picture, ".txt");
}

int ProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return CPU_COUNT(&set);
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

// Messages and the progress line share standard error; the line is cleared before a
// message and drawn again after it.
class StandardError {
public:
    explicit StandardError(bool progress) : m_progress(progress) {}

    void Message(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::string line = (m_progress && !m_line.empty() ? "\r\033[K" : "") + text + "\n" + m_line;
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }

    void Progress(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_line = text;
        const std::string line = "\r\033[K" + text;
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }

    void EndProgress()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_line.empty()) {
            std::fputs("\n", stderr);
            m_line.clear();
        }
    }

private:
    std::mutex m_mutex;
    bool m_progress;
    std::string m_line;
};

struct BatchJob {
    PictureInput picture;
    std::string out;
    std::string error;  // set before the run when the job cannot be done
};

std::string ProgressText(int done, int total, double seconds)
{
    char text[160];
    const double rate = seconds > 0 ? done / seconds : 0.0;
    if (done > 0 && rate > 0) {
        const int left = static_cast<int>((total - done) / rate + 0.5);
        std::snprintf(text, sizeof text, "%d/%d  %.1f pictures/s  %d:%02d left", done, total, rate, left / 60, left % 60);
    } else {
        std::snprintf(text, sizeof text, "%d/%d", done, total);
    }
    return text;
}

std::vector<BatchJob> PlanJobs(const ConvertSettings& settings, const std::vector<std::string>& names)
{
    namespace fs = std::filesystem;
    std::vector<BatchJob> jobs;
    const auto outFor = [&](const std::string& path, const std::string& relative) {
        if (settings.outdir.empty()) {
            return BatchOutputName(path, settings.format);
        }
        return (fs::path(settings.outdir) / BatchOutputName(relative, settings.format)).string();
    };
    for (const std::string& name : names) {
        if (settings.recursive && IsFolder(name)) {
            for (const std::string& path : PicturesInFolder(name)) {
                jobs.push_back({NamedPicture(path), outFor(path, fs::path(path).lexically_relative(name).string()), {}});
            }
        } else {
            jobs.push_back({NamedPicture(name), outFor(name, ExtractFileName(name)), {}});
        }
    }
    InputFiles inputs;
    for (const BatchJob& job : jobs) {
        inputs.Add(job.picture.path);
    }
    // No output lands on a picture of the batch; two pictures that would write the same file
    // (cat.jpg and cat.bmp): the later one fails; a file there before the run is replaced
    // only with --force.
    std::set<std::string> outputs;
    for (BatchJob& job : jobs) {
        const bool overlaps = !outputs.insert(fs::path(job.out).lexically_normal().string()).second;
        struct stat st {};
        if (inputs.Holds(job.out)) {
            job.error = FormatMessage(kOutputIsInputMessage, job.out);
        } else if (overlaps) {
            job.error = FormatMessage("ファイル %s は他の画像の出力と重なります", job.out);
        } else if (!settings.force && ::lstat(job.out.c_str(), &st) == 0) {
            job.error = FormatMessage(kOutputExistsMessage, job.out);
        }
    }
    return jobs;
}

}  // namespace

ConvertedArt ConvertOnePicture(const ConvertSettings& settings, const CharacterTable& table, const PictureInput& named,
                               RandomGenerator& random, const FinePicker* fine, int threads)
{
    // A stream (a named FIFO, /dev/stdin, <(...)) is read whole first, waiting for its writer
    // as cat does; the readers then read the copy as the file of that name.
    std::optional<StreamCopy> stream;
    if (IsPictureStream(named.path)) {
        stream.emplace(named.path, StreamWaiting {});
    }
    const PictureInput picture = stream ? PictureInput {stream->Path(), named.ruleName, named.shownName} : named;
    // The document's text: each line followed by CR LF, which is what a document filled by
    // appending holds (cells read from a set file never hold CR or LF, since the reader ends
    // lines at both). Nothing is written unless the whole conversion succeeds.
    std::string sjis;
    ConvertedArt art;
    art.blockSize = ConvertPictureFile(
        picture.path, picture.ruleName, ChosenBlockSize(settings, picture), table, random,
        [&sjis](const std::string& line) {
            sjis += line;
            sjis += "\r\n";
        },
        [&sjis](int columns, int rows) {
            sjis.reserve(static_cast<std::size_t>(rows) * (2 * static_cast<std::size_t>(columns) + 2));
            AdviseHugePages(sjis.data(), sjis.capacity());
        },
        fine, threads, settings.autoOrient, settings.invert);
    if (settings.format == ArtFormat::Text && !settings.style.utf8 && settings.style.crlf) {
        art.bytes = std::move(sjis);
    } else {
        const std::string caption = picture.shownName == "-" ? "stdin" : ExtractFileName(picture.shownName);
        art.bytes = ArtInFormat(sjis, settings.format, settings.style, settings.size, caption);
    }
    return art;
}

std::string PictureReport(const PictureInput& picture, const ConvertedArt& art, std::optional<std::uint64_t> seed)
{
    std::string text = "tessarune-cli convert: " + picture.shownName + ": block size " + std::to_string(art.blockSize);
    if (seed) {
        text += ", seed " + std::to_string(*seed);
    }
    return text;
}

std::uint64_t BatchSeed(std::uint64_t base, const std::string& pictureName)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a, 64 bits
    for (const char c : ExtractFileName(pictureName)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    std::uint64_t z = (base ^ hash) + 0x9e3779b97f4a7c15ULL;  // SplitMix64's output step
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int RunBatch(const ConvertSettings& settings, const std::vector<std::string>& pictures)
{
    CharacterTable table;
    LoadSetFile(table, settings.setFile);
    // Measured once for the batch; each thread works on its own copy of the picker.
    FinePickerCache fineCache(FinePickerCache::DefaultInkFolder(), PrepareArtDrawing);
    const FinePicker* fine = settings.fine ? &fineCache.For(table) : nullptr;
    std::vector<BatchJob> jobs = PlanJobs(settings, pictures);
    if (settings.format != ArtFormat::Text && settings.format != ArtFormat::Html) {
        PrepareArtDrawing();
    }
    const std::uint64_t base =
        settings.seed ? *settings.seed
                      : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                            (static_cast<std::uint64_t>(::getpid()) << 32);
    const int total = static_cast<int>(jobs.size());
    const bool showProgress = !settings.quiet && ::isatty(STDERR_FILENO) == 1;
    StandardError standardError(showProgress);

    std::atomic<int> next {0};
    std::atomic<int> done {0};
    std::atomic<int> failed {0};
    std::mutex finishedMutex;
    std::condition_variable finished;

    // Pictures run side by side on the processors, so each one reads and converts on its own
    // thread; a batch of one picture may still read on a second thread.
    const int pictureThreads =
        std::min(settings.jobs > 0 ? settings.jobs : ProcessorCount(), std::max(total, 1)) > 1 ? 1 : 0;
    const auto work = [&]() {
        std::optional<FinePicker> threadFine;
        if (fine != nullptr) {
            threadFine.emplace(*fine);
        }
        for (int i = next++; i < total; i = next++) {
            BatchJob& job = jobs[static_cast<std::size_t>(i)];
            try {
                if (!job.error.empty()) {
                    throw EPlatformError(job.error);
                }
                const std::uint64_t seed = BatchSeed(base, job.picture.path);
                RandomGenerator random;
                random.Seed(seed);
                const ConvertedArt art =
                    ConvertOnePicture(settings, table, job.picture, random, threadFine ? &*threadFine : nullptr,
                                      pictureThreads);
                if (settings.verbose) {
                    standardError.Message(PictureReport(job.picture, art, seed));
                }
                const auto parent = std::filesystem::path(job.out).parent_path();
                std::error_code ignored;
                if (!parent.empty()) {
                    std::filesystem::create_directories(parent, ignored);
                }
                WriteOutput(job.out, art.bytes, settings.force ? ExistingOutput::Replace : ExistingOutput::Keep);
            } catch (const std::exception& error) {
                const bool isBrokenPipe = dynamic_cast<const BrokenPipe*>(&error) != nullptr;
                ++failed;
                standardError.Message("tessarune-cli: " + job.picture.shownName + ": " +
                                      (isBrokenPipe ? FormatMessage(kCannotWriteMessage, job.out) : std::string(error.what())));
            }
            // Counted and announced under the mutex the progress line waits on, so that the
            // last picture's wake-up cannot fall between its check and its wait.
            const std::lock_guard<std::mutex> lock(finishedMutex);
            ++done;
            finished.notify_all();
        }
    };

    const int workers = std::min(settings.jobs > 0 ? settings.jobs : ProcessorCount(), std::max(total, 1));
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) {
        threads.emplace_back(work);
    }
    if (showProgress) {
        // The main thread draws the progress line; the workers convert.
        threads.emplace_back(work);
        std::unique_lock<std::mutex> lock(finishedMutex);
        while (done < total) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            standardError.Progress(ProgressText(done, total, seconds));
            finished.wait_for(lock, std::chrono::milliseconds(200));
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        standardError.Progress(ProgressText(done, total, seconds));
        standardError.EndProgress();
    } else {
        work();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (failed > 0) {
        char message[200];
        std::snprintf(message, sizeof message, kBatchFailuresMessage, failed.load(), total);
        standardError.Message(std::string("tessarune-cli: ") + message);
        return 1;
    }
    return 0;
}
