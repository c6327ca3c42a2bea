#pragma once
// The search's open list: a binary min-heap whose tie order on equal keys is fixed, so equal
// routes resolve the same way on every machine.
#include <cstdint>
#include <optional>
#include <vector>

namespace navmesh {

struct HeapEntry {
    std::uint32_t polygon = 0;
    float key = 0;
};

struct NavHeap {
    std::vector<HeapEntry> entries;
};

// IEEE total order of 32-bit floats (-NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN).
bool key_less(float a, float b);

// Appends and lets the entry rise while its parent's key is greater.
void heap_push(NavHeap& heap, HeapEntry entry);

// Takes the root; the last entry sinks to the bottom along the smaller child (the right one on
// equal keys), then rises while its parent's key is greater.
std::optional<HeapEntry> heap_pop(NavHeap& heap);

}  // namespace navmesh
