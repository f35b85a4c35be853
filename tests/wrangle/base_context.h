// A host that only gives the start numbers of added points, primitives and
// vertices.
#pragma once

#include <cstdint>
#include <string>

#include "wrangle/runtime/geo_context.h"

namespace zv::wrangle::testing {

// Lookups report nothing found and messages are dropped. The overrides only read, so batches on
// several threads can share one host.
class BaseContext : public GeoContext {
public:
    BaseContext(int32_t points, int32_t prims, int32_t vertices) : bases{points, prims, vertices} {}

    const geo::Detail* inputDetail(int) override { return nullptr; }
    InputCache* inputCache(int) override { return nullptr; }
    // 0 gives points, 1 primitives and 2 vertices; another index gives 0 instead of reading past
    // the array.
    int32_t intValue(int which) override { return which >= 0 && which < 3 ? bases[which] : 0; }
    bool channelValue(const char*, size_t, double*, int) override { return false; }
    bool channelString(const char*, size_t, std::string&) override { return false; }
    bool rampValue(const char*, size_t, float*, int, float) override { return false; }
    void addMessage(uint8_t, const char*, size_t) override {}

    int32_t bases[3];
};

}  // namespace zv::wrangle::testing
