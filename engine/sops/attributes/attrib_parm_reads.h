#pragma once

// The parameter reads that the attribute operators share: by exact name,
// first match, at cook time. A read whose parameter is missing, of another
// type or without the component gives its fallback.

#include <cstdint>

#include "core/memory_tracker.h"
#include "nodes/params/parm.h"
#include "nodes/params/parms_list.h"

namespace zv::attribs {

// Integer-valued parameters (int, toggle, menu, button, multiparm, radio tab
// set) only: component 0 truncated toward zero.
int64_t readInt(const params::Parm* parm, int64_t fallback);
// readInt clamped to [lo, hi]; a failed read gives the fallback unclamped.
int64_t readMenu(const params::Parm* parm, int64_t lo, int64_t hi, int64_t fallback);
// Float parameters only: component k rounded to single precision; else 0.
double readFloat(const params::Parm* parm, int32_t k);
// Float parameters only: component k as evaluated; else 0.
double readDouble(const params::Parm* parm, int32_t k);
// As readInt, on when the value is not 0 (NaN is on); a failed read is off.
bool readToggle(const params::Parm* parm);
// String parameters only: component 0; else the shared empty text.
const TrackedString& readString(const params::Parm* parm);

// The parameter of multiparm instance `instance` made from a child template
// name ('#' replaced by the instance number), or null.
const params::Parm* findInstanceParm(const params::ParmsList& list, const char* templateName,
                                     int32_t instance);

}  // namespace zv::attribs
