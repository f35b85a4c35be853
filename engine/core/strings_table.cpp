/*
 * Stores each text once and names it by its slot number. The index maps a view of the text to that
 * number, and the view points into the entry itself, so an index key must never outlive its entry.
 * Removed ids wait in a free list for reuse, and trailing empty slots are cut off after a removal.
 */
#include "core/strings_table.h"

#include <algorithm>
#include <cstring>

namespace zv {

namespace {

constexpr float kMaxLoadFactor = 1.0f;
constexpr std::size_t kSpareCapacity = 64;
constexpr std::size_t kMinShrinkBuckets = 65;
constexpr std::size_t kMaxBucketsPerText = 8;

// The slack keeps single removals from reallocating each time: with 100 elements, only a capacity
// above 264 is shrunk.
template <class Vector>
void shrinkWhenSparse(Vector& v) {
    if (v.capacity() > 2 * v.size() + kSpareCapacity) {
        v.shrink_to_fit();
    }
}

}  // namespace

StringsTable::StringsTable() {
    index_.max_load_factor(kMaxLoadFactor);
}

StringsTable::~StringsTable() {
    clear();
}

// Null for a negative id, one past the end, or an emptied slot. The pointer holds only while the
// mutex is held, as a removal may free the entry.
const StringsTable::Entry* StringsTable::liveEntryUnlocked(int32_t id) const {
    if (id < 0 || static_cast<std::size_t>(id) >= slots_.size()) {
        return nullptr;
    }
    const Entry* entry = slots_[static_cast<std::size_t>(id)].get();
    return entry && entry->refCount != 0 ? entry : nullptr;
}

// Swapping in a new map frees the bucket array, which clear() may keep. The load factor travels
// with the swap, so it is set on the new map first.
void StringsTable::resetIndexUnlocked() {
    Index fresh;
    fresh.max_load_factor(kMaxLoadFactor);
    index_.swap(fresh);
}

int32_t StringsTable::add(std::string_view text) {
    std::lock_guard lock(mutex_);
    const auto it = index_.find(text);
    if (it == index_.end()) {
        return insertUnlocked(text);
    }
    ++slots_[static_cast<std::size_t>(it->second)]->refCount;
    return it->second;
}

int32_t StringsTable::intern(std::string_view text) {
    std::lock_guard lock(mutex_);
    const auto it = index_.find(text);
    return it == index_.end() ? insertUnlocked(text) : it->second;
}

int32_t StringsTable::find(std::string_view text) const {
    std::lock_guard lock(mutex_);
    const auto it = index_.find(text);
    return it == index_.end() ? INVALID_HANDLE : it->second;
}

bool StringsTable::addRef(int32_t id) {
    std::lock_guard lock(mutex_);
    if (!liveEntryUnlocked(id)) {
        return false;
    }
    // The lookup returns a const entry, so the count is changed through the slot.
    ++slots_[static_cast<std::size_t>(id)]->refCount;
    return true;
}

bool StringsTable::remove(int32_t id) {
    std::lock_guard lock(mutex_);
    if (!liveEntryUnlocked(id)) {
        return false;
    }
    TrackedPtr<Entry>& slot = slots_[static_cast<std::size_t>(id)];
    if (--slot->refCount != 0) {
        return true;
    }
    // The key views the entry's text, so it must leave the index before the entry is freed.
    index_.erase(std::string_view(slot->text));
    slot.reset();
    freeIds_.push_back(id);
    trimUnlocked();
    return true;
}

bool StringsTable::isValid(int32_t id) const {
    std::lock_guard lock(mutex_);
    return isValidUnlocked(id);
}

// For callers that already hold mutex(): it is not recursive, so isValid would lock it twice.
bool StringsTable::isValidUnlocked(int32_t id) const {
    return liveEntryUnlocked(id) != nullptr;
}

template <class Str>
bool StringsTable::getText(int32_t id, Str& out) const {
    std::lock_guard lock(mutex_);
    const Entry* entry = liveEntryUnlocked(id);
    if (!entry) {
        return false;
    }
    // Assigning by length keeps any NUL bytes inside the text.
    out.assign(entry->text.data(), entry->text.size());
    return true;
}

bool StringsTable::get(int32_t id, std::string& out) const {
    return getText(id, out);
}

bool StringsTable::get(int32_t id, TrackedString& out) const {
    return getText(id, out);
}

int StringsTable::getBufLength(int32_t id) const {
    std::lock_guard lock(mutex_);
    const Entry* entry = liveEntryUnlocked(id);
    return entry ? static_cast<int>(entry->text.size()) + 1 : -1;
}

bool StringsTable::copyTo(int32_t id, char* buffer, int bufferSize) const {
    if (!buffer || bufferSize <= 0) {
        return false;
    }
    std::lock_guard lock(mutex_);
    const Entry* entry = liveEntryUnlocked(id);
    // The NUL needs room too: "abc" fits in 4 bytes but not in 3.
    if (!entry || static_cast<std::size_t>(bufferSize) < entry->text.size() + 1) {
        return false;
    }
    std::memcpy(buffer, entry->text.data(), entry->text.size());
    buffer[entry->text.size()] = '\0';
    return true;
}

int64_t StringsTable::size() const {
    std::lock_guard lock(mutex_);
    // Every empty slot has its id in the free list, so 10 slots with 3 free ids hold 7 texts.
    return static_cast<int64_t>(slots_.size()) - static_cast<int64_t>(freeIds_.size());
}

// Drops all texts whatever their counts. Numbering restarts at 0, so an id kept from before may
// later name another text.
void StringsTable::clear() {
    std::lock_guard lock(mutex_);
    resetIndexUnlocked();
    while (!slots_.empty()) {
        slots_.pop_back();
    }
    // Swapping with an empty vector also gives back the capacity.
    TrackedVector<TrackedPtr<Entry>>().swap(slots_);
    TrackedVector<int32_t>().swap(freeIds_);
}

// The text must be absent: emplace keeps an existing key, so a duplicate would get a slot the
// index does not point to.
int32_t StringsTable::insertUnlocked(std::string_view text) {
    TrackedPtr<Entry> entry = makeTracked<Entry>();
    entry->text.assign(text.data(), text.size());
    entry->refCount = 1;

    int32_t id;
    if (!freeIds_.empty()) {
        id = freeIds_.back();
        // The id leaves the free list only after the emplace, so a throw leaves it free. Moving
        // the entry pointer afterwards does not move the text the key views.
        index_.emplace(std::string_view(entry->text), id);
        freeIds_.pop_back();
        slots_[static_cast<std::size_t>(id)] = std::move(entry);
    } else {
        id = static_cast<int32_t>(slots_.size());
        slots_.emplace_back();
        try {
            index_.emplace(std::string_view(entry->text), id);
        } catch (...) {
            // Without this, a failed emplace would leave an empty slot missing from the free list,
            // and size() would count it.
            slots_.pop_back();
            throw;
        }
        slots_.back() = std::move(entry);
    }
    return id;
}

// Only empty slots at the end can go, since ids are positions. If slot 3 is free and 4, the last,
// is removed, three slots remain.
void StringsTable::trimUnlocked() {
    std::size_t used = slots_.size();
    while (used > 0 && !slots_[used - 1]) {
        --used;
    }
    if (used < slots_.size()) {
        slots_.resize(used);
        const auto limit = static_cast<int32_t>(used);
        // Ids past the new end must go, or a later insert would write outside the slots.
        freeIds_.erase(
            std::remove_if(freeIds_.begin(), freeIds_.end(), [limit](int32_t id) { return id >= limit; }),
            freeIds_.end());
    }
    shrinkWhenSparse(slots_);
    shrinkWhenSparse(freeIds_);

    if (index_.empty()) {
        resetIndexUnlocked();
    } else if (index_.bucket_count() >= kMinShrinkBuckets &&
               index_.bucket_count() > kMaxBucketsPerText * index_.size()) {
        // Asks for as few buckets as the load factor allows; 10 texts get here only with more than
        // 80 buckets.
        index_.rehash(0);
    }
}

}  // namespace zv
