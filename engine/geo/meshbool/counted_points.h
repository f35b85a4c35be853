#pragma once

// A vertex point map that hands the exact kernel a mesh's points as they are
// and counts every read on a StopCounter: the way into the kernel's long
// steps that make no progress calls (its box searches and tree builds among
// them). Included only by the files that run the exact kernel.

#include <boost/property_map/property_map.hpp>

#include "core/cook_stop_work.h"

namespace zv::geo::meshbool {

// Points: a mesh's lvalue point map; every read or write counts one unit on
// reads, which belongs to the thread that reads (kTestsPerLook suits it).
template <class Points>
class CountedPoints {
public:
    using key_type = typename Points::key_type;
    using value_type = typename Points::value_type;
    using reference = typename Points::reference;
    using category = boost::lvalue_property_map_tag;

    CountedPoints() = default;
    CountedPoints(Points points, StopCounter& reads) : points_(points), reads_(&reads) {}

    // Inlined into the kernel's reads, which its look would otherwise keep
    // out of line.
    [[gnu::always_inline]] reference operator[](const key_type& v) const {
        reads_->add(1);
        return points_[v];
    }
    friend reference get(const CountedPoints& map, const key_type& v) { return map[v]; }
    friend void put(const CountedPoints& map, const key_type& v, const value_type& p) { map[v] = p; }

private:
    Points points_;
    StopCounter* reads_ = nullptr;
};

}  // namespace zv::geo::meshbool
