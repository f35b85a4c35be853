#include "viewport/depth_order.h"

#include <array>
#include <bit>
#include <cstddef>

namespace zorvan3DView {

namespace depthorder {

uint64_t key(float depth, uint32_t index) {
    const uint32_t bits = std::bit_cast<uint32_t>(depth);
    const uint32_t ordered = (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
    return (static_cast<uint64_t>(ordered) << 32) | index;
}

void sort(std::vector<uint64_t>& keys, std::vector<uint64_t>& scratch) {
    if (keys.size() < 2) {
        return;
    }
    // Four stable counting passes over the bytes of the depth half, lowest first.
    scratch.resize(keys.size());
    std::vector<uint64_t>* from = &keys;
    std::vector<uint64_t>* to = &scratch;
    for (int shift = 32; shift < 64; shift += 8) {
        std::array<std::size_t, 257> starts{};
        for (uint64_t k : *from) {
            ++starts[((k >> shift) & 0xFF) + 1];
        }
        if (starts[((from->front() >> shift) & 0xFF) + 1] == from->size()) {
            continue;  // one value of this byte throughout: the order stands
        }
        for (int b = 0; b < 256; ++b) {
            starts[b + 1] += starts[b];
        }
        for (uint64_t k : *from) {
            (*to)[starts[(k >> shift) & 0xFF]++] = k;
        }
        std::swap(from, to);
    }
    if (from != &keys) {
        keys.swap(scratch);
    }
}

}  // namespace depthorder

}  // namespace zorvan3DView
