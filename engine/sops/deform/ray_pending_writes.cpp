/*
 * Defers attribute writes so that a batch of them can run in parallel, flushing the batch early
 * when an attribute that already has a write queued is named again.
 */
#include "sops/deform/ray_pending_writes.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

namespace zv {

void RayPendingWrites::add(const geo::Attribute* target, std::function<void()> write) {
    // Flushing first keeps two writes to one non-null target out of the same batch: adding A, B, A
    // runs the first two, then queues the last alone. Null targets never cause a flush.
    runIfTargeted(target);
    writes_.emplace_back(target, std::move(write));
}

void RayPendingWrites::runIfTargeted(const geo::Attribute* attribute) {
    if (attribute == nullptr) {
        return;
    }
    for (const auto& w : writes_) {
        if (w.first == attribute) {
            run();
            return;
        }
    }
}

void RayPendingWrites::run() {
    if (writes_.size() == 1) {
        writes_[0].second();
    } else if (writes_.size() > 1) {
        // A grain of 1 with the simple partitioner makes each write its own task. Their order is
        // undefined, so queued writes must not depend on each other.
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

}  // namespace zv
