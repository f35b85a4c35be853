#pragma once

// A vertex point map that hands the exact kernel a mesh's points as they are
// and looks at a stop every so many reads: the way into the kernel's long
// steps that make no progress calls (its box searches among them). Included
// only by the files that run the exact kernel.

#include <boost/property_map/property_map.hpp>

#include <cstdint>

namespace zv::geo::meshbool {

// Calls stop.check() at every kReadsPerCheck-th read; one thread's.
template <class Stop>
class ReadCounter {
public:
    explicit ReadCounter(const Stop& stop) : stop_(stop) {}

    void read() {
        if (++reads_ == kReadsPerCheck) {
            reads_ = 0;
            stop_.check();
        }
    }

private:
    static constexpr uint32_t kReadsPerCheck = 1024;

    const Stop& stop_;
    uint32_t reads_ = 0;
};

// Points: a mesh's lvalue point map; every read or write counts.
template <class Points, class Counter>
class CountedPoints {
public:
    using key_type = typename Points::key_type;
    using value_type = typename Points::value_type;
    using reference = typename Points::reference;
    using category = boost::lvalue_property_map_tag;

    CountedPoints() = default;
    CountedPoints(Points points, Counter& counter) : points_(points), counter_(&counter) {}

    reference operator[](const key_type& v) const {
        counter_->read();
        return points_[v];
    }
    friend reference get(const CountedPoints& map, const key_type& v) { return map[v]; }
    friend void put(const CountedPoints& map, const key_type& v, const value_type& p) { map[v] = p; }

private:
    Points points_;
    Counter* counter_ = nullptr;
};

}  // namespace zv::geo::meshbool
