#pragma once

// Long commands run their work on a thread of their own while the window stays live: it
// repaints, shows the work's progress, takes no other command, and Esc or the キャンセル
// button beside the progress stops the work.

#include <atomic>
#include <functional>

class QProgressBar;
class QWidget;

// Thrown by WorkProgress::Step once the user has cancelled; the runner catches it.
struct WorkCancelled {};

// The runner's side of a piece of work, shared by the worker and the window's thread.
class WorkProgress {
public:
    // Reports the share done, 0..100, and raises WorkCancelled when the user has cancelled.
    void Step(int percent);
    int Percent() const { return m_percent.load(std::memory_order_relaxed); }
    // A cancel after Commit has no effect.
    void Cancel()
    {
        int running = kRunning;
        m_state.compare_exchange_strong(running, kCancelled);
    }
    bool Cancelled() const { return m_state.load() == kCancelled; }
    // Marks the point after which the work can no longer be stopped (a print job handed to
    // the spooler): from here on the work runs to its end and counts as finished whatever
    // the user does. Raises WorkCancelled when the user cancelled before it.
    void Commit();
    bool Committed() const { return m_state.load() == kCommitted; }

private:
    static constexpr int kRunning = 0;
    static constexpr int kCancelled = 1;
    static constexpr int kCommitted = 2;
    std::atomic<int> m_percent{0};
    std::atomic<int> m_state{kRunning};
};

// Runs work on a worker thread and waits for it with the window's events still handled.
// Work that ends within a few hundredths of a second shows nothing. Longer work shows, at
// the window's bottom-left corner, a progress bar with a "キャンセル" button (pageBar, when
// given, shows the progress as well); every command control of the window is disabled
// until the work ends, and Esc, the button or closing the window cancels it. A window closed
// meanwhile is closed again once the command has returned (its close question, if any, is
// then asked).
//
// Returns true when the work ran to its end, false when it was cancelled (a cancel after the
// work's WorkProgress::Commit does not count); either way only
// after the work has ended, so whatever it wrote may be taken or dropped by the caller. An
// error the work raised (other than WorkCancelled) is raised here again. The work must not
// touch widgets; it reports through WorkProgress::Step, which is also where it stops when
// cancelled. It runs on a thread of its own, joined before this returns. Called while another
// work runs (from a key, menu or timer handled meanwhile), this returns false at once without
// running the work.
bool RunInBackground(QWidget& window, QProgressBar* pageBar, const std::function<void(WorkProgress&)>& work);

// True while RunInBackground waits for its work: the commands that change what the work reads
// (the document, the table) refuse to run meanwhile, whatever key or menu reaches them.
bool WorkRunning();
