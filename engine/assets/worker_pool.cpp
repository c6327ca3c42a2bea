/*
 * Runs jobs on worker threads that sleep until work arrives. submit() queues a job and wakes one
 * worker; work() takes it out, runs it with the lock released and reports when nothing is queued
 * or running. The queue, the running count and the stop flag are read and written under one mutex,
 * so idle() and wait_idle() see them agree.
 */
#include "engine/assets/worker_pool.hpp"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.hpp"
#include "engine/core/thread.hpp"

namespace quill::assets {

WorkerPool::WorkerPool(unsigned thread_count) {
    threads_.reserve(thread_count);
    for (unsigned i = 0; i < thread_count; ++i)
        threads_.push_back(core::spawn_thread("assets-" + std::to_string(i), [this] { work(); }));
}

WorkerPool::~WorkerPool() {
    {
        // Set under the lock, so a worker between testing its condition and falling asleep cannot
        // miss the stop.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

bool WorkerPool::idle() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() && running_ == 0;
}

void WorkerPool::wait_idle() const {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

void WorkerPool::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        auto job = std::move(queue_.front());
        queue_.pop_front();
        // Counted under the same lock as the pop: otherwise idle() could see an empty queue while
        // this job is still to run.
        ++running_;
        // Jobs run unlocked, so they may call submit() themselves.
        lock.unlock();
        // A failing job must not take the worker (and the idle count) with it.
        try {
            job();
        } catch (const std::exception& e) {
            log::error("asset job failed: {}", e.what());
        } catch (...) {
            log::error("asset job failed");
        }
        lock.lock();
        --running_;
        if (queue_.empty() && running_ == 0) done_.notify_all();
    }
}

unsigned default_worker_count() {
    // The count may be 0 when unknown, which gives 2 here; 8 hardware threads give 7.
    const unsigned hardware = std::thread::hardware_concurrency();
    return std::max(2u, hardware > 1 ? hardware - 1 : 1u);
}

}  // namespace quill::assets
