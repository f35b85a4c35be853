// The process's open sessions: slot index = session id. Slots are never
// removed; closing a session empties its slot for reuse. The table has no
// lock: creating and closing must not overlap any other call.
#pragma once

#include <cstdint>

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
    // False when the id names no open session.
    bool close(uint32_t id);
    // The open session of that id, or null.
    Session* find(uint32_t id) const;

private:
    TrackedVector<TrackedPtr<Session>> sessions_;
};

SessionTable& sessionTable();

}  // namespace zv::capi
