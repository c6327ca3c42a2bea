#include "world/navmesh_heap.hpp"

#include <bit>
#include <utility>

namespace navmesh {

namespace {

// Maps a float's bits onto a signed integer whose order is the IEEE total order.
std::int32_t total_order_bits(float value) {
    auto bits = std::bit_cast<std::int32_t>(value);
    bits ^= static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
    return bits;
}

void rise(std::vector<HeapEntry>& entries, std::size_t pos) {
    while (pos > 0) {
        const std::size_t parent = (pos - 1) / 2;
        if (!key_less(entries[pos].key, entries[parent].key)) return;
        std::swap(entries[pos], entries[parent]);
        pos = parent;
    }
}

}  // namespace

bool key_less(float a, float b) { return total_order_bits(a) < total_order_bits(b); }

void heap_push(NavHeap& heap, HeapEntry entry) {
    heap.entries.push_back(entry);
    rise(heap.entries, heap.entries.size() - 1);
}

std::optional<HeapEntry> heap_pop(NavHeap& heap) {
    auto& entries = heap.entries;
    if (entries.empty()) return std::nullopt;
    const HeapEntry root = entries.front();
    entries.front() = entries.back();
    entries.pop_back();
    if (entries.empty()) return root;

    // Sinking all the way down first and rising afterwards is what fixes the tie order.
    const std::size_t end = entries.size();
    std::size_t pos = 0;
    std::size_t child = 1;
    while (child + 1 < end) {
        if (!key_less(entries[child].key, entries[child + 1].key)) ++child;
        std::swap(entries[pos], entries[child]);
        pos = child;
        child = 2 * pos + 1;
    }
    if (child == end - 1) {
        std::swap(entries[pos], entries[child]);
        pos = child;
    }
    rise(entries, pos);
    return root;
}

}  // namespace navmesh
