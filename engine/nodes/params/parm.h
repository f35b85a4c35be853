// The live value of one parameter of one node.
#pragma once

#include <atomic>
#include <cstdint>

#include "nodes/dirty_link.h"
#include "nodes/params/template.h"

namespace zv::ch {
class Channel;
class Manager;
}  // namespace zv::ch

namespace zv::params {

class Parm {
public:
    int32_t type = 0;
    int32_t size = 0;  // number of components
    TrackedString name;
    TrackedString label;
    double min = 0.0;
    double max = 0.0;
    int32_t minStrict = 0;
    int32_t maxStrict = 0;
    bool hasRange = false;
    SharedMenu menu;
    bool hasMenu = false;
    TrackedVector<double> values;              // one per component, except strings
    TrackedVector<TrackedString> strings;      // one per component of a string parameter
    TrackedVector<ch::Channel*> channelSlots;  // filled and cleared by the channel manager
    ch::Manager* manager = nullptr;            // set when the first channel is attached
    std::atomic<int32_t> occupiedSlots{0};     // non-null entries of channelSlots
    DirtyLink dirtyLink;

    explicit Parm(const Template& t);
    Parm(const Parm&) = delete;
    Parm& operator=(const Parm&) = delete;

    // Component i at the current time; 0 for strings and bad indexes.
    double evalNumeric(int32_t i) const;

    // Stores the clamped, truncated value and dirties downstream when it
    // changed; an expression on the component goes, a keyed component gets
    // the value as a key at the current time instead.
    void setNumeric(int32_t i, double v);

    // Stores a new text into component i of a string parameter and dirties downstream.
    void setString(int32_t i, const TrackedString& text);

    // Component i of a string parameter, or a shared empty string.
    const TrackedString& getString(int32_t i) const;

    // `v` limited to the enforced sides of the range.
    double clamp(double v) const;

    // The value a store keeps for `v`: clamped, then truncated for integer-valued types.
    double conform(double v) const;

private:
    bool hasChannels() const;
};

}  // namespace zv::params
