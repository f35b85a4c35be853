/*
 * Copies, assigns and frees the attribute lists of one owner and moves attributes between the live
 * and the retired list. A lookup by name asks the strings table for the id first and then scans
 * the live list for that id. Removal parks the attribute on the retired list, so that a later
 * creation with the same name, storage and tuple size can reuse it.
 */
#include "core/attribute_set.h"

#include <utility>

#include <tbb/parallel_for.h>

#include "core/parallel_each.h"

namespace zv::geo {

namespace {

// Sets holding more pages than this are copied and released one attribute
// per thread: the time goes into the pages' reference counts.
constexpr int64_t kParallelPages = 8192;

bool isLarge(const OwnedList<Attribute>& list) noexcept {
    // A single attribute leaves nothing to split between threads, however many pages it holds.
    if (list.size() < 2) {
        return false;
    }
    int64_t pages = 0;
    for (const TrackedPtr<Attribute>& a : list) {
        std::visit(
            [&pages](const auto& store) {
                if (const PageTable* table = store.table()) {
                    pages += table->pageCount();
                }
            },
            a->values);
    }
    return pages > kParallelPages;
}

OwnedList<Attribute> copyLive(const OwnedList<Attribute>& source) {
    if (!isLarge(source)) {
        return cloneList(source);
    }
    OwnedList<Attribute> copy(source.size());
    // Each task fills just its own slot, so the tasks need no lock and the copy keeps the source's
    // order.
    tbb::parallel_for(std::size_t{0}, source.size(),
                      [&](std::size_t i) { copy[i] = makeTracked<Attribute>(*source[i]); });
    return copy;
}

void releaseLive(OwnedList<Attribute>& list) noexcept {
    if (isLarge(list)) {
        // The tasks free the attributes and leave null slots; the list itself goes afterwards on
        // this thread.
        parallelEach(list.size(), [&list](std::size_t i) { list[i].reset(); });
    }
    destroyList(list);
}

}  // namespace

AttributeSet::AttributeSet(const AttributeSet& other)
    : strings(other.strings), elementCount(other.elementCount), live(copyLive(other.live)) {}

AttributeSet& AttributeSet::operator=(const AttributeSet& other) {
    if (this == &other) {
        return *this;
    }
    // The copy is complete before the first swap, so a failed allocation leaves this set
    // unchanged. The old live list ends up in copy and is freed with it.
    AttributeSet copy(other);
    std::swap(strings, copy.strings);
    std::swap(elementCount, copy.elementCount);
    live.swap(copy.live);
    return *this;
}

AttributeSet& AttributeSet::operator=(AttributeSet&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    strings = other.strings;
    elementCount = other.elementCount;
    destroyList(live);
    live.swap(other.live);
    destroyList(retired);
    retired.swap(other.retired);
    return *this;
}

AttributeSet::~AttributeSet() {
    destroyList(retired);
    releaseLive(live);
}

Attribute* AttributeSet::create(std::string_view name, Storage storage, int64_t tupleSize, int32_t typeInfo,
                                const double* defaults) {
    // A name the table does not know cannot belong to a retired attribute, so the search below is
    // skipped for it.
    const int32_t id = strings ? strings->find(name) : StringsTable::INVALID_HANDLE;
    if (id != StringsTable::INVALID_HANDLE) {
        for (std::size_t i = 0; i < retired.size(); ++i) {
            Attribute& a = *retired[i];
            if (a.nameId != id || a.storage != storage || a.tupleSize != tupleSize) {
                continue;
            }
            // Reset comes before the move, so an attribute whose reset throws is still on the
            // retired list. The reference names the attribute and not its list slot, which keeps
            // the returned pointer good after the move.
            a.reset(elementCount, typeInfo, defaults);
            moveItem(retired, i, live);
            return &a;
        }
    }
    live.push_back(
        makeTracked<Attribute>(strings, name, storage, tupleSize, typeInfo, elementCount, defaults));
    return live.back().get();
}

bool AttributeSet::remove(std::string_view name) {
    if (!strings) {
        return false;
    }
    const int32_t id = strings->find(name);
    if (id == StringsTable::INVALID_HANDLE) {
        return false;
    }
    const int64_t index = indexOf(id);
    if (index < 0) {
        return false;
    }
    moveItem(live, static_cast<std::size_t>(index), retired);
    return true;
}

int64_t AttributeSet::indexOf(int32_t nameId) const noexcept {
    for (std::size_t i = 0; i < live.size(); ++i) {
        if (live[i]->nameId == nameId) {
            return static_cast<int64_t>(i);
        }
    }
    return -1;
}

Attribute* AttributeSet::findById(int32_t nameId) const noexcept {
    const int64_t index = indexOf(nameId);
    return index < 0 ? nullptr : live[static_cast<std::size_t>(index)].get();
}

Attribute* AttributeSet::find(std::string_view name) const {
    if (!strings) {
        return nullptr;
    }
    const int32_t id = strings->find(name);
    return id == StringsTable::INVALID_HANDLE ? nullptr : findById(id);
}

}  // namespace zv::geo
