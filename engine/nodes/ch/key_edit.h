// Setting and removing single keys of a key list. The list stays sorted,
// the handle accelerations of the neighbours follow the changed segment
// widths, and keys marked autoSlope get their slopes and accelerations
// recomputed from their neighbours.
#pragma once

#include "nodes/ch/key.h"

namespace zv::ch {

// Ties a copy of `key` and puts it into the list: over the key within 1e-6
// of its time (taking the new time), or inserted in time order. Returns its index.
int setKey(KeyList& keys, const Key& key);

// Removes key `index`; an index outside the list does nothing.
void removeKey(KeyList& keys, int index);

}  // namespace zv::ch
