/*
 * Stores a long, mostly unwritten index list in pages keyed by position / kPageValues. write makes
 * the missing pages, fills them and then extends the length, while value reads gaps as -1.
 */
#include "geo/input/input_geo_edges.h"

#include <algorithm>

namespace zv::geo::input {

int32_t SparseIndexList::value(int64_t i) const {
    if (i < 0 || i >= size_) {
        return -1;
    }
    const auto found = pages_.find(i / kPageValues);
    return found == pages_.end() ? -1 : found->second[static_cast<std::size_t>(i % kPageValues)];
}

void SparseIndexList::growTo(int64_t n) {
    size_ = std::max(size_, n);
}

void SparseIndexList::write(int64_t at, const int32_t* values, int64_t count) {
    if (count <= 0) {
        growTo(at);
        return;
    }
    const int64_t firstPage = at / kPageValues;
    const int64_t lastPage = (at + count - 1) / kPageValues;
    Pages made;
    for (int64_t p = firstPage; p <= lastPage; ++p) {
        if (!pages_.count(p)) {
            made.emplace(p, Page(static_cast<std::size_t>(kPageValues), -1));
        }
    }
    // The keys in made are absent from pages_, so merge moves every node across without
    // allocating.
    pages_.merge(made);
    for (int64_t p = firstPage; p <= lastPage; ++p) {
        // Writing 4 values at 4094 puts two at the end of page 0 and two at the start of page 1.
        const int64_t begin = std::max(at, p * kPageValues);
        const int64_t end = std::min(at + count, (p + 1) * kPageValues);
        Page& page = pages_.at(p);
        std::copy(values + (begin - at), values + (end - at), page.begin() + (begin - p * kPageValues));
    }
    growTo(at + count);
}

}  // namespace zv::geo::input
