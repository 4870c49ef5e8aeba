#include "app/BackgroundWork.h"

#include "app/TextView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Work that ends within this time never shows the progress strip (no flicker).
constexpr std::chrono::milliseconds kQuietTime{40};
// How often the strip reads the progress.
constexpr int kPollMilliseconds = 25;

struct SharedWork {
    std::function<void(WorkProgress&)> work;
    WorkProgress progress;
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    std::exception_ptr error;
    // Written once by the work's thread when the work has ended, so that the window's loop
    // waiting for it hears at once rather than at the next poll (up to kPollMilliseconds
    // later). An eventfd rather than a queued call: no object of Qt's is made on the work's
    // thread and used on the window's, and a thread checker sees the hand-over. -1 when it
    // could not be made: the poll then ends the wait.
    int endedFd = -1;
};

// The eventfd of one work, closed when the work is over.
class EndedSignal {
public:
    EndedSignal() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~EndedSignal()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    EndedSignal(const EndedSignal&) = delete;
    EndedSignal& operator=(const EndedSignal&) = delete;

    int Fd() const { return m_fd; }

private:
    int m_fd;
};

bool IsCommandControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(widget) != nullptr ||
           qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QTextEdit*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QTabBar*>(widget) != nullptr;
}

// Esc anywhere in the program, and closing the window, cancel the work; no context menu
// opens and nothing is dropped meanwhile. The close itself waits for the work to end: the
// window is then closed again, as any close, once the command has returned.
class CancelFilter : public QObject {
public:
    CancelFilter(QWidget& window, WorkProgress& progress) : m_window(window), m_progress(progress) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            m_progress.Cancel();
            return true;
        }
        // The context menu holds commands, and a drop would put text into the document or a
        // name into a box that the work reads.
        switch (event->type()) {
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: return true;
        default: break;
        }
        if (event->type() == QEvent::Close && watched == &m_window) {
            m_progress.Cancel();
            m_closeAsked = true;
            event->ignore();
            return true;
        }
        return false;
    }

public:
    bool CloseAsked() const { return m_closeAsked; }

private:
    QWidget& m_window;
    WorkProgress& m_progress;
    bool m_closeAsked = false;
};

// The window while work runs: commands disabled, text areas read-only (they stay readable
// and scrollable), the progress strip shown.
// Everything is put back as it was when this ends, including which control had the focus.
class BusyWindow {
public:
    BusyWindow(QWidget& window, QProgressBar* pageBar, WorkProgress& progress)
        : m_pageBar(pageBar), m_focus(QApplication::focusWidget()), m_filter(window, progress)
    {
        for (QWidget* widget : window.findChildren<QWidget*>()) {
            if (IsCommandControl(widget) && widget->isEnabled()) {
                widget->setEnabled(false);
                m_disabled.emplace_back(widget);
            }
            auto* textArea = qobject_cast<TextView*>(widget);
            if (textArea != nullptr && !textArea->isReadOnly()) {
                textArea->setReadOnly(true);
                m_readOnly.emplace_back(textArea);
            }
        }
        m_strip = new QFrame(&window);
        m_strip->setObjectName(QStringLiteral("WorkStrip"));
        m_strip->setFrameShape(QFrame::StyledPanel);
        m_strip->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(m_strip);
        layout->setContentsMargins(4, 2, 4, 2);
        m_bar = new QProgressBar(m_strip);
        m_bar->setRange(0, 100);
        m_bar->setTextVisible(false);
        m_cancel = new QPushButton(QStringLiteral("キャンセル"), m_strip);
        m_cancel->setObjectName(QStringLiteral("CancelWork"));
        QObject::connect(m_cancel, &QPushButton::clicked, m_cancel, [&progress]() { progress.Cancel(); });
        layout->addWidget(m_bar, 1);
        layout->addWidget(m_cancel);
        const int height = m_strip->sizeHint().height();
        m_strip->setGeometry(0, window.height() - height, 240, height);
        m_strip->show();
        m_strip->raise();
        m_cancel->setFocus();
        qApp->installEventFilter(&m_filter);
    }

    ~BusyWindow()
    {
        qApp->removeEventFilter(&m_filter);
        delete m_strip;
        for (const QPointer<QWidget>& widget : m_disabled) {
            if (widget) {
                widget->setEnabled(true);
            }
        }
        for (const QPointer<TextView>& textArea : m_readOnly) {
            if (textArea) {
                textArea->setReadOnly(false);
            }
        }
        if (m_focus && m_focus->isEnabled() && m_focus->isVisible()) {
            m_focus->setFocus();
        }
    }

    bool CloseAsked() const { return m_filter.CloseAsked(); }

    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

    // The button is off once the work can no longer be stopped, or is stopping.
    void Show(int percent, bool cancelling)
    {
        m_bar->setValue(percent);
        if (m_pageBar != nullptr) {
            m_pageBar->setValue(percent);
        }
        m_cancel->setEnabled(!cancelling);
    }

private:
    QProgressBar* m_pageBar;
    QPointer<QWidget> m_focus;
    CancelFilter m_filter;
    std::vector<QPointer<QWidget>> m_disabled;
    std::vector<QPointer<TextView>> m_readOnly;
    QFrame* m_strip = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace

void WorkProgress::Step(int percent)
{
    m_percent.store(percent, std::memory_order_relaxed);
    if (Cancelled()) {
        throw WorkCancelled{};
    }
}

void WorkProgress::Commit()
{
    int running = kRunning;
    if (!m_state.compare_exchange_strong(running, kCommitted) && running == kCancelled) {
        throw WorkCancelled{};
    }
}

namespace {

int g_worksRunning = 0;  // on the window's thread only

// Counts a work as running for as long as its runner waits, however the runner ends.
class RunningWork {
public:
    RunningWork() { ++g_worksRunning; }
    ~RunningWork() { --g_worksRunning; }
    RunningWork(const RunningWork&) = delete;
    RunningWork& operator=(const RunningWork&) = delete;
};

// The work's own thread. Started from here and joined before RunInBackground returns, however
// it returns: no work ever outlives its command, and a thread checker sees every hand-over
// (starting and joining a thread order all that came before).
class WorkThread {
public:
    explicit WorkThread(const std::shared_ptr<SharedWork>& shared)
        : m_shared(shared), m_thread([shared]() {
              try {
                  shared->work(shared->progress);
              } catch (const WorkCancelled&) {
              } catch (...) {
                  shared->error = std::current_exception();
              }
              {
                  const std::lock_guard lock(shared->mutex);
                  shared->finished = true;
                  shared->ended.notify_all();
              }
              if (shared->endedFd >= 0) {
                  const std::uint64_t one = 1;
                  [[maybe_unused]] const ssize_t written = ::write(shared->endedFd, &one, sizeof one);
              }
          })
    {
    }

    // Stops the work first when it is still running (an error on the window's side).
    ~WorkThread()
    {
        if (m_thread.joinable()) {
            m_shared->progress.Cancel();
            m_thread.join();
        }
    }

    WorkThread(const WorkThread&) = delete;
    WorkThread& operator=(const WorkThread&) = delete;

    void Join() { m_thread.join(); }

private:
    std::shared_ptr<SharedWork> m_shared;
    std::thread m_thread;
};

}  // namespace

bool WorkRunning()
{
    return g_worksRunning > 0;
}

bool RunInBackground(QWidget& window, QProgressBar* pageBar, const std::function<void(WorkProgress&)>& work)
{
    // One work at a time: a command that reaches here while another's work runs (whatever
    // key, menu or timer started it) is refused as if cancelled at once, so that two works
    // never share the document, the table or the measuring cell.
    if (WorkRunning()) {
        return false;
    }
    const RunningWork running;
    auto shared = std::make_shared<SharedWork>();
    shared->work = work;
    const EndedSignal endedSignal;  // outlives the work's thread, which is joined below
    shared->endedFd = endedSignal.Fd();
    WorkThread worker(shared);
    bool finished = false;
    {
        std::unique_lock lock(shared->mutex);
        finished = shared->ended.wait_for(lock, kQuietTime, [&shared]() { return shared->finished; });
    }
    bool closeAsked = false;
    if (!finished) {
        BusyWindow busy(window, pageBar, shared->progress);
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(kPollMilliseconds);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
            busy.Show(shared->progress.Percent(), shared->progress.Cancelled() || shared->progress.Committed());
            const std::lock_guard lock(shared->mutex);
            if (shared->finished) {
                loop.quit();
            }
        });
        poll.start();
        busy.Show(shared->progress.Percent(), false);
        bool ended = false;
        // The eventfd stays readable once written, so a work that ended before the notifier
        // was made is heard at once too.
        std::optional<QSocketNotifier> endedNotifier;
        if (shared->endedFd >= 0) {
            endedNotifier.emplace(shared->endedFd, QSocketNotifier::Read);
            QObject::connect(&*endedNotifier, &QSocketNotifier::activated, &loop, [&loop]() { loop.quit(); });
        }
        {
            const std::lock_guard lock(shared->mutex);
            ended = shared->finished;
        }
        if (!ended) {
            loop.exec();
        }
        closeAsked = busy.CloseAsked();
    }
    // The loop also ends when the program is told to quit (that ends every event loop at
    // once): the work is then stopped and waited for here, so that nothing it reads or
    // writes is dropped under it, and the command counts as cancelled.
    {
        const std::lock_guard lock(shared->mutex);
        if (!shared->finished) {
            shared->progress.Cancel();
        }
    }
    worker.Join();
    if (closeAsked) {
        // Closed after the command that ran the work has returned and put its results in
        // place, so the window's close question sees the document as it then is.
        QTimer::singleShot(0, &window, [target = QPointer<QWidget>(&window)]() {
            if (target) {
                target->close();
            }
        });
    }
    if (shared->progress.Cancelled()) {
        return false;
    }
    if (pageBar != nullptr) {
        pageBar->setValue(shared->progress.Percent());  // also when the work was too short to show
    }
    if (shared->error) {
        std::rethrow_exception(shared->error);
    }
    return true;
}
