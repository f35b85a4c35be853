// Back-to-front order of queued faces by a radix sort of their depths.
#pragma once

#include <cstdint>
#include <vector>

namespace zorvan3DView {

namespace depthorder {

// A key that orders like the depth (as a float, -0 just below +0), with the face's queue index
// in its low half.
uint64_t key(float depth, uint32_t index);

// Sorts keys by their depth half, ascending; keys of equal depth keep their order. scratch is
// working space of the same size, kept by the caller between calls.
void sort(std::vector<uint64_t>& keys, std::vector<uint64_t>& scratch);

}  // namespace depthorder

}  // namespace zorvan3DView
