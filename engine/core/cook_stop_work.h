// How a long loop looks at the stop: an index loop with checkStretch, any
// other counted work with a StopCounter. Either way a look comes once per so
// many units of work, the interval chosen by what a unit costs, so that no
// loop runs for long between two looks and no hot loop pays for them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/cook_stop.h"

namespace zv {

// Units of work between two looks, by the cost of one unit. A look is an
// indirect call and an atomic load; at these intervals the gap between two
// looks stays well under a millisecond.
// A byte of a fill or a copy: a fraction of a nanosecond, in stretches long
// enough to stream past the caches as one fill does.
inline constexpr size_t kFillBytesPerLook = size_t{1} << 24;
// A record passed over in a walk of a table: under a nanosecond.
inline constexpr int64_t kSkipsPerLook = int64_t{1} << 20;
// A step along a loop of links, a comparison, a table entry: a few nanoseconds.
inline constexpr int64_t kStepsPerLook = int64_t{1} << 16;
// An element of a pass over the geometry: tens of nanoseconds.
inline constexpr int64_t kStopStretch = int64_t{1} << 14;
// A record built with a search or a sort: about a hundred nanoseconds.
inline constexpr int64_t kRecordsPerLook = 4096;
// A geometric test, a read of a point in an exact kernel: about a microsecond.
inline constexpr int64_t kTestsPerLook = 1024;
// A search of a neighbourhood, a triangle's transfer: tens of microseconds.
inline constexpr int64_t kSearchesPerLook = 64;
// A proximity query, a solve over a large neighbourhood: up to a millisecond.
inline constexpr int64_t kQueriesPerLook = 16;

// Looks at the stop when element i begins a stretch of kStopStretch elements
// other than the first, so that a loop shorter than one stretch never asks.
// A call in the loop keeps the compiler from vectorising it: a loop that
// vectorises runs over stretches instead, with the look between two.
inline void checkStretch(const CookStop& stop, int64_t i) {
    if (i != 0 && i % kStopStretch == 0) {
        stop.check();
    }
}

// body(i) for i = 0, 1, ... n - 1 in order, with a look between stretches of
// kStopStretch indices, so that the steps pay nothing for the looks.
template <class Body>
void forEachIndexLooking(int64_t n, const CookStop& stop, Body&& body) {
    for (int64_t first = 0; first < n; first += kStopStretch) {
        checkStretch(stop, first);
        const int64_t last = std::min(n, first + kStopStretch);
        for (int64_t i = first; i < last; ++i) {
            body(i);
        }
    }
}

// body(first, last) for the stretches of kStopStretch indices of [0, n) in
// order, with a look between two. A loop that carries a floating value from
// step to step (a running sum) takes it up at the start of each stretch
// from what the stretch before stored: a value held across the look's call
// leaves the vector registers for the whole loop.
template <class Body>
void forEachStretchLooking(int64_t n, const CookStop& stop, Body&& body) {
    for (int64_t first = 0; first < n; first += kStopStretch) {
        checkStretch(stop, first);
        body(first, std::min(n, first + kStopStretch));
    }
}

// The elements of a list that make up kFillBytesPerLook, at least one.
template <class Vector>
constexpr size_t fillStretch() {
    return std::max<size_t>(1, kFillBytesPerLook / sizeof(typename Vector::value_type));
}

// The growth of resizeLooking by more than one stretch.
template <class Vector>
void growLooking(Vector& v, size_t n, const CookStop& stop) {
    constexpr size_t kStretch = fillStretch<Vector>();
    v.reserve(n);
    while (v.size() < n) {
        stop.check();
        v.resize(std::min(n, v.size() + kStretch));
    }
}

// As v.resize(n), fillStretch elements at a time with a look at the stop
// between two: the first writes of a large list fault its pages in. A
// resize within one stretch stays as cheap as v.resize(n).
template <class Vector>
inline void resizeLooking(Vector& v, size_t n, const CookStop& stop) {
    if (n <= v.size() + fillStretch<Vector>()) {
        v.resize(n);
        return;
    }
    growLooking(v, n, stop);
}

// As v.assign(n, value), fillStretch elements at a time with a look at the
// stop before each; an assignment within one stretch stays as cheap as
// v.assign(n, value).
template <class Vector>
void assignLooking(Vector& v, size_t n, const typename Vector::value_type& value, const CookStop& stop) {
    constexpr size_t kStretch = fillStretch<Vector>();
    if (n <= kStretch) {
        v.assign(n, value);
        return;
    }
    v.clear();
    v.reserve(n);
    while (v.size() < n) {
        stop.check();
        v.insert(v.end(), std::min(n - v.size(), kStretch), value);
    }
}

// As to = from for vectors, fillStretch elements at a time with a look at
// the stop between two.
template <class Vector>
void copyLooking(Vector& to, const Vector& from, const CookStop& stop) {
    constexpr size_t kStretch = fillStretch<Vector>();
    if (from.size() <= kStretch) {
        to = from;
        return;
    }
    to.clear();
    to.reserve(from.size());
    for (size_t first = 0; first < from.size(); first += kStretch) {
        stop.check();
        to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(first),
                  from.begin() + static_cast<std::ptrdiff_t>(std::min(from.size(), first + kStretch)));
    }
}

// Appends from[first, last) to to, fillStretch elements at a time with a
// look at the stop between two.
template <class Vector>
void appendLooking(Vector& to, const Vector& from, int64_t first, int64_t last, const CookStop& stop) {
    const auto stretch = static_cast<int64_t>(fillStretch<Vector>());
    for (int64_t b = first; b < last; b += stretch) {
        if (b > first) {
            stop.check();
        }
        to.insert(to.end(), from.begin() + b, from.begin() + std::min(last, b + stretch));
    }
}

// The growth of reserveLooking: v moves to a block of the given capacity,
// a stretch at a time with a look before each when it is longer than one.
template <class Vector>
void moveToCapacityLooking(Vector& v, size_t capacity, const CookStop& stop) {
    if (v.size() <= fillStretch<Vector>()) {
        v.reserve(capacity);
        return;
    }
    Vector moved(v.get_allocator());
    moved.reserve(capacity);
    copyLooking(moved, v, stop);
    v.swap(moved);
}

// Room for n elements in v, the capacity at least doubling as it grows (as
// push_back's does), so that a call before every append keeps a long run of
// appends linear; a list longer than a stretch moves to its larger block a
// stretch at a time with a look at the stop before each. Room already there
// costs one comparison.
template <class Vector>
inline void reserveLooking(Vector& v, size_t n, const CookStop& stop) {
    if (n > v.capacity()) {
        moveToCapacityLooking(v, std::max(n, 2 * v.capacity()), stop);
    }
}

// As v.push_back(x), growing the list as reserveLooking does when it is
// full.
template <class Vector>
inline void pushBackLooking(Vector& v, const typename Vector::value_type& x, const CookStop& stop) {
    if (v.size() == v.capacity()) {
        moveToCapacityLooking(v, std::max<size_t>(1, 2 * v.capacity()), stop);
    }
    v.push_back(x);
}

// Work counted in bulk: a loop adds what it has done (a walk's length once
// after the walk, a chunk's size after the chunk), and the stop is looked at
// whenever the work since the last look reaches the interval. Adding inside a
// hot loop would make it keep the count in memory: add after it instead.
// One thread's.
class StopCounter {
public:
    StopCounter(const CookStop& stop, int64_t unitsPerLook)
        : stop_(stop), every_(unitsPerLook), left_(unitsPerLook) {}

    // Counts units more; throws CookError kCookInterrupted when a look finds
    // the stop requested.
    void add(int64_t units) {
        left_ -= units;
        if (left_ <= 0) {
            left_ = every_;
            stop_.check();
        }
    }

private:
    CookStop stop_;
    int64_t every_;
    int64_t left_;
};

}  // namespace zv
