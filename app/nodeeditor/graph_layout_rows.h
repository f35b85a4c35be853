// The row items of the wire-aware refinement and how real nodes find room between bundles.
#pragma once

#include <vector>

#include "nodeeditor/graph_layout.h"

namespace graphlayout {

// A real node of a row, or a bundle of the row's dummy nodes (left to right).
struct RowItem {
    std::vector<int> members;
    double x = 0;
    double left = 0;
    double right = 0;
    double center = 0;
    double weight = 1;
    bool real = true;
};

// Bundles, left to right, of a row's dummy nodes sorted by target: a dummy joins the bundle
// before it when its box at its target starts less than 2 dummy gaps plus the row's widest
// real node right of the bundle's box, and bundles that the growing box comes as close to
// join it too, so no two bundles stand closer. A bundle's x is its first dummy's target.
std::vector<RowItem> formBundles(const std::vector<LayerNode>& nodes, const std::vector<int>& dummies,
                                 const std::vector<double>& target, double maxWidth, const Params& params);

// The slot (0 .. bundles.size()) of each real item, the items sorted by centre and the
// bundles left to right. A slot between two bundles that is too narrow for its items
// sends its first item left or its last item right, each keeping the way it went.
std::vector<int> assignSlots(const std::vector<RowItem>& reals, const std::vector<RowItem>& bundles,
                             const Params& params);

}  // namespace graphlayout
