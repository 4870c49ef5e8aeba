#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

// The batch's standard error: messages, and on a terminal the progress line below them.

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

// "DONE/TOTAL  R pictures/s  M:SS left" once a picture is done and the rate is known, else
// "DONE/TOTAL".
std::string ProgressText(int done, int total, double seconds);

// Draws the progress line on the calling thread until `done` reaches `total`, again at every
// picture done (the workers count it under `doneMutex` and notify `doneChanged`) and at
// least every 200 ms for the rate and time left, then ends the line.
void ShowProgressUntilDone(StandardError& standardError, std::mutex& doneMutex, std::condition_variable& doneChanged,
                           const std::atomic<int>& done, int total, std::chrono::steady_clock::time_point start);
