#include "geo/groups/topology_reader.h"

namespace zv::geo::groups {

PrimitivePage::PrimitivePage(const Detail& d, int64_t page)
    : starts_(d.primStart), counts_(d.primVertexCount), closed_(d.primClosed), points_(d.vertexPoint) {
    start_ = starts_.page(page);
    count_ = counts_.page(page);
    close_ = closed_.page(page);
}

const long long* PrimitivePage::spanningPoints(int64_t v, int32_t n) {
    // The page readers move on: the next call resolves its page again.
    vertexPage_ = -1;
    spanning_.resize(static_cast<std::size_t>(std::max(n, 0)));
    for (int32_t i = 0; i < n; ++i) {
        spanning_[i] = points_.page((v + i) >> kPageShift)[(v + i) & kPageMask];
    }
    return spanning_.data();
}

}  // namespace zv::geo::groups
