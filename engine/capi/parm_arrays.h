// The three flat value arrays of a node's parameters: which parameters feed
// each, and positions located with one forward walk.
#pragma once

#include <cstdint>

#include "nodes/params/parms_list.h"

namespace zv::capi {

enum class ValueArray { Int, Float, String };

// Whether parameters of this type code hold values in `array`.
bool feedsArray(int32_t type, ValueArray array);

// Components template t places in `array`; 0 when it places none.
int32_t arrayComponents(const params::Template& t, ValueArray array);

// Walks the parameters (made from their templates, with the same type and
// component count) once for positions asked in increasing order; restart()
// after the list changed.
class ArrayWalk {
public:
    ArrayWalk(const params::ParmsList& list, ValueArray array) : list_(list), array_(array) {}

    // The parameter index and component holding position p; false when no
    // parameter holds it.
    bool locate(int64_t p, int32_t& index, int32_t& component);
    void restart() {
        index_ = -1;
        begin_ = 0;
        end_ = 0;
    }

private:
    const params::ParmsList& list_;
    ValueArray array_;
    int32_t index_ = -1;  // the parameter the walk stands on
    int64_t begin_ = 0;   // its first position
    int64_t end_ = 0;     // the position after its last
};

}  // namespace zv::capi
