// Guards a test that opens a FIFO by name. A reader that opens a FIFO without O_NONBLOCK, or
// reads from it, waits for a writer for ever; the guard then plays the writer (opens each FIFO
// for writing and closes it again) so that the stuck call returns, and records that it had to.
// A correct reader never waits, so the guard never acts: it only turns a hang into a failure.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FifoHangGuard {
public:
    explicit FifoHangGuard(std::vector<std::string> fifos) : m_fifos(std::move(fifos)) {
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_done) {
                if (!m_wake.wait_for(lock, std::chrono::seconds(30), [this] { return m_done; })) {
                    for (const std::string& fifo : m_fifos) {
                        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                        if (fd >= 0) {
                            ::close(fd);
                            m_unblocked = true;
                        }
                    }
                }
            }
        });
    }
    ~FifoHangGuard() { Stop(); }
    FifoHangGuard(const FifoHangGuard&) = delete;
    FifoHangGuard& operator=(const FifoHangGuard&) = delete;

    // Ends the watch; true when a reader had to be released.
    bool Stop() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return m_unblocked;
    }

private:
    std::vector<std::string> m_fifos;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_unblocked = false;
    std::thread m_thread;
};
