// The kernel table and the lane helpers, compiled once per processor target
// and dispatched to the best target that the processor runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wrangle/kernels/kernel_ids.h"

namespace zv::wrangle {

// The process's kernel table, kKernelCount entries in Kernel order, filled on
// the first call for the target chosen then and never refilled.
const KernelFn* kernels();

// Writes the kernels of the target chosen at this call into table[0 .. 72].
void fillKernelTable(KernelFn* table);

// True when one of the first n words is non-zero.
bool anyLane(const uint32_t* lanes, size_t n);
// True when none of the first n words is zero.
bool allLanes(const uint32_t* lanes, size_t n);
// The name of the target chosen at this call (static storage).
const char* simdTargetName();

// The words of n float triples into three registers, and back: triple i
// is x[i], y[i], z[i]. The ranges must not overlap.
void splitTriples(const float* values, uint32_t* x, uint32_t* y, uint32_t* z, size_t n);
void joinTriples(const uint32_t* x, const uint32_t* y, const uint32_t* z, float* values, size_t n);

// Four-dimensional gradient noise per lane over planes x, y, z, w (a null
// plane reads as zeros, a null w gives the three-dimensional form). Writes
// out up to n rounded up to the target's vector width.
void perlinNoise(const float* const* planes, float* out, size_t n);

}  // namespace zv::wrangle
