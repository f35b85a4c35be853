/*
 * Builds a box hierarchy over the primitives by halving them at the median box centre along the
 * widest axis. buildPrimitiveTree sets aside primitives without a finite box, then hands the rest
 * to spatial::buildTree, which works through TreeBuilder's leaf, split and join. Splitting
 * reorders tree.order in place, so the side-by-side copy of the boxes is made only after the
 * build. The root box finally gives the tree's reach.
 */
#include "geo/fracture/primitive_tree.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/cook_stop_work.h"
#include "core/page_attribute.h"
#include "geo/spatial/box_tree.h"

namespace zv::geo::fracture {

namespace {

// Ranges this long build their two halves side by side.
constexpr int32_t kParallelRange = 1024;

// An empty box at +infinity / -infinity fails here. Its centre would be NaN, which would break the
// ordering used by split.
bool finiteBox(const double* box) {
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(box[a]) || !std::isfinite(box[a + 3]) || !(box[a] <= box[a + 3])) {
            return false;
        }
    }
    return true;
}

// Separate subtrees touch separate ranges of order and separate nodes, so halves can be built in
// parallel without locks. nodes must have its full size beforehand, as entries are written by
// index and held by reference.
class TreeBuilder {
public:
    struct Range {};
    static constexpr int32_t kParallelItems = kParallelRange;

    // centres: the three box centres of each primitive.
    TreeBuilder(const double* boxes, const double* centres, PrimitiveTree& tree)
        : boxes_(boxes), centres_(centres), tree_(tree) {}

    void leaf(int32_t index, int32_t begin, int32_t end, Range) {
        // The inverted infinite box is replaced by the first primitive's box, and the last value,
        // -1, marks a leaf.
        PrimitiveTreeNode node{
            {INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY}, begin, end - begin, -1};
        for (int32_t i = begin; i < end; ++i) {
            const double* b = boxes_ + 6 * static_cast<int64_t>(tree_.order[static_cast<size_t>(i)]);
            for (int a = 0; a < 3; ++a) {
                node.box[a] = std::min(node.box[a], b[a]);
                node.box[a + 3] = std::max(node.box[a + 3], b[a + 3]);
            }
        }
        tree_.nodes[static_cast<size_t>(index)] = node;
    }

    // Measures the spread of the centres, not of the boxes, and moves the lower half of the range
    // before mid. For x centres 5, 1, 3, 1 of primitives 0 to 3, the halves are {1, 3} and {0, 2}.
    std::pair<Range, Range> split(int32_t begin, int32_t mid, int32_t end, Range) {
        double centres[6] = {INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY};
        for (int32_t i = begin; i < end; ++i) {
            const double* c = centres_ + 3 * static_cast<int64_t>(tree_.order[static_cast<size_t>(i)]);
            for (int a = 0; a < 3; ++a) {
                centres[a] = std::min(centres[a], c[a]);
                centres[a + 3] = std::max(centres[a + 3], c[a]);
            }
        }
        int axis = 0;
        for (int a = 1; a < 3; ++a) {
            // With equal spreads the lower axis stays chosen.
            if (centres[a + 3] - centres[a] > centres[axis + 3] - centres[axis]) {
                axis = a;
            }
        }
        auto* order = tree_.order.data();
        const double* along = centres_ + axis;
        std::nth_element(order + begin, order + mid, order + end, [&](int32_t x, int32_t y) {
            const double cx = along[3 * static_cast<int64_t>(x)];
            const double cy = along[3 * static_cast<int64_t>(y)];
            // Breaking ties by index makes this a total order, so which primitives land in each
            // half is fixed even when centres coincide.
            return cx < cy || (cx == cy && x < y);
        });
        return {};
    }

    // The union of the children's boxes is the box of every primitive below.
    void join(int32_t index, int32_t begin, int32_t end, int32_t left, int32_t right) {
        // Reads the boxes of both children, which must be complete by then.
        PrimitiveTreeNode& node = tree_.nodes[static_cast<size_t>(index)];
        const PrimitiveTreeNode& l = tree_.nodes[static_cast<size_t>(left)];
        const PrimitiveTreeNode& r = tree_.nodes[static_cast<size_t>(right)];
        for (int a = 0; a < 3; ++a) {
            node.box[a] = std::min(l.box[a], r.box[a]);
            node.box[a + 3] = std::max(l.box[a + 3], r.box[a + 3]);
        }
        node.first = begin;
        node.count = end - begin;
        node.second = right;
    }

private:
    const double* boxes_;
    const double* centres_;
    PrimitiveTree& tree_;
};

}  // namespace

void buildPrimitiveTree(const double* boxes, int64_t primitives, PrimitiveTree& tree, const CookStop& stop) {
    // Clearing everything lets the same tree object be filled again.
    tree.nodes.clear();
    tree.order.clear();
    tree.orderedBoxes.clear();
    tree.loose.clear();
    tree.reach = 0;
    for (int64_t k = 0; k < primitives; ++k) {
        checkStretch(stop, k);
        (finiteBox(boxes + 6 * k) ? tree.order : tree.loose).push_back(static_cast<int32_t>(k));
    }
    // The nodes stay empty and reach stays 0; a walk over such a tree returns at once.
    if (tree.order.empty()) {
        return;
    }
    const auto count = static_cast<int32_t>(tree.order.size());
    tree.nodes.resize(static_cast<size_t>(spatial::nodeCount(count)));
    // Indexed by primitive number rather than by place in order, so loose primitives have slots
    // too. Theirs may hold NaN but are never read, since order does not list them.
    TrackedVector<double> centres(static_cast<size_t>(3 * primitives));
    parallelForPages(primitives, [&](int64_t first, int64_t last) {
        for (int64_t k = first; k < last; ++k) {
            for (int a = 0; a < 3; ++a) {
                centres[static_cast<size_t>(3 * k + a)] = 0.5 * (boxes[6 * k + a] + boxes[6 * k + a + 3]);
            }
        }
    });
    TreeBuilder builder(boxes, centres.data(), tree);
    spatial::buildTree<spatial::Layout::Preorder>(builder, count, {}, stop);
    tree.orderedBoxes.resize(6 * tree.order.size());
    for (size_t i = 0; i < tree.order.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        const double* box = boxes + 6 * static_cast<int64_t>(tree.order[i]);
        std::copy(box, box + 6, tree.orderedBoxes.begin() + static_cast<std::ptrdiff_t>(6 * i));
    }
    // In preorder the root is the first node. A root box from (-7, 0, 0) to (3, 2, 1) gives a
    // reach of 7.
    for (const double c : tree.nodes.front().box) {
        tree.reach = std::max(tree.reach, std::fabs(c));
    }
}

}  // namespace zv::geo::fracture
