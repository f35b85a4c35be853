/*
 * Seeds polyStart with one 0, so an empty batch reports zero primitives.
 */
#include "geo/wire/wire_batch.h"

namespace zv::geo::wire {

WireBatch::WireBatch() : polyStart(1, 0) {}

WireBatch::WireBatch(int32_t first, int32_t end) : firstChain(first), endChain(end), polyStart(1, 0) {}

}  // namespace zv::geo::wire
