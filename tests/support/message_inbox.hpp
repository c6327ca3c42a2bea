#pragma once
// Every message of one kind sent since the last take, for tests that step an app and look at
// what its systems sent (a message lives for two frames only).
#include <vector>

#include "engine/ecs/ecs.hpp"

namespace support {

template <class T>
struct Inbox {
    quill::ecs::MessageId next = 0;
    std::vector<T> take(const quill::ecs::World& world) {
        const auto& messages = world.resource<quill::ecs::Messages<T>>();
        const auto [older, newer] = messages.since(next);
        std::vector<T> out(older.begin(), older.end());
        out.insert(out.end(), newer.begin(), newer.end());
        next = messages.next_id();
        return out;
    }
};

}  // namespace support
