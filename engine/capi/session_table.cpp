#include "capi/session_table.h"

#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "core/detail_cache.h"
#include "core/heap.h"

namespace zv::capi {

namespace {

constexpr std::size_t kHugeBlockThreshold = 8388608;

// Built at load after the registry it depends on, so destroyed before it.
SessionTable g_sessions;

}  // namespace

// Set when the last pointer that find handed out for a session is dropped.
struct CallsEnded {
    std::mutex mutex;
    std::condition_variable signal;
    bool done = false;

    void wait() {
        std::unique_lock lock(mutex);
        signal.wait(lock, [this] { return done; });
    }
};

// Empty, open (shared set) or closing (neither shared nor owner, the slot
// kept from reuse until the session is gone).
struct SessionTable::Slot {
    TrackedPtr<Session> owner;
    std::shared_ptr<Session> shared;
    std::shared_ptr<CallsEnded> calls;
    bool closing = false;

    bool empty() const { return !owner && !closing; }
};

SessionTable::SessionTable() {
    heap::setHugeThreshold(kHugeBlockThreshold);
    geo::detailCache();
}

SessionTable::~SessionTable() {
    for (size_t slot = slots_.size(); slot-- > 0;) {
        retire(static_cast<uint32_t>(slot));
    }
    TrackedVector<TrackedPtr<Slot>>().swap(slots_);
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
    std::unique_lock lock(mutex_);
    size_t slot = 0;
    while (slot < slots_.size() && !slots_[slot]->empty()) {
        ++slot;
    }
    const uint32_t id = static_cast<uint32_t>(slot);
    TrackedPtr<Slot> added;
    if (slot == slots_.size()) {
        added = makeTracked<Slot>();
    }
    Slot& target = added ? *added : *slots_[slot];
    TrackedPtr<Session> session = makeTracked<Session>(id);
    auto calls = std::allocate_shared<CallsEnded>(TrackingAllocator<CallsEnded>());
    std::shared_ptr<Session> shared(
        session.get(),
        [calls](Session*) {
            {
                std::lock_guard ended(calls->mutex);
                calls->done = true;
            }
            calls->signal.notify_all();
        },
        TrackingAllocator<Session>());
    if (added) {
        slots_.push_back(std::move(added));
    }
    target.owner = std::move(session);
    target.shared = std::move(shared);
    target.calls = std::move(calls);
    std::printf("Create Zorvan Session %u\n", id);
    std::fflush(stdout);
    return id;
}

bool SessionTable::close(uint32_t id) {
    if (!retire(id)) {
        return false;
    }
    std::printf("Close Zorvan Session %u\n", id);
    std::fflush(stdout);
    return true;
}

bool SessionTable::retire(uint32_t id) {
    TrackedPtr<Session> owner;
    std::shared_ptr<Session> shared;
    std::shared_ptr<CallsEnded> calls;
    {
        std::unique_lock lock(mutex_);
        if (id >= slots_.size() || !slots_[id]->shared) {
            return false;
        }
        Slot& slot = *slots_[id];
        slot.closing = true;
        owner = std::move(slot.owner);
        shared = std::move(slot.shared);
        calls = std::move(slot.calls);
    }
    // No call finds the session any more; those inside it return once its
    // waits are woken and its cook stops.
    shared->beginClose();
    shared.reset();
    calls->wait();
    owner.reset();
    {
        std::unique_lock lock(mutex_);
        slots_[id]->closing = false;
    }
    return true;
}

std::shared_ptr<Session> SessionTable::find(uint32_t id) const {
    std::shared_lock lock(mutex_);
    return id < slots_.size() ? slots_[id]->shared : nullptr;
}

SessionTable& sessionTable() {
    return g_sessions;
}

}  // namespace zv::capi
