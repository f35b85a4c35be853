// The wrangle node's host for the runtime: input geometries and their lookup
// caches, the start counts of added elements, channel and ramp values read
// through the node's channel manager, and the program's messages. One per
// cook, shared by every executor of the cook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/memory_tracker.h"
#include "nodes/params/ramp.h"
#include "wrangle/batches/cook_records.h"
#include "wrangle/runtime/geo_context.h"
#include "wrangle/runtime/input_cache.h"

namespace zv {
class NodeBase;
}

namespace zv::sops::attributes {

// Distinct program messages one cook keeps.
inline constexpr size_t kMaxWrangleMessages = 1000;
inline constexpr std::string_view kTooManyWrangleMessages =
    "Too many wrangle messages; only the first 1000 were kept";

class WrangleContext final : public wrangle::GeoContext {
public:
    // inputs: four geometries, null for an unconnected input; startCounts:
    // points, primitives and vertices of the output before the first batch.
    // The messages it keeps count against the budget when one is given.
    WrangleContext(NodeBase& node, const geo::Detail* const inputs[4], const int32_t startCounts[3],
                   wrangle::CookBuffers& buffers, wrangle::MemoryBudget* budget = nullptr);
    ~WrangleContext() override;
    WrangleContext(const WrangleContext&) = delete;
    WrangleContext& operator=(const WrangleContext&) = delete;

    const geo::Detail* inputDetail(int input) override;
    wrangle::InputCache* inputCache(int input) override;
    int32_t intValue(int which) override;
    bool channelValue(const char* name, size_t nameLength, double* out, int count) override;
    bool channelString(const char* name, size_t nameLength, std::string& out) override;
    bool rampValue(const char* name, size_t nameLength, float* out, int count, float position) override;
    void addMessage(uint8_t error, const char* text, size_t textLength) override;
    CookStop stop() const override;

    // Whether a message was dropped for the cap.
    bool messagesDropped() const;
    // Gives the node the one warning about dropped messages, when any were.
    void reportDroppedMessages() const;

private:
    struct RampEntry {
        bool valid = false;
        bool colour = false;
        params::Ramp ramps[3];
    };
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using RampCache = std::unordered_map<TrackedString, RampEntry, KeyHash, std::equal_to<>,
                                         TrackingAllocator<std::pair<const TrackedString, RampEntry>>>;
    // Kind byte followed by the text of every kept message.
    using MessageKeys =
        std::unordered_set<TrackedString, KeyHash, std::equal_to<>, TrackingAllocator<TrackedString>>;

    RampEntry buildRampEntry(std::string_view reference);

    NodeBase* node_;
    const geo::Detail* inputs_[4];
    TrackedPtr<wrangle::InputCache> caches_[4];
    std::once_flag cacheOnce_[4];
    int32_t intValues_[3];
    std::mutex* messageMutex_;
    TrackedVector<wrangle::ProgramMessage>* messages_;
    wrangle::MemoryBudget* budget_;
    MessageKeys messageKeys_;
    bool messagesDropped_ = false;
    bool errorKept_ = false;
    std::mutex rampMutex_;
    RampCache rampCache_;
};

}  // namespace zv::sops::attributes
