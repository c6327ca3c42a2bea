#pragma once
// A fixed set of worker threads taking jobs from one queue, first in first out.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quill::assets {

class WorkerPool {
public:
    explicit WorkerPool(unsigned thread_count);
    // Drops the jobs not started yet and waits for the running ones.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void submit(std::function<void()> job);
    bool idle() const;
    void wait_idle() const;

private:
    void work();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    mutable std::condition_variable done_;
    std::deque<std::function<void()>> queue_;
    unsigned running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

// One per hardware thread but one (the main thread's), at least two.
unsigned default_worker_count();

}  // namespace quill::assets
