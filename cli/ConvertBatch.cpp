#include "cli/ConvertBatch.h"

#include "cli/BatchProgress.h"
#include "cli/Output.h"
#include "cli/PictureInput.h"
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
    if (const std::optional<ArtPictureKind> kind = DrawnKind(format)) {
        return ArtPictureFileName(picture, *kind);
    }
    return ChangeFileExt(picture, format == ArtFormat::Html ? ".html" : ".txt");
}


// What a batch does with one picture.
enum class JobKind {
    Convert,   // converted and written
    Fail,      // not converted: `error` says why
    Kept,      // not converted: its output was there before the run (no --force, no --update)
    UpToDate,  // not converted: --update, and its output is not older than it
};

struct BatchJob {
    PictureInput picture;
    std::string out;
    JobKind kind = JobKind::Convert;
    std::string error;     // Fail, Kept: the message
    bool errorNamesPicture = false;  // the message names the picture itself (no name before it)
    bool replace = false;  // the output may be replaced: --force, or --update and older
};

BatchJob ConvertJob(const std::string& picture, const std::string& out)
{
    BatchJob job;
    job.picture = NamedPicture(picture);
    job.out = out;
    return job;
}

// The batch's plan: a job per picture, and the folders that could not be read.
struct BatchPlan {
    std::vector<BatchJob> jobs;
    std::vector<std::string> folderErrors;
};

// True when the file at `out` was modified at or after `picture` (nanoseconds compared).
bool OutputIsCurrent(const struct stat& picture, const struct stat& out)
{
    if (out.st_mtim.tv_sec != picture.st_mtim.tv_sec) {
        return out.st_mtim.tv_sec > picture.st_mtim.tv_sec;
    }
    return out.st_mtim.tv_nsec >= picture.st_mtim.tv_nsec;
}

BatchPlan PlanJobs(const ConvertSettings& settings, const std::vector<std::string>& names)
{
    namespace fs = std::filesystem;
    BatchPlan plan;
    std::vector<BatchJob>& jobs = plan.jobs;
    const auto outFor = [&](const std::string& path, const std::string& relative) {
        if (settings.outdir.empty()) {
            return BatchOutputName(path, settings.format);
        }
        return (fs::path(settings.outdir) / BatchOutputName(relative, settings.format)).string();
    };
    for (const std::string& name : names) {
        const std::string problem = NamedInputProblem(name, settings.recursive);
        if (!problem.empty()) {
            BatchJob job;
            job.picture = NamedPicture(name);
            job.kind = JobKind::Fail;
            job.error = problem;
            job.errorNamesPicture = true;
            jobs.push_back(job);
        } else if (settings.recursive && IsFolder(name)) {
            FolderPictures found = PicturesInFolder(name, settings.outdir);
            for (const std::string& path : found.pictures) {
                jobs.push_back(ConvertJob(path, outFor(path, fs::path(path).lexically_relative(name).string())));
            }
            for (std::string& error : found.errors) {
                plan.folderErrors.push_back(std::move(error));
            }
        } else {
            jobs.push_back(ConvertJob(name, outFor(name, ExtractFileName(name))));
        }
    }
    InputFiles inputs;
    for (const BatchJob& job : jobs) {
        inputs.Add(job.picture.path);
    }
    // No output lands on a picture of the batch; two pictures that would write the same file
    // (cat.jpg and cat.bmp): the later one fails; a file there before the run is replaced
    // with --force, with --update when it is older than its picture, else kept.
    std::set<std::string> outputs;
    for (BatchJob& job : jobs) {
        if (job.kind != JobKind::Convert) {
            continue;
        }
        const bool overlaps = !outputs.insert(fs::path(job.out).lexically_normal().string()).second;
        struct stat outStat {};
        struct stat pictureStat {};
        if (inputs.Holds(job.out)) {
            job.kind = JobKind::Fail;
            job.error = FormatMessage(kOutputIsInputMessage, job.out);
        } else if (overlaps) {
            job.kind = JobKind::Fail;
            job.error = FormatMessage("ファイル %s は他の画像の出力と重なります", job.out);
        } else if (settings.force) {
            job.replace = true;
        } else if (::lstat(job.out.c_str(), &outStat) == 0) {
            if (!settings.update) {
                job.kind = JobKind::Kept;
                job.error = FormatMessage(kOutputExistsMessage, job.out);
            } else if (::stat(job.picture.path.c_str(), &pictureStat) == 0 && ::stat(job.out.c_str(), &outStat) == 0 &&
                       OutputIsCurrent(pictureStat, outStat)) {
                job.kind = JobKind::UpToDate;
            } else {
                job.replace = true;
            }
        }
    }
    return plan;
}

// Converts one picture of the batch with its own seed and writes its file (its folder made
// first); raises the conversion's or the output's error.
void RunJob(const BatchJob& job, const ConvertSettings& settings, const CharacterTable& table, std::uint64_t seed,
            FinePicker* fine, int threads, StandardError& standardError)
{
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
    WriteOutput(job.out, art.bytes, job.replace ? ExistingOutput::Replace : ExistingOutput::Keep);
}

// The closing line of a count, formatted with two or one numbers.
std::string CountLine(const char* pattern, int first, int second = 0)
{
    char message[400];
    std::snprintf(message, sizeof message, pattern, first, second);
    return std::string("tessarune-cli: ") + message;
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
    const CharacterTable table = TableFor(settings);
    // Measured once for the batch; each thread works on its own copy of the picker.
    FinePickerCache fineCache(FinePickerCache::DefaultInkFolder(), PrepareArtDrawing, settings.bold);
    FinePicker* fine = fineCache.PickerFor(settings.picking, table);
    BatchPlan plan = PlanJobs(settings, pictures);
    std::vector<BatchJob>& jobs = plan.jobs;
    if (DrawnKind(settings.format)) {
        PrepareArtDrawing();
    }
    const std::uint64_t base =
        settings.seed ? *settings.seed
                      : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                            (static_cast<std::uint64_t>(::getpid()) << 32);
    const int total = static_cast<int>(jobs.size());
    const bool showProgress = !settings.quiet && ::isatty(STDERR_FILENO) == 1;
    StandardError standardError(showProgress);
    for (const std::string& error : plan.folderErrors) {
        standardError.Message("tessarune-cli: " + error);
    }

    std::atomic<int> next {0};
    std::atomic<int> done {0};
    std::atomic<int> failed {0};
    std::atomic<int> kept {0};
    std::atomic<int> upToDate {0};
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
            switch (job.kind) {
            case JobKind::Fail:
                ++failed;
                standardError.Message("tessarune-cli: " + (job.errorNamesPicture ? "" : job.picture.shownName + ": ") +
                                      job.error);
                break;
            case JobKind::Kept:
                ++kept;
                standardError.Message("tessarune-cli: " + job.picture.shownName + ": " + job.error);
                break;
            case JobKind::UpToDate:
                ++upToDate;
                break;
            case JobKind::Convert:
                try {
                    RunJob(job, settings, table, BatchSeed(base, job.picture.path),
                           threadFine ? &*threadFine : nullptr, pictureThreads, standardError);
                } catch (const std::exception& error) {
                    const bool isBrokenPipe = dynamic_cast<const BrokenPipe*>(&error) != nullptr;
                    ++failed;
                    standardError.Message("tessarune-cli: " + job.picture.shownName + ": " +
                                          (isBrokenPipe ? FormatMessage(kCannotWriteMessage, job.out)
                                                        : std::string(error.what())));
                }
                break;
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
    // The closing lines: what was not converted, each kind on its own line.
    if (upToDate > 0 && !settings.quiet) {
        standardError.Message(CountLine(kBatchUpToDateMessage, upToDate.load()));
    }
    if (kept > 0) {
        standardError.Message(CountLine(kBatchKeptMessage, kept.load()));
    }
    if (failed > 0) {
        standardError.Message(CountLine(kBatchFailuresMessage, failed.load(), total));
    }
    if (!plan.folderErrors.empty()) {
        standardError.Message(CountLine(kBatchFolderErrorsMessage, static_cast<int>(plan.folderErrors.size())));
    }
    return failed > 0 || kept > 0 || !plan.folderErrors.empty() ? 1 : 0;
}
