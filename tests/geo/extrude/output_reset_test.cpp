/*
 * Checks that retireStaleOutputData takes out of the output's live lists what the source has no
 * match for, where a match needs the same owner as well as the same name. Source and output share
 * one string table, and names() reads attribute and group names back through it. The function runs
 * once, after both details are filled, and the live and retired lists are then compared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/extrude/output_reset.h"

namespace zv::geo::extrude {
namespace {

std::vector<std::string> names(const StringsTable& strings, const auto& list) {
    std::vector<std::string> out;
    for (const auto& item : list) {
        std::string name;
        strings.get(item->nameId, name);
        out.push_back(name);
    }
    return out;
}

TEST(ExtrudeOutputReset, RetiresWhatTheSourceLacks) {
    StringsTable strings;
    Detail source(&strings);
    Detail output(&strings);
    // The source has no P, yet the output's P is expected to stay live below.
    source.attributes(AttributeOwner::Point).remove("P");
    for (const char* name : {"A", "C"}) {
        source.addAttribute(AttributeOwner::Point, name, Storage::Float, 1, 0, nullptr);
    }
    source.addAttribute(AttributeOwner::Point, "uv", Storage::Float, 3, 0, nullptr);
    source.addAttribute(AttributeOwner::Vertex, "uv2", Storage::Float, 3, 0, nullptr);
    source.addGroup(AttributeOwner::Primitive, "top", false, false);
    source.addGroup(AttributeOwner::Point, "kept", false, false);
    source.edgeGroups.create("seam", false);
    for (const char* name : {"A", "B", "C"}) {
        output.addAttribute(AttributeOwner::Point, name, Storage::Float, 1, 0, nullptr);
    }
    // The source has a "uv" too, but on points, so this vertex one must be retired.
    output.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 3, 0, nullptr);
    output.addAttribute(AttributeOwner::Vertex, "uv2", Storage::Float, 3, 0, nullptr);
    output.addGroup(AttributeOwner::Point, "top", false, false);
    output.addGroup(AttributeOwner::Point, "kept", false, false);
    output.edgeGroups.create("seam", false);

    retireStaleOutputData(output, source);
    const AttributeSet& points = output.attributes(AttributeOwner::Point);
    EXPECT_EQ(names(strings, points.live), (std::vector<std::string>{"P", "A", "C"}));
    EXPECT_EQ(names(strings, points.retired).back(), "B");
    EXPECT_EQ(names(strings, output.attributes(AttributeOwner::Vertex).live),
              (std::vector<std::string>{"uv2"}));
    EXPECT_EQ(names(strings, output.groupTables[0].live), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(names(strings, output.groupTables[0].retired), (std::vector<std::string>{"top"}));
    // Edge groups are retired even when the source has one of the same name, as "seam" shows.
    EXPECT_TRUE(output.edgeGroups.live.empty());
    EXPECT_EQ(output.edgeGroups.retired.size(), 1u);
}

}  // namespace
}  // namespace zv::geo::extrude
