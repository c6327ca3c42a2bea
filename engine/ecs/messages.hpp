#pragma once
// Double-buffered message queues. update() runs once per frame (in First) and drops the older
// buffer, so a message lives for the frame it was written in and the next one: writers in the
// fixed steps reach readers in Update, and every reader with its own cursor sees each message once.
#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace quill::ecs {

using MessageId = std::uint64_t;

template <class T>
class Messages {
public:
    void write(T message) { newer_.push_back(std::move(message)); }

    void update() {
        older_start_ = newer_start();
        older_ = std::move(newer_);
        newer_.clear();
    }

    // Drops both buffers. Ids go on from where they were, so every reader's cursor stays valid.
    void clear() {
        older_start_ = next_id();
        older_.clear();
        newer_.clear();
    }

    // Messages with an id at or after `from`, oldest first, as the older and the newer part.
    std::pair<std::span<const T>, std::span<const T>> since(MessageId from) const {
        return {tail(older_, older_start_, from), tail(newer_, newer_start(), from)};
    }

    MessageId next_id() const { return newer_start() + newer_.size(); }
    MessageId oldest_id() const { return older_start_; }
    std::size_t size() const { return older_.size() + newer_.size(); }

private:
    MessageId newer_start() const { return older_start_ + older_.size(); }

    static std::span<const T> tail(const std::vector<T>& buffer, MessageId start, MessageId from) {
        const std::size_t skip = from > start ? std::min<std::size_t>(from - start, buffer.size()) : 0;
        return std::span<const T>(buffer).subspan(skip);
    }

    std::vector<T> older_, newer_;
    MessageId older_start_ = 0;
};

}  // namespace quill::ecs
