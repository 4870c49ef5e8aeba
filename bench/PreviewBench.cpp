// The conversion page's preview with a large picture already shown: for each block size, the
// time from the block box's change to the first drawing (coarse, when the art is large) and to
// the finished art, the longest stretch meanwhile in which the window's thread handled no
// events, and the memory the window holds with the preview. Prints figures; asserts nothing.
//
// The block box is changed as its arrow or a typed value changes it (its OnChange runs as the
// event). A 2 ms timer notes the longest gap between its ticks until the finished art has
// been shown: the longest time the window could neither repaint nor take a key.
//
// usage: PreviewBench SETFILE PICTURE [--runs N]   (run in a scratch folder: it copies there)

#include "app/ArtPreview.h"
#include "app/Dialogs.h"
#include "app/Unit1.h"
#include "bench/BenchFolder.h"
#include "bench/ProcessMemory.h"
#include "document/ArtRender.h"
#include "platform/FileNames.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct PreviewTimes {
    double first = -1;     // ms to the first drawing shown
    double finished = -1;  // ms to the finished art shown
    double longestGap = 0;  // ms
};

// Sets the block box to `block` as one event and waits for the preview's finished art.
PreviewTimes ChangeBlock(TForm1& form, int block)
{
    PreviewTimes times;
    QElapsedTimer clock;
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(2);
    qint64 last = 0;
    qint64 longest = 0;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&]() {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    form.Preview->OnShown = [&]() {
        const double now = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        if (times.first < 0) {
            times.first = now;
        }
        if (form.Preview->Finished()) {
            times.finished = now;
            loop.quit();
        }
    };
    QTimer::singleShot(0, &loop, [&]() {
        clock.start();
        last = 0;
        tick.start();
        RunEvent([&]() { form.SpinEdit2->SetValue(block); });
        if (form.Preview->Finished() && form.Preview->Art() != nullptr &&
            form.Preview->Inputs()->blockSize == block) {
            loop.quit();  // the box had that value already: nothing to draw
        }
    });
    QTimer::singleShot(60000, &loop, [&]() { loop.quit(); });
    loop.exec();
    form.Preview->OnShown = nullptr;
    times.longestGap = static_cast<double>(longest);
    return times;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    int runs = 5;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs") {
            runs = std::max(1, std::atoi(args[i + 1].c_str()));
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: PreviewBench SETFILE PICTURE [--runs N]   (run in a scratch folder)\n");
        return 2;
    }
    const std::string picture = PrepareBenchFolder(args[0], args[1]);
    TForm1 form(BenchExecutablePath());
    form.resize(1000, 700);
    form.show();
    form.Edit2->SetText(picture);
    const int defaultBlock = form.SpinEdit2->Value();
    // Every block from 1 up, as the range "しない" and a typed value allow.
    form.SetBlockRange(1, defaultBlock, 100, 0);
    ChangeBlock(form, defaultBlock + 1);  // the first drawing of the picture, unmeasured
    const double peakBefore = StatusMiB("VmHWM:");

    std::printf("%s, %d x %d, preview %d x %d pixels, median of %d changes each\n", picture.c_str(),
                form.Picture.Width(), form.Picture.Height(), form.Preview->width(), form.Preview->height(), runs);
    std::printf("%-16s %10s %12s %14s %14s\n", "block", "cells", "first ms", "finished ms", "longest gap ms");
    const int blocks[] = {defaultBlock, 8, 1};
    for (const int block : blocks) {
        std::vector<double> first;
        std::vector<double> finished;
        std::vector<double> gaps;
        for (int run = 0; run < runs; ++run) {
            // From a neighbouring block, so that each change converts anew.
            ChangeBlock(form, block + 1);
            const PreviewTimes t = ChangeBlock(form, block);
            first.push_back(t.first);
            finished.push_back(t.finished);
            gaps.push_back(t.longestGap);
            if (std::getenv("PREVIEW_BENCH_EACH") != nullptr) {
                std::printf("  block %d: first %.1f ms, finished %.1f ms, longest gap %.1f ms\n", block, t.first,
                            t.finished, t.longestGap);
            }
        }
        const long long cells = static_cast<long long>(form.Picture.Width() / block) * (form.Picture.Height() / block);
        const std::string name = block == defaultBlock ? std::to_string(block) + " (default)" : std::to_string(block);
        std::printf("%-16s %10lld %12.1f %14.1f %14.1f\n", name.c_str(), cells, Median(first), Median(finished),
                    *std::max_element(gaps.begin(), gaps.end()));
    }
    const double pictureMiB = form.Picture.Image().sizeInBytes() / (1024.0 * 1024.0);
    const double artMiB = form.Preview->Art() != nullptr
                              ? static_cast<double>(form.Preview->Art()->ByteLength()) / (1024.0 * 1024.0)
                              : 0.0;
    std::printf("memory with the block-1 preview: %.0f MiB now, %.0f MiB at peak (%.0f MiB at peak already "
                "before the changes measured: choosing and decoding the picture); the picture %.0f MiB + 2 x the art %.0f MiB + 25 %% = "
                "%.0f MiB\n",
                StatusMiB("VmRSS:"), StatusMiB("VmHWM:"), peakBefore, pictureMiB, artMiB,
                (pictureMiB + 2 * artMiB) * 1.25);
    return 0;
}
