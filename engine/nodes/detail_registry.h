// The entries of the output-geometry registry (geo::detailCache): one weak
// reference per geometry operator to its output.
#pragma once

#include <memory>

#include "core/detail.h"
#include "core/detail_cache.h"
#include "core/strings_table.h"

namespace zv {
class SopNode;
}

namespace zv::geo {

// The node's live output, or a new empty geometry on `strings` (made with its
// control block in one tracked allocation) that the entry then refers to.
std::shared_ptr<Detail> acquireDetail(const SopNode* node, StringsTable* strings);

// Forgets the node's entry; the geometry lives on while anyone holds it.
void removeDetail(const SopNode* node);

}  // namespace zv::geo
