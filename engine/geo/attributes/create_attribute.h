#pragma once

// Adding or updating one attribute as a create request describes it: the
// policy for an attribute of that name that exists with another kind or
// size, the type info the name implies, and the values written into a range
// or a selection of elements.

#include <array>
#include <cstdint>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"

namespace zv::geo::attributes {

enum ExistingPolicy : int32_t {
    kExistingError = 0,
    kExistingWarn = 1,
    kExistingReplace = 2,
    kExistingBetter = 3
};

struct CreateRequest {
    TrackedString name;
    AttributeOwner owner = AttributeOwner::Detail;
    Storage storage = Storage::Float;
    int64_t tupleSize = 1;  // the requested size
    bool floatKind = true;
    bool vector = false;
    int32_t policy = kExistingError;
    std::array<double, 4> defaults{};  // single-precision values
    bool writeValues = true;
    std::array<double, 4> values{};  // single-precision values
    TrackedString text;
};

// Above this many values an attribute is refused.
inline constexpr int64_t kMaxAttributeValues = 2147483647;

// The attribute the request leaves on d (found, converted or created), or
// null with the failure in error: "Too many elements." when the tuple size
// times the owner's element count passes kMaxAttributeValues, or the
// mismatch message of the error policy for instance `index`.
Attribute* applyCreateRequest(Detail& d, const CreateRequest& request, int64_t index, TrackedString& error);

// Whether the request's values go into a: write values on and a's storage
// string exactly when the request is.
bool writesValues(const Attribute& a, const CreateRequest& request);

// The request's values into elements [begin, end) of a: the string as one id,
// else min(a's tuple size, requested size) components.
void writeValueRange(Attribute& a, const CreateRequest& request, int64_t begin, int64_t end);

// writeValueRange over every maximal run of members of selection below count.
void writeSelectedValues(Attribute& a, const CreateRequest& request, const ElementGroup& selection,
                         int64_t count);

}  // namespace zv::geo::attributes
