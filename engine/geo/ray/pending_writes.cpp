/*
 * Collects attribute writes and runs them as one parallel batch, flushing the whole list before a
 * second write to the same attribute is held, so no two tasks of a batch share a non-null target.
 */
#include "geo/ray/pending_writes.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

namespace zv::geo::ray {

void PendingWrites::add(const Attribute* target, std::function<void()> write) {
    runIfTargeted(target);
    writes_.emplace_back(target, std::move(write));
}

void PendingWrites::runIfTargeted(const Attribute* attribute) {
    if (attribute == nullptr) {
        return;
    }
    for (const auto& w : writes_) {
        if (w.first == attribute) {
            // run() empties writes_, so the loop must not continue after it.
            run();
            return;
        }
    }
}

void PendingWrites::run() {
    if (writes_.size() == 1) {
        writes_[0].second();
    } else if (writes_.size() > 1) {
        tbb::parallel_for(
            tbb::blocked_range<size_t>(0, writes_.size(), 1),
            [&](const tbb::blocked_range<size_t>& r) {
                for (size_t i = r.begin(); i < r.end(); ++i) {
                    writes_[i].second();
                }
            },
            tbb::simple_partitioner());
    }
    writes_.clear();
}

}  // namespace zv::geo::ray
