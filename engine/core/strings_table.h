#pragma once

// Interned, reference-counted strings under small integer ids, shared by
// everything in a session. Every public operation takes the table mutex;
// members ending in Unlocked expect the caller to hold it.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/memory_tracker.h"

namespace zv {

class StringsTable {
public:
    static constexpr int32_t INVALID_HANDLE = -1;

    StringsTable();
    ~StringsTable();
    StringsTable(const StringsTable&) = delete;
    StringsTable& operator=(const StringsTable&) = delete;

    // Takes a reference; a new text starts with one.
    int32_t add(std::string_view text);
    // The id of the text, creating it with one reference when absent; takes
    // no reference on a present text.
    int32_t intern(std::string_view text);
    // The id of the text or INVALID_HANDLE; takes no reference.
    int32_t find(std::string_view text) const;
    bool addRef(int32_t id);
    // Drops a reference; the text is freed at zero.
    bool remove(int32_t id);
    bool isValid(int32_t id) const;
    bool isValidUnlocked(int32_t id) const;
    // Assigns the text to out; out is left alone when the id is not live.
    bool get(int32_t id, std::string& out) const;
    bool get(int32_t id, TrackedString& out) const;
    // Text length + 1, or -1 when the id is not live.
    int getBufLength(int32_t id) const;
    // Copies the text and a NUL; false, writing nothing, when it does not fit.
    bool copyTo(int32_t id, char* buffer, int bufferSize) const;
    // Number of live texts.
    int64_t size() const;
    void clear();

    std::mutex& mutex() const { return mutex_; }
    // Stores a text known to be absent with one reference.
    int32_t insertUnlocked(std::string_view text);
    // Gives back free space after a removal.
    void trimUnlocked();

private:
    struct Entry {
        TrackedString text;
        int32_t refCount = 0;
    };
    using Index = std::unordered_map<std::string_view, int32_t, std::hash<std::string_view>,
                                     std::equal_to<std::string_view>,
                                     TrackingAllocator<std::pair<const std::string_view, int32_t>>>;

    const Entry* liveEntryUnlocked(int32_t id) const;
    void resetIndexUnlocked();
    template <class Str>
    bool getText(int32_t id, Str& out) const;

    mutable std::mutex mutex_;
    TrackedVector<TrackedPtr<Entry>> slots_;
    Index index_;
    TrackedVector<int32_t> freeIds_;
};

}  // namespace zv
