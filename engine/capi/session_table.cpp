#include "capi/session_table.h"

#include <cinttypes>
#include <cstdio>

#include "core/detail_cache.h"
#include "core/heap.h"

namespace zv::capi {

namespace {

constexpr std::size_t kHugeBlockThreshold = 8388608;

// Built at load after the registry it depends on, so destroyed before it.
SessionTable g_sessions;

}  // namespace

SessionTable::SessionTable() {
    heap::setHugeThreshold(kHugeBlockThreshold);
    geo::detailCache();
}

SessionTable::~SessionTable() {
    while (!sessions_.empty()) {
        sessions_.pop_back();
    }
    TrackedVector<TrackedPtr<Session>>().swap(sessions_);
    {
        geo::DetailCache& registry = geo::detailCache();
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.map.reset();
    }
    MemoryTracker::trim();
    std::printf("In using: %" PRIu64 " bytes\n", MemoryTracker::liveBytes());
    std::fflush(stdout);
}

uint32_t SessionTable::create() {
    size_t slot = 0;
    while (slot < sessions_.size() && sessions_[slot]) {
        ++slot;
    }
    const uint32_t id = static_cast<uint32_t>(slot);
    TrackedPtr<Session> session = makeTracked<Session>(id);
    if (slot == sessions_.size()) {
        sessions_.push_back(std::move(session));
    } else {
        sessions_[slot] = std::move(session);
    }
    std::printf("Create Zorvan Session %u\n", id);
    std::fflush(stdout);
    return id;
}

bool SessionTable::close(uint32_t id) {
    if (id >= sessions_.size() || !sessions_[id]) {
        return false;
    }
    sessions_[id].reset();
    std::printf("Close Zorvan Session %u\n", id);
    std::fflush(stdout);
    return true;
}

Session* SessionTable::find(uint32_t id) const {
    return id < sessions_.size() ? sessions_[id].get() : nullptr;
}

SessionTable& sessionTable() {
    return g_sessions;
}

}  // namespace zv::capi
