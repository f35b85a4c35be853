// Helpers of the session's multiparm operations: instance counts and the
// count expressions that link one multiparm to another.
#pragma once

#include <cstdint>
#include <string_view>

#include "nodes/params/parms_list.h"

namespace zv {

// Instance count of the multiparm at `index`; 0 for an index that names no
// multiparm and for a multiparm without child templates.
int32_t multiparmInstanceCount(const params::ParmsList& list, int32_t index);

// A count value truncated toward zero; 0 for anything that is not a positive
// 32-bit number.
int32_t instanceCountOf(double value);

// The instance count that component 0 of a count parameter asks for at the
// current time.
inline int32_t wantedInstanceCount(const params::Parm& countParm) {
    return instanceCountOf(countParm.evalNumeric(0));
}

// The path of a count expression made of nothing but one ch() reference:
// "ch", "(", a path in double or single quotes, ")", with white space allowed
// around each. Empty for any other text.
std::string_view linkExpressionPath(std::string_view text);

// The part of a link path up to and including its last '/'; empty without one.
std::string_view referencePrefix(std::string_view path);

}  // namespace zv
