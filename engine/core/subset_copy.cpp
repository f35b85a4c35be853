/*
 * Lets a destination slot refer to a source page instead of copying its values. The page copies
 * first ask whether two stores can share pages at all, then take matching pages one by one, with
 * the reference counts kept in step.
 */
#include "core/subset_copy.h"

namespace zv::geo::subset_detail {

template <PageValue T>
bool pagesShareable(const PageAttribute<T>& to, const PageAttribute<T>& from) noexcept {
    return to.table() && from.table() && to.tupleSize() == from.tupleSize() && to.capacity() >= kPageSize &&
           from.capacity() >= kPageSize;
}

template <PageValue T>
bool takeSourcePage(PageAttribute<T>& to, int64_t k, const PageSlot& from) noexcept {
    PageSlot& s = to.slot(k);
    // Returning false lets the caller see that nothing changed, so a copy that alters no page can
    // keep its data id.
    if (s.word == from.word && s.refCount == from.refCount) {
        return false;
    }
    // Tuples small enough to be inline need no block, so the tuple size helps decide whether a
    // slot holds a reference.
    const bool blocks = !PageAttribute<T>::isInlineTuple(to.tupleSize());
    // The new reference comes first, so a page both slots share survives.
    if (slotOwnsMemory(from, blocks)) {
        retainSlot(from);
    }
    if (slotOwnsMemory(s, blocks)) {
        releaseSlot(s);
    }
    s = from;
    return true;
}

// The templates are defined in this source file, so each value type used elsewhere needs its
// instantiation here.
template bool pagesShareable(const PageAttribute<int>&, const PageAttribute<int>&) noexcept;
template bool pagesShareable(const PageAttribute<long long>&, const PageAttribute<long long>&) noexcept;
template bool pagesShareable(const PageAttribute<float>&, const PageAttribute<float>&) noexcept;
template bool pagesShareable(const PageAttribute<double>&, const PageAttribute<double>&) noexcept;
template bool takeSourcePage(PageAttribute<int>&, int64_t, const PageSlot&) noexcept;
template bool takeSourcePage(PageAttribute<long long>&, int64_t, const PageSlot&) noexcept;
template bool takeSourcePage(PageAttribute<float>&, int64_t, const PageSlot&) noexcept;
template bool takeSourcePage(PageAttribute<double>&, int64_t, const PageSlot&) noexcept;

}  // namespace zv::geo::subset_detail
