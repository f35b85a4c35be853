/*
 * Checks which attributes smoothTargets picks from a small Detail and in what order, by flattening
 * each returned list into owner-prefixed names that compare as plain strings.
 */
#include "geo/smooth/smooth.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/strings_table.h"

namespace zv::geo::smooth {
namespace {

std::vector<std::string> names(const TrackedVector<Target>& targets) {
    std::vector<std::string> out;
    for (const Target& t : targets) {
        out.push_back((t.owner == AttributeOwner::Vertex ? "v:" : "p:") + std::string(t.name.c_str()));
    }
    return out;
}

TEST(SmoothTargets, VertexAttributesFirstAndPositionsLast) {
    StringsTable strings;
    Detail d(&strings);
    d.setPointCount(3);
    d.setVertexAndPrimitiveCounts(3, 1);
    d.addAttribute(AttributeOwner::Point, "heat", Storage::Double, 1, 0, nullptr);
    d.addAttribute(AttributeOwner::Point, "id", Storage::Int, 1, 0, nullptr);
    d.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 3, 0, nullptr);
    EXPECT_EQ(names(smoothTargets(d, "", true)), (std::vector<std::string>{"v:uv", "p:heat", "p:P"}));
    // The pattern names P first, yet P is expected last: the order comes from smoothTargets, not
    // from the pattern.
    EXPECT_EQ(names(smoothTargets(d, "P heat", false)), (std::vector<std::string>{"p:heat", "p:P"}));
    EXPECT_EQ(names(smoothTargets(d, " ^uv", false)), (std::vector<std::string>{"p:heat", "p:P"}));
    // Naming the Int attribute outright still selects nothing, just as `id` is missing from the
    // lists above.
    EXPECT_TRUE(smoothTargets(d, "id", false).empty());
}

}  // namespace
}  // namespace zv::geo::smooth
