// Vector growth for lists that take their elements a few at a time.
#pragma once

#include <algorithm>
#include <cstddef>

namespace zv::params {

// Room for `more` elements at geometric growth, so that a run of inserts
// costs linear time in total.
template <typename Vector>
void reserveMore(Vector& v, size_t more) {
    const size_t wanted = v.size() + more;
    if (wanted > v.capacity()) {
        v.reserve(std::max(wanted, v.capacity() * 2));
    }
}

}  // namespace zv::params
