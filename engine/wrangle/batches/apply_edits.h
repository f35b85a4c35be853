// Applying what the batches of a wrangle cook left behind to the output
// geometry, on the cook thread after the last batch: print lines, deferred
// string and group writes, then the edit logs. Added elements get their
// final numbers in batch order and then lane order, whatever the thread
// schedule was.
#pragma once

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "nodes/node_base.h"
#include "wrangle/batches/cook_records.h"

namespace zv::wrangle {

// Points, primitives and vertices of the output before the first batch.
struct StartCounts {
    int64_t points = 0;
    int64_t primitives = 0;
    int64_t vertices = 0;
};

// The node receives the print text, the suppressed print count and the
// addvertex warning. The batches' print lines are freed. Looks at the stop
// between stretches of records and elements.
void applyBatchResults(NodeBase& node, CookBuffers& buffers, geo::Detail& output, const StartCounts& start,
                       const CookStop& stop = {});

}  // namespace zv::wrangle
