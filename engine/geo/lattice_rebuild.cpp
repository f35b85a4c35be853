/*
 * Condenses an output container into a small array of ids and counts, which matches() compares
 * with the recorded one to tell whether earlier results still hold.
 */
#include "geo/lattice_rebuild.h"

#include <algorithm>

namespace zv::geo {

LatticeOutputStamp::State LatticeOutputStamp::stateOf(const Detail& output) {
    State state{};
    const TopologySignature topology = output.topologySignature();
    std::copy(topology.begin(), topology.end(), state.begin());
    // The primitive count and the data id of P follow the topology entries; a missing P counts as
    // 0.
    state[topology.size()] = static_cast<uint64_t>(output.primitiveCount());
    const Attribute* p = output.P();
    state[topology.size() + 1] = p ? static_cast<uint64_t>(p->dataId()) : 0;
    return state;
}

void LatticeOutputStamp::record(const std::shared_ptr<Detail>& output) {
    container_ = output;
    state_ = output ? stateOf(*output) : State{};
}

void LatticeOutputStamp::clear() {
    container_.reset();
    state_ = State{};
}

bool LatticeOutputStamp::matches(const std::shared_ptr<Detail>& output) const {
    // An expired container locks to null and so cannot equal a live output.
    return output && container_.lock() == output && stateOf(*output) == state_;
}

}  // namespace zv::geo
