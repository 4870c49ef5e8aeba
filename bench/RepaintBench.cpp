// The text area as a person sees it with a huge art: the time from an action to the window's
// repaint being on the X server's screen, with the block-1 art of a large picture on the
// document page. Prints figures (median and slowest of each action); asserts nothing.
//
// Measured from outside the window's painting. The event-loop gaps that WindowBench measures
// inside the program stay short even when the screen lags, because the cost lies in the
// painting and layout that follow an event. So the repaint is seen as another X client sees
// it: the bench opens its own connection to the X server and keeps a small override-redirect
// window (a probe, 8 x 8 pixels, filled by the server with magenta) over the middle of the
// text area. Each measurement:
//   1. the clock starts and the action runs as the window's event (the font button's click
//      handler, a key event to the text area as the keyboard sends it, the context menu's
//      前残す action as the menu fires it), nested event loops included;
//   2. the probe is mapped and unmapped again through its own connection, and that
//      connection synced: the server has painted magenta there and queued an expose for the
//      program's window, after everything the action asked of the server. The program's
//      windows have no background, so the magenta stays until the program paints over it;
//   3. the window's event loop runs on (the text area's pending paint, the expose) while a
//      thread reads the pixel under the probe from the server every 0.2 ms; the clock stops
//      when it is no longer magenta. Qt paints every dirty widget before it flushes an
//      exposed region, so that pixel changes only once the action's whole repaint is done
//      and sent.
//
// Needs the xcb platform on a real (or virtual) X server: run it under
// tests/window/run-on-xvfb.sh. With --screenshots FOLDER it saves the text area at each font
// size and after the keys, to compare the look before and after a change of the painting.
//
// usage: RepaintBench SETFILE PICTURE [--runs N] [--screenshots FOLDER]
//        (run in a scratch folder: it writes there)

#include "app/Dialogs.h"
#include "app/Memo.h"
#include "app/TextView.h"
#include "app/Unit1.h"
#include "bench/BenchFolder.h"
#include "platform/FileNames.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib's names of event types that Qt's QEvent uses as enumerators.
#undef KeyPress
#undef KeyRelease

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The probe window on the bench's own X connection.
class RepaintProbe {
public:
    RepaintProbe()
    {
        m_display = XOpenDisplay(nullptr);
        if (m_display == nullptr) {
            return;
        }
        const int screen = DefaultScreen(m_display);
        XColor magenta {};
        magenta.red = 0xFFFF;
        magenta.blue = 0xFFFF;
        magenta.flags = DoRed | DoGreen | DoBlue;
        XAllocColor(m_display, DefaultColormap(m_display, screen), &magenta);
        m_magenta = magenta.pixel;
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixel = m_magenta;
        m_window = XCreateWindow(m_display, RootWindow(m_display, screen), 0, 0, kSize, kSize, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    }
    ~RepaintProbe()
    {
        if (m_display != nullptr) {
            XDestroyWindow(m_display, m_window);
            XCloseDisplay(m_display);
        }
    }
    bool Open() const { return m_display != nullptr; }
    void PlaceOver(QPoint global)
    {
        m_x = global.x() - kSize / 2;
        m_y = global.y() - kSize / 2;
        XMoveWindow(m_display, m_window, m_x, m_y);
        XSync(m_display, False);
    }
    // Step 2: magenta painted there and the program's window exposed under it.
    void Cover()
    {
        XMapRaised(m_display, m_window);
        XSync(m_display, False);
        XUnmapWindow(m_display, m_window);
        XSync(m_display, False);
    }
    bool Magenta()
    {
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), m_x + kSize / 2, m_y + kSize / 2, 1, 1,
                                  AllPlanes, ZPixmap);
        if (image == nullptr) {
            return false;
        }
        const bool magenta = XGetPixel(image, 0, 0) == m_magenta;
        XDestroyImage(image);
        return magenta;
    }

private:
    static constexpr int kSize = 8;
    Display* m_display = nullptr;
    Window m_window = 0;
    unsigned long m_magenta = 0;
    int m_x = 0;
    int m_y = 0;
};

struct Repaint {
    double total = -1;   // ms from the action's start to its repaint on the screen
    double action = -1;  // ms of that in the action's own event (its nested loops included)
};

// Steps 1 to 3 for one action. The total is -1 when the probe saw no magenta (the program's
// window had a background after all) or no repaint within 10 s.
Repaint TimeToRepaint(RepaintProbe& probe, const std::function<void()>& action)
{
    QEventLoop loop;
    std::atomic<double> result {-1};
    double actionMs = -1;
    std::thread watcher;
    QTimer::singleShot(0, &loop, [&]() {
        const Clock::time_point start = Clock::now();
        RunEvent(action);
        actionMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        probe.Cover();
        if (!probe.Magenta()) {
            loop.quit();
            return;
        }
        watcher = std::thread([&probe, &result, &loop, start]() {
            const Clock::time_point give_up = start + std::chrono::seconds(10);
            while (probe.Magenta() && Clock::now() < give_up) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            if (Clock::now() < give_up) {
                result = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            }
            QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
        });
    });
    loop.exec();
    if (watcher.joinable()) {
        watcher.join();
    }
    // What the action left for later (a deferred refresh, the caret's blink) runs unmeasured.
    QEventLoop settle;
    QTimer::singleShot(50, &settle, &QEventLoop::quit);
    settle.exec();
    return {result, actionMs};
}

// Answers every question as a user who goes on does: the trimmed art is not saved before the
// next one is opened.
class AnsweringDialogs final : public DialogService {
public:
    void Information(const std::string& text) override { std::printf("  (box: %s)\n", text.c_str()); }
    bool Confirm(const std::string&, const std::string&) override { return true; }
    SaveAnswer AskSave(const std::string&) override { return SaveAnswer::No; }
    bool AskYesNo(const std::string&, bool) override { return true; }
    void Error(const std::string& text) override { std::printf("  (error: %s)\n", text.c_str()); }
    bool ChoosePrinter(QPrinter&, QWidget*) override { return false; }
};

struct Figures {
    std::vector<double> total;
    std::vector<double> action;
    void Add(Repaint r)
    {
        total.push_back(r.total);
        action.push_back(r.action);
    }
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Print(const std::string& what, const Figures& figures)
{
    const std::vector<double>& v = figures.total;
    if (std::find(v.begin(), v.end(), -1.0) != v.end()) {
        std::printf("%-32s no repaint seen by the probe\n", what.c_str());
        return;
    }
    std::printf("%-32s %10.1f %10.1f %18.1f\n", what.c_str(), Median(v), *std::max_element(v.begin(), v.end()),
                Median(figures.action));
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is measured
    std::vector<std::string> args(argv + 1, argv + argc);
    int runs = 5;
    std::string shots;
    for (std::size_t i = 0; i + 1 < args.size();) {
        if (args[i] == "--runs") {
            runs = std::max(1, std::atoi(args[i + 1].c_str()));
        } else if (args[i] == "--screenshots") {
            shots = args[i + 1];
        } else {
            ++i;
            continue;
        }
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: RepaintBench SETFILE PICTURE [--runs N] [--screenshots FOLDER]   (run in a scratch folder)\n");
        return 2;
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        std::fprintf(stderr, "RepaintBench: needs the xcb platform on an X server (run it under tests/window/run-on-xvfb.sh)\n");
        return 2;
    }
    RepaintProbe probe;
    if (!probe.Open()) {
        std::fprintf(stderr, "RepaintBench: cannot open the X display\n");
        return 2;
    }
    const std::string picture = PrepareBenchFolder(args[0], args[1]);
    TForm1 form(BenchExecutablePath());
    AnsweringDialogs dialogs;
    SetDialogs(&dialogs);
    form.resize(1000, 700);
    form.show();
    form.activateWindow();
    form.RadioGroup1->SetItemIndex(1);  // the art is saved beside the picture
    RunEvent([&]() { form.Edit2->SetText(picture); });
    form.SetBlockRange(1, 1, 100, 0);
    form.Random.Seed(1);  // the same art at every run, so that screenshots of two builds compare
    RunEvent([&]() { form.Button2Click(); });
    // The trim wants a rectangle with short lines, as a user makes them by editing: the art
    // with line 1000 cut to half its length and line 3000 to a third.
    {
        Document shaped = form.Memo1->ConstLines();
        shaped.Replace(1000, std::string(shaped.FullLine(1000).substr(0, shaped.LineLength(1000) / 4 * 2)));
        shaped.Replace(3000, std::string(shaped.FullLine(3000).substr(0, shaped.LineLength(3000) / 6 * 2)));
        shaped.SaveToFile("trim.txt");
        std::printf("%s, %d x %d, block 1: art of %llu bytes in %d lines; window %d x %d\n", picture.c_str(),
                    form.Picture.Width(), form.Picture.Height(),
                    static_cast<unsigned long long>(form.Memo1->ConstLines().ByteLength()), shaped.LineCount(),
                    form.width(), form.height());
    }
    form.Notebook1->setCurrentIndex(1);  // the document page
    TextView* area = form.Memo1->Widget();
    area->setFocus();
    TimeToRepaint(probe, []() {});
    probe.PlaceOver(area->viewport()->mapToGlobal(area->viewport()->rect().center()));

    auto shot = [&](const std::string& name) {
        if (shots.empty()) {
            return;
        }
        QEventLoop settle;
        QTimer::singleShot(100, &settle, &QEventLoop::quit);
        settle.exec();
        const QPoint at = area->mapToGlobal(QPoint(0, 0));
        QGuiApplication::primaryScreen()
            ->grabWindow(0, at.x(), at.y(), area->width(), area->height())
            .save(QString::fromStdString(shots + "/" + name + ".png"));
    };
    auto key = [area](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [area, k, modifiers]() {
            QKeyEvent press(QEvent::KeyPress, k, modifiers);
            QApplication::sendEvent(area, &press);
            QKeyEvent release(QEvent::KeyRelease, k, modifiers);
            QApplication::sendEvent(area, &release);
        };
    };

    std::printf("%-32s %10s %10s %18s\n", "action, to the repaint on screen", "median ms", "max ms",
                "of it the event ms");
    // The font button steps 12 -> 1 -> 3 -> 6 -> 12; each change is timed.
    std::map<int, Figures> font;
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < 4; ++i) {
            const Repaint r = TimeToRepaint(probe, [&form]() { form.Button14Click(); });
            font[form.Memo1->FontSize()].Add(r);
            if (run == 0) {
                shot("font-" + std::to_string(form.Memo1->FontSize()));
            }
        }
    }
    for (const int size : {1, 3, 6, 12}) {
        Print("font button to " + std::to_string(size) + " points", font[size]);
    }

    // The keys at 1 point, where a screen holds the most of the art.
    while (form.Memo1->FontSize() != 1) {
        RunEvent([&form]() { form.Button14Click(); });
    }
    RunEvent(key(Qt::Key_Home, Qt::ControlModifier));
    Figures pageDown;
    Figures end;
    Figures home;
    Figures down;
    Figures right;
    for (int run = 0; run < runs; ++run) {
        pageDown.Add(TimeToRepaint(probe, key(Qt::Key_PageDown)));
        end.Add(TimeToRepaint(probe, key(Qt::Key_End)));
        home.Add(TimeToRepaint(probe, key(Qt::Key_Home)));
        down.Add(TimeToRepaint(probe, key(Qt::Key_Down)));
        right.Add(TimeToRepaint(probe, key(Qt::Key_Right)));
    }
    shot("keys-1");
    Print("PageDown at 1 point", pageDown);
    Print("End at 1 point", end);
    Print("Home at 1 point", home);
    Print("Down arrow at 1 point", down);
    Print("Right arrow at 1 point", right);

    // 前残す from the context menu's action, on the art opened afresh each time (unmeasured).
    Figures keepFront;
    for (int run = 0; run < runs; ++run) {
        RunEvent([&form]() {
            form.Edit5->SetText("*.txt");
            form.Edit5->SetText("trim.txt");
        });
        TimeToRepaint(probe, []() {});
        keepFront.Add(TimeToRepaint(probe, [&form]() { form.F1->trigger(); }));
    }
    shot("keep-front-1");
    Print("keep front (前残す), 1 point", keepFront);
    SetDialogs(nullptr);
    return 0;
}
