// Every output bit of Add, pinned by digest: points with and without
// weights, polygons by pattern and by each group mode, kept points and
// removed unused ones, over a small input and one past a stretch of points.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/detail.h"
#include "core/strings_table.h"
#include "sops/generators/add.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv::add_digest {
namespace {

using sop_test::applyWrites;
using sop_test::cookFailure;
using sop_test::geometryDigest;
using sop_test::hexDigest;
using sop_test::ParmWrite;
using sop_test::setPolylines;
using sop_test::SourceSop;

using geo::AttributeOwner;
using Writes = std::vector<ParmWrite>;

// One cook of Add: the instance counts are set first, then the writes are applied, and the output
// must hash to digest.
struct AddCase {
    const char* label;
    // Instances of the "points" and "prims" lists.
    int32_t points;
    int32_t prims;
    Writes writes;
    uint64_t digest;
};

// Cooks each case on a new Add fed by a source that build fills.
void expectAddDigests(const std::vector<AddCase>& cases, void (*build)(geo::Detail&)) {
    for (const AddCase& c : cases) {
        // A failure inside the loop is reported with the case's label; the line number alone would
        // be the same for each case.
        SCOPED_TRACE(c.label);
        StringsTable strings;
        SourceSop source{&strings};
        build(*source.output());
        Add node{1, TrackedString("add1"), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        params::ParmsList& list = node.parms();
        // Instance counts come before the writes, because parameters such as "pt0" or "prim0"
        // belong to instances. The count is read again on each pass, so the loop stays within
        // bounds if adding instances changes the list.
        for (int32_t i = 0; i < list.count(); ++i) {
            const std::string name(list.parmAt(i)->name.c_str());
            if (name == "points") {
                ASSERT_TRUE(list.setInstanceCount(i, c.points));
            } else if (name == "prims") {
                ASSERT_TRUE(list.setInstanceCount(i, c.prims));
            }
        }
        // A failed ASSERT returns from this function, so a write that does not apply also skips
        // the remaining cases of the table.
        ASSERT_TRUE(applyWrites(node, c.writes));
        // This call is what cooks the node, so it has to come before the output is read for the
        // digest.
        ASSERT_EQ(cookFailure(node), "no failure");
        EXPECT_EQ(hexDigest(geometryDigest(*node.outputGeo(0))), hexDigest(c.digest));
    }
}

// A 6 x 5 lattice of points, one quadrilateral over the first corner, the
// point groups "low" (ordered) and "high", an integer "class" and a string
// "name" per point.
void lattice(geo::Detail& d) {
    // Point j * 6 + i sits at column i and row j. The z term 0.1 * i * j bends the lattice out of
    // a plane.
    std::vector<std::array<double, 3>> points;
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 6; ++i) {
            points.push_back({double(i), double(j), 0.1 * i * j});
        }
    }
    // Point 7 is one column right of and one row above point 0, so 0, 1, 7, 6 walks around the
    // first cell.
    setPolylines(d, points, {{0, 1, 7, 6}}, true);
    geo::ElementGroup* low = d.addGroup(AttributeOwner::Point, "low", true, false);
    geo::ElementGroup* high = d.addGroup(AttributeOwner::Point, "high", false, false);
    geo::Attribute* type = d.addAttribute(AttributeOwner::Point, "class", geo::Storage::Int, 1, 0, nullptr);
    geo::Attribute* name =
        d.attributes(AttributeOwner::Point).create("name", geo::Storage::String, 1, 0, nullptr);
    auto& ids = std::get<geo::PageAttribute<int>>(name->values);
    // The strings are added in an order that is not alphabetical, so grouping by text differs from
    // grouping by order of adding.
    const int32_t names[3] = {name->addString("fir"), name->addString("ash"), name->addString("elm")};
    // Runs downwards so that the ordered group "low" records its points as 25, 24, 19, 18 and so
    // on to 0, an order that differs from the point order.
    for (int64_t p = 29; p >= 0; --p) {
        if (p % 6 < 2) {
            low->add(p);
        }
        if (p >= 20) {
            high->add(p);
        }
        // Walking up the points, "class" repeats 0, 3, 2, 1 and "name" repeats fir, elm, ash, so
        // the members of each value are scattered over the lattice.
        type->setFromDouble(p, 0, static_cast<double>((p * 7) % 4));
        ids.set(p, 0, names[(p * 5) % 3]);
    }
}

// 40,000 points on a spiral without primitives.
void manyPoints(geo::Detail& d) {
    d.clear();
    d.setPointCount(40000);
    for (int64_t p = 0; p < 40000; ++p) {
        // Both angle and radius grow with the point number: the last point has a = 399.99 and lies
        // about 40 units from the axis. The digests of the large input depend on these formulas.
        const double a = 0.01 * static_cast<double>(p);
        d.P()->setFromDouble(p, 0, a * 0.1 * std::cos(a));
        d.P()->setFromDouble(p, 1, a * 0.1 * std::sin(a));
        d.P()->setFromDouble(p, 2, 0.001 * static_cast<double>(p % 97));
    }
}

// Switches Add to building polygons from a group. The mode goes to "add" and n to "inc"; the extra
// writes follow these four.
Writes byGroup(const char* group, int mode, int n = 2, Writes more = {}) {
    more.insert(
        more.begin(),
        {{"switcher1", 0, 1}, {"group", 0, 0, group}, {"add", 0, double(mode)}, {"inc", 0, double(n)}});
    return more;
}

// Rows with instances set "points" or "prims", and the others go through byGroup with modes 0 to
// 4. In "kept points and a pattern" the lattice ends at point 29, so the 30 in "30 0 5" names the
// point added in the same cook: points must be appended before patterns are resolved.
TEST(AddDigests, PointsAndPolygons) {
    expectAddDigests(
        {
            {"input alone", 0, 0, {}, 0xfc96243e96e797dc},
            {"points of weight one",
             2,
             0,
             {{"pt0", 0, 1}, {"pt0", 1, 2}, {"pt0", 2, 3}, {"pt1", 0, -1}, {"pt1", 2, 0.5}},
             0x4672af0c8ca54007},
            {"points with weights, one unused",
             3,
             0,
             {{"pt0", 0, 1}, {"weight0", 0, 0.5}, {"usept1", 0, 0}, {"pt2", 1, 4}, {"weight2", 0, 0.0001}},
             0xc0154da8d3c37b6d},
            {"kept points and a pattern",
             1,
             1,
             {{"keep", 0, 1}, {"pt0", 0, 9}, {"prim0", 0, 0, "30 0 5"}},
             0x6d1d9e9f0202516d},
            {"patterns",
             0,
             4,
             {{"prim0", 0, 0, "0 1 2 3"},
              {"closed0", 0, 1},
              {"prim1", 0, 0, "*"},
              {"prim2", 0, 0, "!0-9:2"},
              {"prim3", 0, 0, "20-5:4,3 7"},
              {"closed3", 0, 1}},
             0x7f136126cdd18024},
            {"a malformed pattern ends the list",
             0,
             3,
             {{"prim0", 0, 0, "2 4"}, {"prim1", 0, 0, "1 x-"}, {"prim2", 0, 0, "3 5"}},
             0xe1438c711348fd51},
            {"patterns, unused points removed",
             0,
             1,
             {{"remove", 0, 1}, {"prim0", 0, 0, "28 3 17 3"}},
             0x88e6706bbec84624},
            {"every point", 0, 0, byGroup("", 0), 0x60d0747f6ad4514a},
            {"an ordered group", 0, 0, byGroup("low", 0, 2, {{"closedall", 0, 1}}), 0x00e36a58d7fa63bf},
            {"groups of four", 0, 0, byGroup("high low", 1, 4), 0x1de844f3b0e491d6},
            {"every third skipped", 0, 0, byGroup("", 2, 3), 0xb4b92941d6a8f83e},
            {"each group separately", 0, 0, byGroup("*", 3), 0x0cb90b0521986e78},
            {"by an integer attribute", 0, 0, byGroup("", 4, 2, {{"attrname", 0, 0, "class"}}),
             0x09b6f22d09754ce6},
            {"by a string attribute", 0, 0, byGroup("high", 4, 2, {{"attrname", 0, 0, "name"}}),
             0xba56193eab34db05},
            {"by group, unused points removed", 0, 0, byGroup("high", 1, 3, {{"remove", 0, 1}}),
             0xc1a1f83ba07ac5c2},
        },
        lattice);
}

// The sizes do not divide evenly everywhere. Groups of seven give 5714 full polygons and a last
// one of two points, "!0-39999:3" leaves out 13,334 points and keeps 26,666, and skipping by five
// makes five polygons of 8000 points each.
TEST(AddDigests, PastAStretchOfPoints) {
    expectAddDigests(
        {
            {"every point twice",
             0,
             2,
             {{"prim0", 0, 0, "*"}, {"prim1", 0, 0, "* 5-0"}, {"closed1", 0, 1}},
             0xc2b8ea3ed9c0a02f},
            {"all but every third", 0, 1, {{"prim0", 0, 0, "!0-39999:3"}}, 0x2ceb05ca5982bd0a},
            {"a stepped range, unused points removed",
             0,
             1,
             {{"remove", 0, 1}, {"prim0", 0, 0, "39999-0:7,2"}},
             0xbe94ab50f18a3e79},
            {"groups of seven", 0, 0, byGroup("", 1, 7), 0xe6479819045bb27f},
            {"every fifth skipped", 0, 0, byGroup("", 2, 5), 0x5ab05cbdb57a0b4b},
        },
        manyPoints);
}

}  // namespace
}  // namespace zv::add_digest
