/*
 * Holds the last output by weak pointer, so the stamp does not keep it alive, and compares a fresh
 * signature only after the container itself has matched.
 */
#include "geo/generators/rebuild_stamp.h"

namespace zv::geo::generators {

void RebuildStamp::record(const std::shared_ptr<Detail>& output) {
    container_ = output;
    signature_.clear();
    if (output) {
        output->signature(signature_);
    }
}

void RebuildStamp::clear() {
    container_.reset();
    signature_.clear();
}

bool RebuildStamp::matches(const std::shared_ptr<Detail>& output) const {
    if (!output || container_.lock() != output) {
        return false;
    }
    Signature now;
    output->signature(now);
    return now == signature_;
}

}  // namespace zv::geo::generators
