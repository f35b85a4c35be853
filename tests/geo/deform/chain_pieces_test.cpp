/*
 * Exercises the steps that split geometry into chain pieces and prepare them: extracting a
 * primitive group, turning pieces into a common frame, numbering classes, resolving group patterns
 * and naming rigid pieces. The steps share their results through attributes and groups on a
 * Detail, under names such as __class and __tmp_group, so a test builds polygons in the fixture's
 * Detail, runs a step and reads those names back. The geometry helper puts point p at x = p, which
 * lets expected coordinates identify points. The last test reruns five steps with a stop request
 * to check that they can be interrupted.
 */
#include "geo/deform/chain_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "core/type_info.h"
#include "geo/deform/chain_classes.h"
#include "geo/deform/chain_test_geometry.h"
#include "support/stop_requests.h"

namespace zv::geo::deform {
namespace {

// GoogleTest makes a new fixture for each test, so nothing left in d carries over to the next one.
// Loops inside a test do reuse d, which is why they rebuild the geometry per case.
class ChainPiecesTest : public testing::Test {
protected:
    // A missing attribute gives an empty vector, so comparing with {} checks absence. Values are
    // cut towards zero by the cast, and an owner other than Point is counted by primitives.
    std::vector<int32_t> ints(const char* name, AttributeOwner owner = AttributeOwner::Primitive) const {
        const Attribute* a = d.findAttribute(owner, name);
        std::vector<int32_t> out;
        for (int64_t e = 0; a && e < (owner == AttributeOwner::Point ? d.pointCount() : d.primitiveCount());
             ++e) {
            out.push_back(static_cast<int32_t>(a->getAsDouble(e, 0)));
        }
        return out;
    }

    // Reads primitive attributes as text; as in ints, a missing attribute gives an empty vector
    // instead of a failure here.
    std::vector<std::string> texts(const char* name) const {
        const Attribute* a = d.findAttribute(AttributeOwner::Primitive, name);
        std::vector<std::string> out;
        for (int64_t e = 0; a && e < d.primitiveCount(); ++e) {
            out.push_back(attributeValueText(strings, *a, e).c_str());
        }
        return out;
    }

    // Declared before d, which keeps its address: members are built in this order and destroyed in
    // reverse, so the table outlives the Detail.
    StringsTable strings;
    Detail d{&strings};
};

TEST_F(ChainPiecesTest, ExtractKeepsMembersWithTheirPointsAndLoosePoints) {
    chain_test::buildPolygons(d, 9, {{3, 4, 5}, {6, 7, 8}});
    ElementGroup* group = d.addGroup(AttributeOwner::Primitive, "__tmp_group", false, false);
    group->add(1);
    Detail out(&strings);
    extractPrimitiveGroup(out, d, *group);
    ASSERT_EQ(out.pointCount(), 6);
    ASSERT_EQ(out.primitiveCount(), 1);
    // Since x equals the source index, these are the surviving points: 0 to 2 belong to no
    // primitive and stay, 3 to 5 go with the unselected triangle, 6 to 8 come with the selected
    // one.
    const double xs[] = {0, 1, 2, 6, 7, 8};
    for (int64_t p = 0; p < 6; ++p) {
        EXPECT_EQ(out.P()->getAsDouble(p, 0), xs[p]) << p;
    }
    const PrimitiveInfo info = out.primitiveInfo(0);
    ASSERT_EQ(info.vertexCount, 3);
    for (int32_t v = 0; v < 3; ++v) {
        // Three loose points precede them in the output, so source points 6, 7 and 8 are
        // renumbered 3, 4 and 5 and the vertices must follow.
        EXPECT_EQ(out.vertexPoint.get(info.start + v, 0), 3 + v);
    }
}

TEST_F(ChainPiecesTest, WorkingAttributesAreFoundOrReplaced) {
    chain_test::buildPolygons(d, 2, {{0, 1}});
    // A float attribute under the working name has the wrong storage for an integer class, which
    // forces the replacement path.
    chain_test::setNumbers(d, AttributeOwner::Primitive, "__class", Storage::Float, {2.5});
    Attribute* cls = findOrCreateIntAttribute(d, AttributeOwner::Primitive, "__class");
    EXPECT_EQ(cls->storage, Storage::Int);
    // The replacement starts at zero; the old 2.5 is not carried over as 2.
    EXPECT_EQ(cls->getAsDouble(0, 0), 0);
    EXPECT_EQ(findOrCreateIntAttribute(d, AttributeOwner::Primitive, "__class"), cls);
    Attribute* up = findOrCreateFloatAttribute(d, AttributeOwner::Point, "up", 3, kTypeInfoVector);
    EXPECT_EQ(up->tupleSize, 3);
    EXPECT_EQ(findOrCreateFloatAttribute(d, AttributeOwner::Point, "up", 3, kTypeInfoVector), up);
    // Asking for four components does not match the three-wide attribute, so it is replaced. The
    // pointer up may be stale from here on and is not read again.
    EXPECT_EQ(findOrCreateFloatAttribute(d, AttributeOwner::Point, "up", 4, kTypeInfoNone)->tupleSize, 4);
}

TEST_F(ChainPiecesTest, AxisMenus) {
    // Values 0, 1 and 2 pick X, Y and Z, and 3 takes the custom vector normalised: (0, 3, 4) has
    // length 5 and gives (0, 0.6, 0.8). A zero custom vector stays zero and does not use the
    // fallback. Values outside the menu, here -1 and 7, use the fallback index. In the rows for 0
    // to 2 the fallback differs from the value, so taking it by mistake would show.
    const struct {
        int64_t value;
        math::Vec3<float> custom;
        int32_t fallback;
        math::Vec3<float> axis;
    } cases[] = {
        {0, {0, 0, 0}, 2, {1, 0, 0}},       {1, {0, 0, 0}, 2, {0, 1, 0}}, {2, {0, 0, 0}, 1, {0, 0, 1}},
        {3, {0, 3, 4}, 1, {0, 0.6f, 0.8f}}, {3, {0, 0, 0}, 1, {0, 0, 0}}, {-1, {0, 0, 0}, 1, {0, 1, 0}},
        {7, {0, 0, 0}, 2, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        const math::Vec3<float> axis = axisOfMenu(c.value, c.custom, c.fallback);
        EXPECT_FLOAT_EQ(axis.x, c.axis.x) << c.value;
        EXPECT_FLOAT_EQ(axis.y, c.axis.y) << c.value;
        EXPECT_FLOAT_EQ(axis.z, c.axis.z) << c.value;
    }
}

TEST_F(ChainPiecesTest, ForwardXTurnsOntoZWithItsNormals) {
    chain_test::buildPolygons(d, 3, {{0, 1, 2}});
    // Lifts point 2 off the X axis so that the last check can tell whether the up coordinate
    // survives the turn.
    d.P()->setFromDouble(2, 1, 1);
    Attribute* n = d.addAttribute(AttributeOwner::Point, "N", Storage::Float, 3, kTypeInfoNormal, nullptr);
    for (int64_t p = 0; p < 3; ++p) {
        n->setFromDouble(p, 0, 1);
    }
    applyPieceFrame(d, pieceFrame({1, 0, 0}, {0, 1, 0}), "*", true, false);
    // x 0..2 becomes z 0..2; the up axis stays.
    const double z[] = {0, 1, 2};
    for (int64_t p = 0; p < 3; ++p) {
        EXPECT_NEAR(d.P()->getAsDouble(p, 2), z[p], 1e-6) << p;
        EXPECT_NEAR(d.P()->getAsDouble(p, 0), 0, 1e-6) << p;
        EXPECT_NEAR(n->getAsDouble(p, 2), 1, 1e-6) << p;
        EXPECT_NEAR(n->getAsDouble(p, 0), 0, 1e-6) << p;
    }
    EXPECT_NEAR(d.P()->getAsDouble(2, 1), 1, 1e-6);
}

TEST_F(ChainPiecesTest, NormalsRecomputedOnRequest) {
    for (const bool recompute : {false, true}) {
        // Both passes start from fresh positions, because applyPieceFrame moves the points in
        // place.
        chain_test::buildPolygons(d, 3, {{0, 1, 2}});
        d.P()->setFromDouble(0, 0, 0);
        d.P()->setFromDouble(1, 0, 1);
        d.P()->setFromDouble(2, 0, 0);
        d.P()->setFromDouble(2, 1, 1);
        Attribute* n =
            d.addAttribute(AttributeOwner::Point, "N", Storage::Float, 3, kTypeInfoNormal, nullptr);
        for (int64_t p = 0; p < 3; ++p) {
            // The normals lie along the up axis, which the turn leaves alone. Without recomputing
            // they stay (0, 1, 0), although the triangle's plane has changed; with recomputing
            // they become perpendicular to the yz plane, along X.
            n->setFromDouble(p, 1, 1);
        }
        // The triangle turns from the xy plane into the yz plane.
        applyPieceFrame(d, pieceFrame({1, 0, 0}, {0, 1, 0}), "N", true, recompute);
        for (int64_t p = 0; p < 3; ++p) {
            // The absolute value accepts either direction along X, so the check does not depend on
            // the winding convention.
            EXPECT_NEAR(std::abs(n->getAsDouble(p, 0)), recompute ? 1 : 0, 1e-6) << recompute;
            EXPECT_NEAR(n->getAsDouble(p, 1), recompute ? 0 : 1, 1e-6) << recompute;
        }
    }
}

TEST_F(ChainPiecesTest, UpAlongForwardGivesTheIdentity) {
    // Parallel axes have a zero cross product and so define no side direction; the frame still has
    // to come out as three usable unit axes.
    const PieceFrame frame = pieceFrame({0, 0, 1}, {0, 0, 1});
    EXPECT_EQ(frame.side, (math::Vec3<float>{1, 0, 0}));
    EXPECT_EQ(frame.up, (math::Vec3<float>{0, 1, 0}));
    EXPECT_EQ(frame.forward, (math::Vec3<float>{0, 0, 1}));
}

TEST_F(ChainPiecesTest, PointsOutsideTheSelectionKeepTheirPlace) {
    chain_test::buildPolygons(d, 4, {{0, 1}, {2}});
    ElementGroup* group = d.addGroup(AttributeOwner::Primitive, "__tmp_group", false, false);
    // The frame call receives no group: the selection reaches it through __tmp_group on the
    // Detail. With primitive 0 selected, points 0 and 1 turn, while point 2 of the other primitive
    // and loose point 3 stay. Without that group, as in the tests above, the whole geometry turns.
    group->add(0);
    applyPieceFrame(d, pieceFrame({1, 0, 0}, {0, 1, 0}), "", true, false);
    EXPECT_NEAR(d.P()->getAsDouble(1, 2), 1, 1e-6);
    EXPECT_EQ(d.P()->getAsDouble(2, 0), 2);
    EXPECT_EQ(d.P()->getAsDouble(3, 0), 3);
}

TEST_F(ChainPiecesTest, ClassesByConnectivityWithLoosePoints) {
    chain_test::buildPolygons(d, 9, {{3, 4, 5}, {6, 7, 8}});
    classesByConnectivity(d);
    // Loose points 0, 1 and 2 use up classes 0, 1 and 2 first, so the two triangles get 3 and 4.
    EXPECT_EQ(ints("__class"), (std::vector<int32_t>{3, 4}));
    // No texts: the plan names these classes by their numbers.
    EXPECT_EQ(d.findAttribute(AttributeOwner::Primitive, "__class_raw"), nullptr);
}

TEST_F(ChainPiecesTest, ClassesByPrimitiveAttribute) {
    // Classes are ranks of the distinct values. Floats are cut to integers first: 2.7 and 2.2 both
    // become 2, -0.5 becomes 0, and the order is numeric, so 10 ranks after 2. Strings rank by
    // text: a, ab, b. A null attribute puts the primitives in class 0 with the text "0" and leaves
    // the map empty.
    const struct {
        const char* what;
        bool strings;
        std::vector<double> numbers;
        std::vector<std::string> texts;
        std::vector<int32_t> classes;
        std::vector<std::string> raw;
        size_t mapSize;
    } cases[] = {
        {"floats", false, {2.7, -0.5, 2.2, 10}, {}, {1, 0, 1, 2}, {"2", "0", "2", "10"}, 3},
        {"strings", true, {}, {"b", "a", "b", "ab"}, {2, 0, 2, 1}, {"b", "a", "b", "ab"}, 3},
        {"missing", false, {}, {}, {0, 0, 0, 0}, {"0", "0", "0", "0"}, 0},
    };
    for (const auto& c : cases) {
        chain_test::buildPolygons(d, 4, {{0}, {1}, {2}, {3}});
        const Attribute* attribute = nullptr;
        if (c.strings) {
            chain_test::setTexts(d, AttributeOwner::Primitive, "cls", c.texts);
            attribute = d.findAttribute(AttributeOwner::Primitive, "cls");
        } else if (!c.numbers.empty()) {
            chain_test::setNumbers(d, AttributeOwner::Primitive, "cls", Storage::Float, c.numbers);
            attribute = d.findAttribute(AttributeOwner::Primitive, "cls");
        }
        ChainClassMap map;
        classesByAttribute(d, AttributeOwner::Primitive, attribute, map);
        EXPECT_EQ(ints("__class"), c.classes) << c.what;
        EXPECT_EQ(texts("__class_raw"), c.raw) << c.what;
        EXPECT_EQ(map.size(), c.mapSize) << c.what;
        // The cases reuse the name cls with different storage, so each one removes its own
        // attribute before the next.
        d.attributes(AttributeOwner::Primitive).remove("cls");
    }
}

TEST_F(ChainPiecesTest, ClassesByPointAttributeLeaveNoPrimitiveClass) {
    chain_test::buildPolygons(d, 3, {{0, 1, 2}});
    // A leftover primitive class of 5 must disappear, or later readers could find classes on both
    // owners.
    chain_test::setNumbers(d, AttributeOwner::Primitive, "__class", Storage::Int, {5});
    chain_test::setNumbers(d, AttributeOwner::Point, "cls", Storage::Int, {7, 3, 7});
    ChainClassMap map;
    classesByAttribute(d, AttributeOwner::Point, d.findAttribute(AttributeOwner::Point, "cls"), map);
    EXPECT_EQ(d.findAttribute(AttributeOwner::Primitive, "__class"), nullptr);
    // The distinct values 3 and 7 rank as 0 and 1, so 7, 3, 7 becomes 1, 0, 1; the map is keyed by
    // the value's text.
    EXPECT_EQ(ints("__class", AttributeOwner::Point), (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(map.at(TrackedString("7")), 1);
}

TEST_F(ChainPiecesTest, WorkingGroups) {
    using Members = std::vector<int64_t>;
    // Table 0 holds the point groups and table 2 the primitive groups. A missing group reads as an
    // empty list, the same as a group without members.
    const auto members = [&](AttributeOwner owner, const char* name) {
        const ElementGroup* g = d.groupTables[owner == AttributeOwner::Point ? 0 : 2].find(name);
        Members out;
        for (int64_t i = 0; g && i < (owner == AttributeOwner::Point ? d.pointCount() : d.primitiveCount());
             ++i) {
            if (g->contains(i)) {
                out.push_back(i);
            }
        }
        return out;
    };
    // Method 1 builds the fuse group from the start and end patterns and marks the end points with
    // 1 in the match attribute; a point in both, like 2 in the second case, gets 1. Method 0 uses
    // the fuse pattern, and method 2 keeps the group already there. An empty piece pattern selects
    // both primitives, and the rigid pattern "1" has no effect when rigidity is off.
    const struct {
        const char* what;
        int32_t fuseMethod;
        bool rigidity;
        ChainGroupPatterns patterns;
        Members rigid;
        Members pieces;
        Members fuse;
        std::vector<int32_t> match;
    } cases[] = {
        {"start and end groups", 1, false, {"", "", "", "", "0", "3"}, {}, {0, 1}, {0, 3}, {0, 0, 0, 1}},
        {"start and end groups replace an existing fuse group",
         1,
         false,
         {"", "1", "", "", "2", "2"},
         {},
         {1},
         {2},
         {0, 0, 1, 0}},
        {"fuse group replaces an existing one",
         0,
         true,
         {"1", "", "", "1 3", "", ""},
         {1},
         {0, 1},
         {1, 3},
         {}},
        {"rigid primitives only with rigidity", 2, false, {"1", "0", "", "", "", ""}, {}, {0}, {0, 2}, {}},
    };
    for (const auto& c : cases) {
        chain_test::buildPolygons(d, 4, {{0, 1}, {2, 3}});
        // Points 0 and 2 are put in beforehand so that the result shows whether the group was
        // replaced or kept.
        ElementGroup* old = d.addGroup(AttributeOwner::Point, "__fuse_group", false, false);
        old->add(0);
        old->add(2);
        TrackedString error;
        ASSERT_TRUE(addWorkingGroups(d, c.patterns, c.fuseMethod, c.rigidity, nullptr, error))
            << c.what << error;
        EXPECT_EQ(members(AttributeOwner::Primitive, "__rigid_group"), c.rigid) << c.what;
        EXPECT_EQ(members(AttributeOwner::Primitive, "__tmp_group"), c.pieces) << c.what;
        EXPECT_EQ(members(AttributeOwner::Primitive, "__bounds_group"), (Members{0, 1})) << c.what;
        EXPECT_EQ(members(AttributeOwner::Point, "__fuse_group"), c.fuse) << c.what;
        EXPECT_EQ(ints("__fuse_match_attrib", AttributeOwner::Point), c.match) << c.what;
        d.groupTables[0].remove("__fuse_group");
    }
}

TEST_F(ChainPiecesTest, RejectedPatternGivesTheParserText) {
    chain_test::buildPolygons(d, 2, {{0, 1}});
    ChainGroupPatterns patterns;
    // One unsupported pattern is enough to fail the call; the other patterns keep their defaults.
    patterns.bounds = "@x";
    TrackedString error;
    EXPECT_FALSE(addWorkingGroups(d, patterns, 2, false, nullptr, error));
    EXPECT_EQ(error, "Unsupported group pattern: @x");
}

TEST_F(ChainPiecesTest, RigidPieceNamesFromPointsElseFromPrimitives) {
    chain_test::buildPolygons(d, 4, {{0, 1, 2}, {1, 2, 3}});
    // With no name attribute on either owner, the pieces fall back to the text "0" on primitives.
    EXPECT_EQ(writeRigidPieceNames(d, "name"), AttributeOwner::Primitive);
    EXPECT_EQ(texts("__rigid_piece"), (std::vector<std::string>{"0", "0"}));

    chain_test::setTexts(d, AttributeOwner::Primitive, "name", {"left", "right"});
    // A numeric __rigid_piece left from before must be replaced by a string attribute, not written
    // into.
    chain_test::setNumbers(d, AttributeOwner::Primitive, "__rigid_piece", Storage::Float, {1, 2});
    EXPECT_EQ(writeRigidPieceNames(d, "name"), AttributeOwner::Primitive);
    EXPECT_EQ(d.findAttribute(AttributeOwner::Primitive, "__rigid_piece")->storage, Storage::String);
    EXPECT_EQ(texts("__rigid_piece"), (std::vector<std::string>{"left", "right"}));

    // Both owners now carry a name. The point one wins, and its integers are stored as text, so 9
    // reads back as "9".
    chain_test::setNumbers(d, AttributeOwner::Point, "name", Storage::Int, {7, 7, 8, 9});
    EXPECT_EQ(writeRigidPieceNames(d, "name"), AttributeOwner::Point);
    const Attribute* points = d.findAttribute(AttributeOwner::Point, "__rigid_piece");
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->storage, Storage::String);
    EXPECT_EQ(attributeValueText(strings, *points, 3), "9");
}

// Every step of the pieces looks at the stop along its loops: on 20,000
// triangles a stop asked from the first look, or from the second, ends it.
TEST_F(ChainPiecesTest, LongLoopsLookAtTheStop) {
    constexpr int64_t kTriangles = 20000;
    std::vector<std::vector<int64_t>> triangles;
    for (int64_t t = 0; t < kTriangles; ++t) {
        // Triangles share no points, giving 20,000 separate pieces on 60,000 points and a long
        // loop for connectivity too.
        triangles.push_back({3 * t, 3 * t + 1, 3 * t + 2});
    }
    using Step = std::function<void(const CookStop&)>;
    ChainClassMap map;
    const struct {
        const char* what;
        Step step;
    } steps[] = {
        {"extraction",
         [&](const CookStop& stop) {
             Detail out{&strings};
             // A free-standing group with its whole bit range set, so the extraction has to copy
             // the full geometry.
             ElementGroup all(&strings, "", AttributeOwner::Primitive, kTriangles, false, false);
             all.bits.setRange(0, kTriangles, true);
             extractPrimitiveGroup(out, d, all, stop);
         }},
        {"frame",
         [&](const CookStop& stop) {
             applyPieceFrame(d, pieceFrame({1, 0, 0}, {0, 1, 0}), "", true, false, stop);
         }},
        {"rigid names",
         [&](const CookStop& stop) {
             writeRigidPieceNames(d, "name", stop);
         }},
        {"classes by connectivity",
         [&](const CookStop& stop) {
             classesByConnectivity(d, stop);
         }},
        {"classes by attribute",
         [&](const CookStop& stop) {
             // The attribute is looked up inside the step because the geometry is rebuilt before
             // each run; a pointer taken earlier could be stale.
             classesByAttribute(d, AttributeOwner::Primitive,
                                d.findAttribute(AttributeOwner::Primitive, "id"), map, stop);
         }},
    };
    for (const auto& s : steps) {
        for (const int64_t polls : {0, 1}) {
            // An interrupted step may leave d half changed, and the frame step moves points, so
            // each run starts from rebuilt geometry.
            chain_test::buildPolygons(d, 3 * kTriangles, triangles);
            chain_test::setNumbers(d, AttributeOwner::Primitive, "id", Storage::Int,
                                   std::vector<double>(kTriangles, 3));
            const zv::test::StopAfterPolls asked(polls);
            EXPECT_TRUE(zv::test::stopsInterrupted([&] { s.step(asked.stop()); })) << s.what << " " << polls;
        }
        chain_test::buildPolygons(d, 3 * kTriangles, triangles);
        chain_test::setNumbers(d, AttributeOwner::Primitive, "id", Storage::Int,
                               std::vector<double>(kTriangles, 3));
        // The same step with a default stop has to finish; this shows that the interruptions above
        // came from the request.
        EXPECT_FALSE(zv::test::stopsInterrupted([&] { s.step(CookStop()); })) << s.what;
    }
}

}  // namespace
}  // namespace zv::geo::deform
