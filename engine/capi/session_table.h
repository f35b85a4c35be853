// The process's open sessions: slot index = session id. Slots are never
// removed; closing a session empties its slot for reuse. Create, close and
// find hold the table's lock (find a shared one), and a session that find
// handed out stays alive until the last pointer to it is dropped: closing
// waits for the calls that hold one.
#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>

#include "core/memory_tracker.h"
#include "session/session.h"

namespace zv::capi {

class SessionTable {
public:
    // Sets the allocator's huge-block threshold and makes sure the
    // output-geometry registry exists before the table.
    SessionTable();
    // Destroys the open sessions from the last slot to the first, drops the
    // registry's map, trims memory and prints the live byte count.
    ~SessionTable();
    SessionTable(const SessionTable&) = delete;
    SessionTable& operator=(const SessionTable&) = delete;

    // The id of a new session in the first empty slot (or a new last one).
    // A failed construction leaves the table as it was.
    uint32_t create();
    // False when the id names no open session. Otherwise the session stops
    // taking calls and cooks (its running cook stops at its next
    // interruption check), the calls inside it return, and it is destroyed
    // before its slot is given to a new session.
    bool close(uint32_t id);
    // The open session of that id, or null. The caller must drop the pointer
    // before it closes that session.
    std::shared_ptr<Session> find(uint32_t id) const;

private:
    struct Slot;

    // close without the printed line.
    bool retire(uint32_t id);

    mutable std::shared_mutex mutex_;
    TrackedVector<TrackedPtr<Slot>> slots_;
};

SessionTable& sessionTable();

}  // namespace zv::capi
