/*
 * Implements the cook of container nodes, which counts itself and, for some names, first waits in
 * short slices.
 */
#include "nodes/container_node_base.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "nodes/node_cook_stop.h"

namespace zv {

namespace {

constexpr auto kSleep = std::chrono::milliseconds(500);
// The longest stretch of the sleep between two looks at the stop.
constexpr auto kStopLook = std::chrono::milliseconds(1);

}  // namespace

ContainerNodeBase::ContainerNodeBase(uint32_t id, const TrackedString& name, int32_t parentId,
                                     int32_t inputCount, int32_t outputCount)
    : NodeBase(id, name, parentId, inputCount, outputCount) {}

void ContainerNodeBase::cook() {
    if (name().find("sleep") != TrackedString::npos) {
        using Clock = std::chrono::steady_clock;
        const CookStop stop = cookStop(*this);
        const Clock::time_point end = Clock::now() + kSleep;
        for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
            // A stop leaves the function from here, before the count below is raised.
            stop.check();
            // The minimum keeps the last slice from being asked to pass the end: with 0.3 ms left
            // it requests 0.3 ms, not 1.
            std::this_thread::sleep_for(std::min<Clock::duration>(end - now, kStopLook));
        }
    }
    cookCounter_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace zv
