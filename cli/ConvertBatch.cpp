#include "cli/ConvertBatch.h"

#include "cli/BatchProgress.h"
#include "cli/Output.h"
#include "document/JpegExport.h"
#include "glyph/FinePickerCache.h"
#include "platform/FileNames.h"
#include "platform/PlatformError.h"
#include "platform/Processors.h"
#include "platform/RandomGenerator.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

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


struct BatchJob {
    PictureInput picture;
    std::string out;
    std::string error;  // set before the run when the job cannot be done
};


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

// Converts one picture of the batch with its own seed and writes its file (its folder made
// first); raises the job's planned error, the conversion's or the output's.
void RunJob(const BatchJob& job, const ConvertSettings& settings, const CharacterTable& table, std::uint64_t seed,
            FinePicker* fine, int threads, StandardError& standardError)
{
    if (!job.error.empty()) {
        throw EPlatformError(job.error);
    }
    RandomGenerator random;
    random.Seed(seed);
    const ConvertedArt art = ConvertOnePicture(settings, table, job.picture, random, fine, threads);
    if (settings.verbose) {
        standardError.Message(PictureReport(job.picture, art, seed));
    }
    const auto parent = std::filesystem::path(job.out).parent_path();
    std::error_code ignored;
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ignored);
    }
    WriteOutput(job.out, art.bytes, settings.force ? ExistingOutput::Replace : ExistingOutput::Keep);
}

}  // namespace

std::uint64_t BatchSeed(std::uint64_t base, const std::string& pictureName)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a, 64 bits
    for (const char c : ExtractFileName(pictureName)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    std::uint64_t state = base ^ hash;
    return SplitMix64Next(state);
}

int RunBatch(const ConvertSettings& settings, const std::vector<std::string>& pictures)
{
    CharacterTable table;
    LoadSetFile(table, settings.setFile);
    // Measured once for the batch; each thread works on its own copy of the picker.
    FinePickerCache fineCache(FinePickerCache::DefaultInkFolder(), PrepareArtDrawing, settings.bold);
    FinePicker* fine = fineCache.PickerFor(settings.picking, table);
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
        std::min(settings.jobs > 0 ? settings.jobs : UsableProcessors(), std::max(total, 1)) > 1 ? 1 : 0;
    const auto work = [&]() {
        std::optional<FinePicker> threadFine;
        if (fine != nullptr) {
            threadFine.emplace(*fine);
        }
        for (int i = next++; i < total; i = next++) {
            BatchJob& job = jobs[static_cast<std::size_t>(i)];
            try {
                RunJob(job, settings, table, BatchSeed(base, job.picture.path), threadFine ? &*threadFine : nullptr,
                       pictureThreads, standardError);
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

    const int workers = std::min(settings.jobs > 0 ? settings.jobs : UsableProcessors(), std::max(total, 1));
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) {
        threads.emplace_back(work);
    }
    if (showProgress) {
        // The main thread draws the progress line; the workers convert.
        threads.emplace_back(work);
        ShowProgressUntilDone(standardError, finishedMutex, finished, done, total, start);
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
