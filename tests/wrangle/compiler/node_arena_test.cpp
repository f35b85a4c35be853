/*
 * Fills arenas of several sizes with nodes that own heap memory and point to one another, then
 * checks values, texts and links through the raw pointers that make() returned. The arena owns the
 * nodes, so those pointers are used only while it lives.
 */
#include "wrangle/compiler/node_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory_tracker.h"

namespace zv::wrangle {
namespace {

struct Node {
    int64_t value = 0;
    TrackedString text;
    TrackedVector<Node*> links;
};

// Nodes made earlier stay where they were, with their contents, while
// later blocks are added; every node starts value-initialised.
TEST(WrangleNodeArena, NodesKeepTheirPlaceAcrossBlocks) {
    for (const int count : {1, 32, 33, 5000, 20000}) {
        SCOPED_TRACE(count);
        NodeArena<Node> arena;
        std::vector<Node*> made;
        for (int i = 0; i < count; ++i) {
            Node* node = arena.make();
            EXPECT_EQ(node->value, 0);
            EXPECT_TRUE(node->text.empty());
            EXPECT_TRUE(node->links.empty());
            node->value = i;
            // Long enough to need an allocation of its own, so a node moved or overwritten
            // bytewise would be likely to show.
            node->text = TrackedString("node " + std::to_string(i) + " with a text past the short buffer");
            if (!made.empty()) {
                node->links.push_back(made.back());
            }
            made.push_back(node);
        }
        // Checks wait until all nodes exist, so that later growth has had its chance to disturb
        // earlier ones.
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(made[i]->value, i);
            ASSERT_EQ(std::string_view(made[i]->text),
                      "node " + std::to_string(i) + " with a text past the short buffer");
            ASSERT_EQ(made[i]->links.empty() ? nullptr : made[i]->links.front(),
                      i > 0 ? made[i - 1] : nullptr);
        }
    }
}

}  // namespace
}  // namespace zv::wrangle
