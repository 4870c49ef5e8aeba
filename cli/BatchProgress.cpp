/*
 * Formats a batch's progress and redraws it on the calling thread while other threads advance the
 * count.
 */
#include "cli/BatchProgress.h"

#include <cstdio>

std::string ProgressText(int done, int total, double seconds)
{
    char text[160];
    const double rate = seconds > 0 ? done / seconds : 0.0;
    if (done > 0 && rate > 0) {
        // Rounds to the nearest second: 30 of 100 done in 20 s is 1.5 a second, so 70 / 1.5 + 0.5
        // truncates to 47, shown as "0:47 left".
        const int left = static_cast<int>((total - done) / rate + 0.5);
        std::snprintf(text, sizeof text, "%d/%d  %.1f pictures/s  %d:%02d left", done, total, rate, left / 60, left % 60);
    } else {
        std::snprintf(text, sizeof text, "%d/%d", done, total);
    }
    return text;
}

void ShowProgressUntilDone(StandardError& standardError, std::mutex& doneMutex, std::condition_variable& doneChanged,
                           const std::atomic<int>& done, int total, std::chrono::steady_clock::time_point start)
{
    const auto seconds = [start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::unique_lock<std::mutex> lock(doneMutex);
    while (done < total) {
        standardError.Progress(ProgressText(done, total, seconds()));
        doneChanged.wait_for(lock, std::chrono::milliseconds(200));
    }
    // The loop ends without drawing the final count, so it is drawn once more here.
    standardError.Progress(ProgressText(done, total, seconds()));
    standardError.EndProgress();
}
