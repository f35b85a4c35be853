// What the runtime asks of its host: input caches, provisional element
// bases, channel and ramp values, and messages. Shared by the executors of
// one cook, so every operation must be safe to call from several threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/cook_stop.h"

namespace zv::geo {
class Detail;
}

namespace zv::wrangle {

class InputCache;

class GeoContext {
public:
    virtual ~GeoContext() = default;

    // Geometry of input 0 to 3, null otherwise.
    virtual const geo::Detail* inputDetail(int input) = 0;
    // The lookup cache of an input, null when there is no such input.
    virtual InputCache* inputCache(int input) = 0;
    // 0, 1, 2: the first provisional number of added points, primitives,
    // vertices; 0 for any other index.
    virtual int32_t intValue(int which) = 0;
    // Evaluates a channel reference into count doubles; false when it names nothing.
    virtual bool channelValue(const char* name, size_t nameLength, double* out, int count) = 0;
    // The string value of a referenced parameter; false when there is none.
    virtual bool channelString(const char* name, size_t nameLength, std::string& out) = 0;
    // A ramp parameter's value at a position, count components; false when
    // the reference is no ramp.
    virtual bool rampValue(const char* name, size_t nameLength, float* out, int count, float position) = 0;
    // Records a program message on the node: error 1, warning 0.
    virtual void addMessage(uint8_t error, const char* text, size_t textLength) = 0;
    // The stop of the running cook (its session closing); one that is never
    // requested by default. Asked once per executor.
    virtual CookStop stop() const { return {}; }
};

}  // namespace zv::wrangle
