/*
 * Checks the log in which the wrangle runtime records geometry edits instead of changing geometry
 * during a run. Calls append additions, removals and writes to the executor's edits, while names,
 * numeric words and strings sit in side tables that the entries refer to by index or offset. New
 * elements get predicted numbers: the context's base count plus what the same lane has already
 * added. The log and its counts carry over from run to run until cleared, which several tests use
 * to look at repeated calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "wrangle/base_context.h"
#include "wrangle/runtime/rt_geo_edits.h"
#include "wrangle/runtime/runtime.h"
#include "wrangle/runtime_rig.h"

namespace zv::wrangle {
namespace {

using testing::BaseContext;
using testing::kFloatT;
using testing::kIntT;
using testing::kStringT;
using testing::kVecT;
using testing::Operand;
using testing::ProgramBuilder;
using testing::RuntimeRig;
using O = Operand;

constexpr Type kIntArrayT = kIntT | kArrayFlag;

// Numeric values are logged as raw register words, so a float has to be read back from its bits.
float wordFloat(uint32_t w) {
    return std::bit_cast<float>(w);
}

// Runs the rig's one call again over n lanes.
void callAgain(RuntimeRig& rig, int lanes) {
    // Registers and the edit log survive between runs, so this continues the earlier log instead
    // of starting a new one.
    rig.ex().run(lanes);
}

TEST(RuntimeGeoEdits, FirstAttributeAdditionOfALogWins) {
    RuntimeRig rig(rt::geoAddAttrib, 0, {O::result(kIntT), O::i(0), O::s("w"), O::f(1.0f)});
    rig.run();
    // The second call offers 2.0 as the default for the same name, and the log must still hold the
    // 1.0 of the first.
    rig.ex().reg(rig.reg(3))[0] = std::bit_cast<uint32_t>(2.0f);
    // Cleared so that the 1 checked below must come from the second call, which reports success
    // although it adds no entry.
    rig.ex().reg(rig.reg(0))[0] = 0;
    callAgain(rig, 1);
    const GeoEdits& edits = rig.ex().edits;
    ASSERT_EQ(edits.attribAdds.size(), 1u);
    EXPECT_EQ(rig.word(0), 1u);
    EXPECT_EQ(edits.attribAdds[0].owner, 0);
    EXPECT_EQ(edits.attribAdds[0].type, kFloatT);
    EXPECT_EQ(edits.names[edits.attribAdds[0].nameIndex], "w");
    EXPECT_EQ(wordFloat(edits.values[edits.attribAdds[0].valueOffset]), 1.0f);
}

TEST(RuntimeGeoEdits, AttributeClassesBecomeOwners) {
    const struct {
        int32_t cls;
        uint8_t owner;
    } cases[] = {{0, 0}, {1, 2}, {2, 1}, {3, 3}};
    for (const auto& c : cases) {
        RuntimeRig rig(rt::geoAddAttrib, c.cls, {O::result(kIntT), O::i(0), O::s("name"), O::s("text")});
        rig.run();
        const GeoEdits& edits = rig.ex().edits;
        ASSERT_EQ(edits.attribAdds.size(), 1u) << c.cls;
        EXPECT_EQ(edits.attribAdds[0].owner, c.owner) << c.cls;
        EXPECT_TRUE(edits.values.empty());
        // For a string attribute valueOffset indexes stringValues, and for a numeric one it
        // indexes values. A reader must look at the type first.
        EXPECT_EQ(edits.stringValues.at(edits.attribAdds[0].valueOffset), "text");
    }
}

TEST(RuntimeGeoEdits, OtherGeometryHandlesRecordNothing) {
    struct Case {
        const char* what;
        RuntimeFn fn;
        std::vector<Operand> operands;
        int32_t expected;  // result of lane 0
    };
    // Only handle 0 can be edited. With another handle the adding calls return -1 and a removal 0,
    // while addattrib still returns 1.
    const Case cases[] = {
        {"addattrib", rt::geoAddAttrib, {O::result(kIntT), O::i(1), O::s("a"), O::f(1)}, 1},
        {"addpoint", rt::geoAddPoint, {O::result(kIntT), O::i(1), O::i(0)}, -1},
        {"addprim", rt::geoAddPrim, {O::result(kIntT), O::i(2), O::s("poly"), O::i(0)}, -1},
        {"addvertex", rt::geoAddVertex, {O::result(kIntT), O::i(1), O::i(0), O::i(0)}, -1},
        {"removepoint", rt::geoRemove, {O::result(kIntT), O::i(-1), O::i(0), O::i(1)}, 0},
    };
    for (const Case& c : cases) {
        RuntimeRig rig(c.fn, 0, c.operands);
        // A value that no case expects, so an unwritten result is noticed.
        rig.ex().reg(rig.reg(0))[0] = 77;
        rig.run();
        const GeoEdits& e = rig.ex().edits;
        EXPECT_EQ(static_cast<int32_t>(rig.word(0)), c.expected) << c.what;
        // The names table must be empty too: the handle has to be checked before the name is
        // stored.
        EXPECT_TRUE(e.attribAdds.empty() && e.pointAdds.empty() && e.primAdds.empty() &&
                    e.vertexAdds.empty() && e.removals.empty() && e.names.empty())
            << c.what;
    }
    // Setting an attribute has no result operand, so it does not fit the table. Its operands are
    // handle, name, element, vertex, value and mode.
    RuntimeRig set(rt::geoSetAttrib, 0, {O::i(3), O::s("a"), O::i(0), O::i(-1), O::f(1), O::none()});
    set.run();
    EXPECT_TRUE(set.ex().edits.writes.empty());
}

TEST(RuntimeGeoEdits, AddedPointsCountPerLaneFromTheContextBase) {
    // The base counts for points, primitives and vertices, in that order.
    BaseContext host(100, 20, 300);
    RuntimeRig rig(rt::geoAddPoint, 0, {O::result(kIntT), O::i(0), O::v(kVecT, {1, 2, 3})}, &host);
    rig.run(2);
    // Both lanes get 100 because a lane counts its own additions and does not see those of its
    // neighbours. The numbers are therefore unique only within a lane.
    EXPECT_EQ(rig.word(0, 0), 100u);
    EXPECT_EQ(rig.word(0, 1), 100u);
    callAgain(rig, 1);
    callAgain(rig, 1);
    // Lane 0 has added three points by now, giving 100, 101 and 102.
    EXPECT_EQ(rig.word(0, 0), 102u);
    const GeoEdits& edits = rig.ex().edits;
    EXPECT_EQ(edits.added(0, 0), 3);
    EXPECT_EQ(edits.added(0, 1), 1);
    ASSERT_EQ(edits.pointAdds.size(), 4u);
    // Entries of one call follow lane order, so the second entry belongs to lane 1.
    EXPECT_EQ(edits.pointAdds[1].lane, 1);
    EXPECT_EQ(edits.pointAdds[0].sourcePoint, -1);
    EXPECT_EQ(edits.pointAdds[0].position[2], 3.0f);

    // An int as the last operand names a point to copy, while a vector gives a position. The
    // unused half is recorded as source -1 or as a zero position.
    RuntimeRig copy(rt::geoAddPoint, 0, {O::result(kIntT), O::i(0), O::i(7)});
    copy.run();
    EXPECT_EQ(copy.word(0), 0u);  // no context: base 0
    ASSERT_EQ(copy.ex().edits.pointAdds.size(), 1u);
    EXPECT_EQ(copy.ex().edits.pointAdds[0].sourcePoint, 7);
    EXPECT_EQ(copy.ex().edits.pointAdds[0].position[0], 0.0f);
}

TEST(RuntimeGeoEdits, PrimitivePointsShiftLaterVertexNumbers) {
    BaseContext host(100, 20, 300);
    // r1 = addprim(r2, "poly", r4, r5); r6 = addvertex(r2, r1, r4)
    ProgramBuilder b(7);
    b.string("poly");
    b.constant(2, 0);
    b.constant(3, 0);
    b.constant(4, 4);
    // The trailing operands of addprim may mix single points and arrays; here point 4 is followed
    // by the four points of an array.
    b.call(rt::geoAddPrim, {1, 2, 3, 4, 5}, {kIntT, kIntT, kStringT, kIntT, kIntArrayT});
    b.call(rt::geoAddVertex, {6, 2, 1, 4}, {kIntT, kIntT, kIntT, kIntT});
    b.end();
    Executor ex(b.program(), &host);
    const int32_t handle = ex.newArray();
    for (const uint32_t p : {5u, 6u, 7u, 8u}) {
        ex.array(handle)->push_back(p);
    }
    // The handle is written to all lanes, though just lane 0 runs below.
    std::fill_n(ex.reg(5), Executor::kLanes, static_cast<uint32_t>(handle));
    ex.run(1);
    EXPECT_EQ(ex.reg(1)[0], 20u);
    // The primitive has already created vertices 300 to 304 for points 4 to 8, so the separate
    // vertex becomes 305. Counting addvertex calls alone would give 300.
    EXPECT_EQ(ex.reg(6)[0], 305u);
    ASSERT_EQ(ex.edits.primAdds.size(), 1u);
    EXPECT_EQ(ex.edits.primAdds[0].closed, 1);
    ASSERT_EQ(ex.edits.vertexAdds.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(ex.edits.vertexAdds[i].prim, 20);
        EXPECT_EQ(ex.edits.vertexAdds[i].point, i < 5 ? static_cast<int32_t>(4 + i) : 4);
    }
    EXPECT_EQ(ex.edits.added(1, 0), 1);
    // added() is indexed by class, 1 for primitives and 2 for vertices, unlike the owner numbers
    // in the log entries.
    EXPECT_EQ(ex.edits.added(2, 0), 6);
}

TEST(RuntimeGeoEdits, PrimitiveTypesOtherThanPolyAndPolylineRecordNothing) {
    const struct {
        const char* type;
        int32_t result;
        int closed;  // -1: nothing recorded
    } cases[] = {{"poly", 0, 1}, {"polyline", 0, 0}, {"polygon", -1, -1}, {"Poly", -1, -1}, {"", -1, -1}};
    for (const auto& c : cases) {
        RuntimeRig rig(rt::geoAddPrim, 0, {O::result(kIntT), O::i(0), O::s(c.type), O::i(1), O::i(2)});
        rig.run();
        const GeoEdits& e = rig.ex().edits;
        EXPECT_EQ(static_cast<int32_t>(rig.word(0)), c.result) << c.type;
        if (c.closed < 0) {
            EXPECT_TRUE(e.primAdds.empty() && e.vertexAdds.empty()) << c.type;
        } else {
            ASSERT_EQ(e.primAdds.size(), 1u) << c.type;
            EXPECT_EQ(e.primAdds[0].closed, c.closed) << c.type;
            EXPECT_EQ(e.vertexAdds.size(), 2u) << c.type;
        }
    }
}

TEST(RuntimeGeoEdits, WritesKeepTheirValueWordsOrString) {
    RuntimeRig vec(rt::geoSetAttrib, 0,
                   {O::i(0), O::s("Cd"), O::i(4), O::i(-1), O::v(kVecT, {0.5f, 1, 2}), O::s("max")});
    vec.run();
    const GeoEdits& v = vec.ex().edits;
    ASSERT_EQ(v.writes.size(), 1u);
    const GeoEdits::Write& w = v.writes[0];
    EXPECT_EQ(w.baseType, 4);
    EXPECT_EQ(w.isGroup, 0);
    EXPECT_EQ(w.element, 4);
    EXPECT_EQ(w.vertex, -1);
    EXPECT_EQ(w.mode, static_cast<uint8_t>(GeoEdits::Mode::Max));
    ASSERT_EQ(v.values.size(), 3u);
    // A vector takes three consecutive words, so its last component is two words after the offset.
    EXPECT_EQ(wordFloat(v.values[w.valueOffset + 2]), 2.0f);
    EXPECT_TRUE(v.stringValues.empty());

    RuntimeRig str(rt::geoSetAttrib, 2, {O::i(0), O::s("name"), O::i(1), O::i(2), O::s("abc"), O::none()});
    str.run();
    const GeoEdits& s = str.ex().edits;
    ASSERT_EQ(s.writes.size(), 1u);
    EXPECT_EQ(s.writes[0].owner, 1);
    EXPECT_EQ(s.writes[0].baseType, 9);
    EXPECT_EQ(s.writes[0].vertex, 2);
    // A mode operand that is absent means a plain set.
    EXPECT_EQ(s.writes[0].mode, static_cast<uint8_t>(GeoEdits::Mode::Set));
    EXPECT_TRUE(s.values.empty());
    EXPECT_EQ(s.stringValues.at(s.writes[0].valueOffset), "abc");

    // A group write goes into the same list as attribute writes, marked by isGroup, and its value
    // is stored as an int word.
    RuntimeRig group(rt::geoSetGroup, 1, {O::i(0), O::s("g"), O::i(3), O::i(-1), O::i(1), O::s("toggle")});
    group.run(2);
    const GeoEdits& g = group.ex().edits;
    ASSERT_EQ(g.writes.size(), 2u);
    EXPECT_EQ(g.writes[1].lane, 1);
    EXPECT_EQ(g.writes[1].owner, 2);
    EXPECT_EQ(g.writes[1].isGroup, 1);
    EXPECT_EQ(g.writes[1].baseType, 1);
    EXPECT_EQ(g.writes[1].mode, static_cast<uint8_t>(GeoEdits::Mode::Toggle));
    // The two lanes share one stored name but keep a value word each.
    EXPECT_EQ(g.names.size(), 1u);
    EXPECT_EQ(g.values.size(), 2u);
}

TEST(RuntimeGeoEdits, WriteModesAreExactWords) {
    using Mode = GeoEdits::Mode;
    const struct {
        const char* text;
        Mode mode;
    } cases[] = {{"add", Mode::Add},       {"min", Mode::Min},           {"max", Mode::Max},
                 {"mult", Mode::Multiply}, {"multiply", Mode::Multiply}, {"toggle", Mode::Toggle},
                 {"append", Mode::Append}, {"set", Mode::Set},           {"", Mode::Set},
                 {"Add", Mode::Set},       {"adds", Mode::Set}};
    // "mult" and "multiply" are the same mode. Text that matches no mode falls back to Set without
    // an error, including the empty string, "Add" with a capital and the longer "adds".
    for (const auto& c : cases) {
        EXPECT_EQ(rt::parseWriteMode(c.text), c.mode) << c.text;
    }
}

TEST(RuntimeGeoEdits, RemovalsRecordTheirConnectedFlag) {
    const struct {
        int32_t cls;
        Operand flag;
        uint8_t owner;
        uint8_t withConnected;
    } cases[] = {{0, O::i(1), 0, 1}, {0, O::i(0), 0, 0}, {1, O::i(5), 2, 1}, {1, O::i(0), 2, 0}};
    for (const auto& c : cases) {
        RuntimeRig rig(rt::geoRemove, c.cls, {O::result(kIntT), O::i(0), O::i(9), c.flag});
        rig.run();
        const GeoEdits& e = rig.ex().edits;
        EXPECT_EQ(rig.word(0), 1u);
        ASSERT_EQ(e.removals.size(), 1u);
        EXPECT_EQ(e.removals[0].owner, c.owner);
        EXPECT_EQ(e.removals[0].withConnected, c.withConnected);
        EXPECT_EQ(e.removals[0].element, 9);
    }
}

TEST(RuntimeGeoEdits, InactiveLanesRecordNothingAndKeepTheirResult) {
    RuntimeRig rig(rt::geoAddPoint, 0, {O::result(kIntT), O::i(0), O::i(3)});
    Executor& ex = rig.ex();
    // This run makes lanes 0 to 2 active. Its edits are then cleared, which also resets the counts
    // per lane.
    rig.run(3);
    ex.edits.clear();
    ex.reg(rig.reg(0))[1] = 55;
    // Register 0 holds the lane mask, and a zero switches lane 1 off.
    ex.reg(0)[1] = 0;
    // The function is called directly so that the mask set above stays in force, as it would
    // inside a branch that one lane does not take.
    rt::geoAddPoint(ex, ex.program->calls[0]);
    EXPECT_EQ(ex.reg(rig.reg(0))[1], 55u);
    ASSERT_EQ(ex.edits.pointAdds.size(), 2u);
    EXPECT_EQ(ex.edits.pointAdds[0].lane, 0);
    EXPECT_EQ(ex.edits.pointAdds[1].lane, 2);
    EXPECT_EQ(ex.edits.added(0, 1), 0);
}

TEST(RuntimeGeoEdits, EndlessAdditionsStopAtTheMemoryBudget) {
    ProgramBuilder b(3);
    // Handle and source point share register 2, which stays 0, so the loop keeps recording valid
    // additions.
    b.call(rt::geoAddPoint, {1, 2, 2}, {kIntT, kIntT, kIntT});
    b.jump(0);
    // 65536 bytes let the loop reach its limit quickly. The budget is declared before the executor
    // because the executor uses it through a pointer.
    MemoryBudget budget(1 << 16);
    Executor ex(b.program(), nullptr, &budget);
    try {
        ex.run(64);
        FAIL() << "the run did not stop";
    } catch (const CookError& e) {
        // The text names 2048 MB even with the small budget of this test, so the size is not taken
        // from the budget object.
        EXPECT_STREQ(e.message,
                     "Wrangle program stopped: it needs more than 2048 MB for strings, arrays and edits");
    }
    // The log must be charged before it grows; charging afterwards would let it end up larger than
    // the budget.
    EXPECT_LE(ex.edits.pointAdds.size() * sizeof(GeoEdits::PointAdd), size_t{1} << 16);
}

}  // namespace
}  // namespace zv::wrangle
