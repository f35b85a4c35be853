#include "geo/fracture/primitive_tree.h"

#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/page_attribute.h"

namespace zv::geo::fracture {

namespace {

constexpr int32_t kLeafSize = 4;
// Ranges this long build their two halves side by side.
constexpr int32_t kParallelRange = 1024;

// The node counts of the trees over n and n + 1 primitives: each range
// splits in halves until it fits in a leaf, and one past a leaf makes two.
std::pair<int32_t, int32_t> nodeCounts(int32_t n) {
    if (n <= kLeafSize) {
        return {1, n < kLeafSize ? 1 : 3};
    }
    const auto [half, halfAndOne] = nodeCounts(n / 2);
    if (n % 2 == 0) {
        return {1 + 2 * half, 1 + half + halfAndOne};
    }
    return {1 + half + halfAndOne, 1 + 2 * halfAndOne};
}

int32_t nodeCount(int32_t n) {
    return nodeCounts(n).first;
}

bool finiteBox(const double* box) {
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(box[a]) || !std::isfinite(box[a + 3]) || !(box[a] <= box[a + 3])) {
            return false;
        }
    }
    return true;
}

class TreeBuilder {
public:
    // centres: the three box centres of each primitive.
    TreeBuilder(const double* boxes, const double* centres, PrimitiveTree& tree)
        : boxes_(boxes), centres_(centres), tree_(tree) {}

    // Fills nodes[index] and its subtree, laid out first child first.
    void build(int32_t begin, int32_t end, int32_t index) {
        PrimitiveTreeNode node{
            {INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY}, begin, end - begin, -1};
        double centres[6] = {INFINITY, INFINITY, INFINITY, -INFINITY, -INFINITY, -INFINITY};
        for (int32_t i = begin; i < end; ++i) {
            const int64_t k = tree_.order[static_cast<size_t>(i)];
            const double* b = boxes_ + 6 * k;
            const double* c = centres_ + 3 * k;
            for (int a = 0; a < 3; ++a) {
                node.box[a] = std::min(node.box[a], b[a]);
                node.box[a + 3] = std::max(node.box[a + 3], b[a + 3]);
                centres[a] = std::min(centres[a], c[a]);
                centres[a + 3] = std::max(centres[a + 3], c[a]);
            }
        }
        PrimitiveTreeNode& slot = tree_.nodes[static_cast<size_t>(index)];
        slot = node;
        if (end - begin <= kLeafSize) {
            return;
        }
        int axis = 0;
        for (int a = 1; a < 3; ++a) {
            if (centres[a + 3] - centres[a] > centres[axis + 3] - centres[axis]) {
                axis = a;
            }
        }
        const int32_t mid = begin + (end - begin) / 2;
        auto* order = tree_.order.data();
        const double* along = centres_ + axis;
        std::nth_element(order + begin, order + mid, order + end, [&](int32_t x, int32_t y) {
            const double cx = along[3 * static_cast<int64_t>(x)];
            const double cy = along[3 * static_cast<int64_t>(y)];
            return cx < cy || (cx == cy && x < y);
        });
        const int32_t second = index + 1 + nodeCount(mid - begin);
        slot.second = second;
        if (end - begin >= kParallelRange) {
            tbb::parallel_invoke([&] { build(begin, mid, index + 1); }, [&] { build(mid, end, second); });
        } else {
            build(begin, mid, index + 1);
            build(mid, end, second);
        }
    }

private:
    const double* boxes_;
    const double* centres_;
    PrimitiveTree& tree_;
};

}  // namespace

void buildPrimitiveTree(const double* boxes, int64_t primitives, PrimitiveTree& tree) {
    tree.nodes.clear();
    tree.order.clear();
    tree.orderedBoxes.clear();
    tree.loose.clear();
    tree.reach = 0;
    for (int64_t k = 0; k < primitives; ++k) {
        (finiteBox(boxes + 6 * k) ? tree.order : tree.loose).push_back(static_cast<int32_t>(k));
    }
    if (tree.order.empty()) {
        return;
    }
    const auto count = static_cast<int32_t>(tree.order.size());
    tree.nodes.resize(static_cast<size_t>(nodeCount(count)));
    TrackedVector<double> centres(static_cast<size_t>(3 * primitives));
    parallelForPages(primitives, [&](int64_t first, int64_t last) {
        for (int64_t k = first; k < last; ++k) {
            for (int a = 0; a < 3; ++a) {
                centres[static_cast<size_t>(3 * k + a)] = 0.5 * (boxes[6 * k + a] + boxes[6 * k + a + 3]);
            }
        }
    });
    TreeBuilder(boxes, centres.data(), tree).build(0, count, 0);
    tree.orderedBoxes.resize(6 * tree.order.size());
    for (size_t i = 0; i < tree.order.size(); ++i) {
        const double* box = boxes + 6 * static_cast<int64_t>(tree.order[i]);
        std::copy(box, box + 6, tree.orderedBoxes.begin() + static_cast<std::ptrdiff_t>(6 * i));
    }
    for (const double c : tree.nodes.front().box) {
        tree.reach = std::max(tree.reach, std::fabs(c));
    }
}

}  // namespace zv::geo::fracture
