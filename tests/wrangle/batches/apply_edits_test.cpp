/*
 * Records geometry edits lane by lane, the way a batch would, hands the logs to applyBatchResults
 * and checks the geometry that comes out. The fixture's state is shared by the steps of a test:
 * the geometry is built first, begin() then takes its counts, and log() builds recorders from
 * those counts, so edits made to the geometry in between would shift the numbering. add() moves
 * finished logs into the buffers, where their position is the batch number, and apply() merges
 * them. The last test leaves the fixture aside and merges one large log repeatedly to see where a
 * stop request takes effect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/element_group.h"
#include "core/strings_table.h"
#include "support/stop_requests.h"
#include "wrangle/batches/apply_edits.h"
#include "wrangle/batches/apply_edits_support.h"

namespace zv::wrangle {
namespace {

using testing::kDetailOwner;
using testing::kPointOwner;
using testing::kPrimOwner;
using testing::kVertexOwner;
using testing::LogBuilder;
using Mode = GeoEdits::Mode;

// The warning tests count messages by this text, so it has to stay the same as the wording the
// node is given.
constexpr const char* kAddVertexWarning =
    "addvertex() to a primitive that was not created by this node is not supported";

// The string table is declared before the geometry because the geometry is built with its address.
// Members are destroyed in reverse order, so the table also outlives it.
class ApplyEdits : public ::testing::Test {
protected:
    StringsTable strings;
    geo::Detail out{&strings};
    testing::TestNode node;
    CookBuffers buffers;
    StartCounts start;

    // Call this after the geometry is complete and before the first log(): the counts decide which
    // numbers mean existing elements and which mean added ones.
    void begin() { start = testing::startOf(out); }
    LogBuilder log(int lanes = 1) { return LogBuilder(start, lanes); }
    // The order of these calls is the batch order that the merge follows. The log is taken out of
    // the builder, so a builder is added once.
    void add(LogBuilder& b) { buffers.batchResults.push_back(b.take()); }
    void apply() { applyBatchResults(node, buffers, out, start); }

    double pos(int64_t p, int c) const { return out.P()->getAsDouble(p, c); }
    // Meant for string attributes, whose ids sit in the first alternative of the values. An absent
    // attribute also gives an empty text, so an expected empty string does not prove that the
    // attribute exists.
    std::string text(geo::AttributeOwner owner, const char* name, int64_t e) const {
        const geo::Attribute* a = out.findAttribute(owner, name);
        std::string s;
        if (a) {
            strings.get(std::get<0>(a->values).get(e, 0), s);
        }
        return s;
    }
    // An absent attribute gives NaN, which equals nothing, so a comparison with any expected
    // number fails instead of passing by chance.
    double value(geo::AttributeOwner owner, const char* name, int64_t e, int c = 0) const {
        const geo::Attribute* a = out.findAttribute(owner, name);
        return a ? a->getAsDouble(e, c) : std::nan("");
    }
};

// The start has 4 points. Lanes 0 and 5 each add two and batch 1 adds two more, so lane 0 gets 4
// and 5, lane 5 gets 6 and 7, and batch 1 gets 8 and 9.
TEST_F(ApplyEdits, AddedPointsAreNumberedByBatchThenLane) {
    testing::twoTriangles(out);
    begin();
    LogBuilder b0 = log(6);
    // Lane 5 runs its calls first; numbering still follows the lanes.
    EXPECT_EQ(b0.addPointAt(5, 50, 0, 0), 4);
    // Lane 0 is told 4 as well, because a lane counts only its own additions on top of the
    // starting count. The merge turns these lane numbers into final ones.
    EXPECT_EQ(b0.addPointAt(0, 0, 0, 0), 4);
    EXPECT_EQ(b0.addPointAt(5, 51, 0, 0), 5);
    EXPECT_EQ(b0.addPointAt(0, 1, 0, 0), 5);
    LogBuilder b1 = log(1);
    b1.addPointAt(0, 100, 0, 0);
    b1.addPointAt(0, 101, 0, 0);
    add(b0);
    buffers.batchResults.emplace_back();  // a batch without edits takes no numbers
    add(b1);
    apply();
    ASSERT_EQ(out.pointCount(), 10);
    const double xs[] = {0, 1, 50, 51, 100, 101};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(pos(4 + i, 0), xs[i]) << i;
    }
    EXPECT_EQ(pos(1, 0), 1.0);  // existing points stay
}

// Lane 1 records its polygon before lane 0 records its polyline, yet the polyline becomes
// primitive 2 and the polygon primitive 3. The 7 new vertices are the polyline's 2, the polygon's
// first 3 and the 2 appended to it.
TEST_F(ApplyEdits, PrimitiveVerticesFollowInTheLanesOrder) {
    testing::twoTriangles(out);
    begin();
    LogBuilder b = log(2);
    const int32_t quad = b.addPrim(1, true, {0, 1, 3});
    const int32_t line = b.addPrim(0, false, {3, 2});
    const int32_t p = b.addPointAt(1, 5, 5, 0);
    // The returned number counts from the 6 starting vertices plus the 3 that this lane's own
    // polygon brought. Lane 0's two vertices are not in it.
    EXPECT_EQ(b.addVertex(1, quad, p), 6 + 3);
    b.addVertex(1, quad, 2);
    add(b);
    apply();
    ASSERT_EQ(out.primitiveCount(), 4);
    // Lane 0's polyline comes before lane 1's polygon.
    EXPECT_EQ(testing::primPoints(out, 2), (std::vector<int64_t>{3, 2}));
    EXPECT_FALSE(out.primitiveInfo(2).closed);
    EXPECT_EQ(testing::primPoints(out, 3), (std::vector<int64_t>{0, 1, 3, 4, 2}));
    EXPECT_TRUE(out.primitiveInfo(3).closed);
    EXPECT_EQ(out.vertexCount(), 6 + 7);
    EXPECT_EQ(node.warnings(kAddVertexWarning), 0);
    // Both lanes were told 2, each for its own first primitive, although the two end up as
    // primitives 2 and 3.
    EXPECT_EQ(quad, 2);
    EXPECT_EQ(line, 2);
}

// Two batches of four lanes make eight refused calls but a single warning. The second round also
// adds a triangle per batch, which shows that the refusal holds when there are real primitives to
// append too: 1 + 2 primitives and 3 + 6 vertices.
TEST_F(ApplyEdits, AddVertexToAnExistingPrimitiveWarnsOncePerCook) {
    for (const bool withNewPrim : {false, true}) {
        SCOPED_TRACE(withNewPrim);
        geo::Detail fresh(&strings);
        testing::polyline(fresh, 3);
        out = fresh;
        // Messages and logs of the first round are dropped, or its warning would be counted again
        // and its logs merged a second time.
        node.clearMessages();
        buffers.batchResults.clear();
        begin();
        for (int batch = 0; batch < 2; ++batch) {
            LogBuilder b = log(4);
            for (int lane = 0; lane < 4; ++lane) {
                b.addVertex(lane, 0, 1);
            }
            if (withNewPrim) {
                b.addPrim(0, true, {0, 1, 2});
            }
            add(b);
        }
        apply();
        EXPECT_EQ(node.warnings(kAddVertexWarning), 1);
        EXPECT_EQ(testing::primPoints(out, 0), (std::vector<int64_t>{0, 1, 2}));
        EXPECT_EQ(out.primitiveCount(), withNewPrim ? 3 : 1);
        EXPECT_EQ(out.vertexCount(), withNewPrim ? 9 : 3);
    }
}

// Point 4 is a copy of point 1, point 5 is a plain addition, and point 6 is a copy of point 5.
// Since 5 did not exist when the cook started, point 6 gets the defaults: position 0, an empty
// name and a weight of 2.5.
TEST_F(ApplyEdits, CopiedPointsTakeEveryPointAttribute) {
    testing::twoTriangles(out);
    geo::Attribute* name =
        out.addAttribute(geo::AttributeOwner::Point, "name", geo::Storage::String, 1, 0, nullptr);
    testing::setName(*name, 1, "corner");
    // The default differs from 0 and from the 7 set on point 1, so copied, defaulted and zeroed
    // weights can be told apart.
    const double w = 2.5;
    geo::Attribute* weight =
        out.addAttribute(geo::AttributeOwner::Point, "w", geo::Storage::Double, 1, 0, &w);
    weight->setFromDouble(1, 0, 7.0);
    begin();
    LogBuilder b = log(1);
    b.copyPoint(0, 1);
    const int32_t added = b.addPointAt(0, 3, 3, 3);
    b.copyPoint(0, added);  // a point of this cook: nothing to copy
    add(b);
    apply();
    ASSERT_EQ(out.pointCount(), 7);
    EXPECT_EQ(text(geo::AttributeOwner::Point, "name", 4), "corner");
    EXPECT_EQ(value(geo::AttributeOwner::Point, "w", 4), 7.0);
    EXPECT_EQ(pos(4, 0), 1.0);
    EXPECT_EQ(pos(5, 2), 3.0);
    EXPECT_EQ(pos(6, 0), 0.0);
    EXPECT_EQ(text(geo::AttributeOwner::Point, "name", 6), "");
    EXPECT_EQ(value(geo::AttributeOwner::Point, "w", 6), 2.5);
    // The copied text shares the attribute's one reference.
    EXPECT_EQ(name->stringIds.size(), 2u);
}

// Each case writes to point 2 of an attribute with a known current value. Float results going into
// integers are rounded half up, so 2 + 0.6 gives 3 and -2.5 gives -2. Out of range, 64-bit storage
// saturates while 32-bit storage keeps the low bits: 3000000000 becomes 3000000000 - 4294967296 =
// -1294967296.
TEST_F(ApplyEdits, WriteModesCombineWithTheCurrentValue) {
    struct Case {
        const char* what;
        geo::Storage storage;
        double current;
        double v;  // written as a float, or an int for int values
        bool intValue;
        Mode mode;
        double expected;
    };
    // 3e9 is exactly representable as a float, so the conversion to float in the table loses
    // nothing and the expected low bits are exact.
    const double big = 3e9;
    const Case cases[] = {
        {"add rounds into int", geo::Storage::Int, 2, 0.6f, false, Mode::Add, 3},
        {"set rounds half up", geo::Storage::Int, 0, -2.5f, false, Mode::Set, -2},
        {"min keeps the smaller", geo::Storage::Float, 5, 3, false, Mode::Min, 3},
        {"min keeps the current", geo::Storage::Float, 1, 3, false, Mode::Min, 1},
        {"max", geo::Storage::Double, 1, 3, false, Mode::Max, 3},
        {"multiply", geo::Storage::Float, 1.5, 4, true, Mode::Multiply, 6},
        {"toggle sets", geo::Storage::Float, 1, 4, false, Mode::Toggle, 4},
        {"int64 saturates", geo::Storage::Int64, 0, 1e30f, false, Mode::Set,
         static_cast<double>(std::numeric_limits<int64_t>::max())},
        {"int32 keeps the low bits", geo::Storage::Int, 0, static_cast<float>(big), false, Mode::Set,
         static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(3000000000u)))},
        {"nan gives 0", geo::Storage::Int, 9, std::nanf(""), false, Mode::Set, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case needs the attribute in its own storage type, so the geometry is emptied and
        // rebuilt before the counts are taken again.
        out.clear();
        testing::twoTriangles(out);
        geo::Attribute* a = out.addAttribute(geo::AttributeOwner::Point, "a", c.storage, 1, 0, nullptr);
        a->setFromDouble(2, 0, c.current);
        buffers.batchResults.clear();
        begin();
        LogBuilder b = log(1);
        if (c.intValue) {
            b.setInt(0, kPointOwner, "a", 2, static_cast<int32_t>(c.v), c.mode);
        } else {
            b.setFloats(0, kPointOwner, "a", 2, {static_cast<float>(c.v)}, c.mode);
        }
        add(b);
        apply();
        EXPECT_EQ(value(geo::AttributeOwner::Point, "a", 2), c.expected);
        // The neighbouring point shows that the write reached only the element it named.
        EXPECT_EQ(value(geo::AttributeOwner::Point, "a", 1), 0.0);
    }
}

// Appending turns "ab" into "abcd". Primitive 1 starts without text, so the write in Add mode
// leaves "x". A text written to a number attribute, or a number written to a string attribute, is
// dropped, while a text for a name that does not exist yet creates a string attribute.
TEST_F(ApplyEdits, StringWritesSetAppendAndNeverRetype) {
    testing::twoTriangles(out);
    geo::Attribute* s =
        out.addAttribute(geo::AttributeOwner::Primitive, "s", geo::Storage::String, 1, 0, nullptr);
    testing::setName(*s, 0, "ab");
    out.addAttribute(geo::AttributeOwner::Primitive, "n", geo::Storage::Float, 1, 0, nullptr);
    begin();
    LogBuilder b = log(1);
    b.setString(0, kPrimOwner, "s", 0, "cd", Mode::Append);
    b.setString(0, kPrimOwner, "s", 1, "x", Mode::Add);
    b.setString(0, kPrimOwner, "n", 0, "text");
    // This comes after "x" was written to the same element, so "x" surviving shows that the number
    // was ignored.
    b.setFloats(0, kPrimOwner, "s", 1, {4});
    b.setString(0, kDetailOwner, "label", 0, "made");
    add(b);
    apply();
    EXPECT_EQ(text(geo::AttributeOwner::Primitive, "s", 0), "abcd");
    EXPECT_EQ(text(geo::AttributeOwner::Primitive, "s", 1), "x");
    EXPECT_EQ(value(geo::AttributeOwner::Primitive, "n", 0), 0.0);
    EXPECT_EQ(text(geo::AttributeOwner::Detail, "label", 0), "made");
}

// Records are replayed lane by lane, not in the order they were made. For point 0, lane 2 writes 1
// and 3 and then lane 5 writes 2, which stays. For point 1, lane 5's 4 beats lane 2's 5, and then
// batch 1 overrides both with 6.
TEST_F(ApplyEdits, LaterLanesAndBatchesWin) {
    testing::twoTriangles(out);
    begin();
    LogBuilder b0 = log(6);
    b0.setFloats(2, kPointOwner, "h", 0, {1});
    b0.setFloats(5, kPointOwner, "h", 0, {2});
    b0.setFloats(2, kPointOwner, "h", 0, {3});
    b0.setFloats(5, kPointOwner, "h", 1, {4});
    b0.setFloats(2, kPointOwner, "h", 1, {5});
    LogBuilder b1 = log(1);
    b1.setFloats(0, kPointOwner, "h", 1, {6});
    add(b0);
    add(b1);
    apply();
    EXPECT_EQ(value(geo::AttributeOwner::Point, "h", 0), 2.0);
    EXPECT_EQ(value(geo::AttributeOwner::Point, "h", 1), 6.0);
}

// Writing a vertex value under a name that exists on points leaves the attribute on vertices only.
// Vertices without a write hold 1.0 in each component, not a value taken from the points.
TEST_F(ApplyEdits, VertexWritesReachVerticesOfPrimitivesAndAddedVertices) {
    testing::twoTriangles(out);
    out.addAttribute(geo::AttributeOwner::Point, "Cd", geo::Storage::Float, 3, 0, nullptr);
    begin();
    LogBuilder b = log(1);
    // The last argument picks a corner of primitive 1. Its vertices are 3 to 5, so corner 2 is
    // vertex 5, which is read back below.
    b.setFloats(0, kVertexOwner, "Cd", 1, {0.5f, 0.25f, 0}, Mode::Set, 2);  // third vertex of primitive 1
    b.setFloats(0, kVertexOwner, "Cd", 1, {9, 9, 9}, Mode::Set, 3);         // no fourth vertex: skipped
    const int32_t prim = b.addPrim(0, true, {0, 1, 3});
    const int32_t v = b.addVertex(0, prim, 2);
    // Without a corner argument the element is the vertex number that addVertex returned, here 6 +
    // 3 = 9.
    b.setFloats(0, kVertexOwner, "Cd", v, {0, 0, 0.75f});
    add(b);
    apply();
    EXPECT_EQ(out.findAttribute(geo::AttributeOwner::Point, "Cd"), nullptr);
    const geo::Attribute* cd = out.findAttribute(geo::AttributeOwner::Vertex, "Cd");
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(cd->typeInfo, 5);
    EXPECT_EQ(cd->getAsDouble(5, 0), 0.5);
    EXPECT_EQ(cd->getAsDouble(5, 1), 0.25);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(cd->getAsDouble(0, c), 1.0) << "default of component " << c;
    }
    // The added vertex is the new primitive's fourth.
    EXPECT_EQ(cd->getAsDouble(out.primitiveInfo(2).start + 3, 2), 0.75);
}

// Toggling flips membership whatever the value is: primitive 0 joins, and primitive 1 leaves
// although the value is 5. In "top", point 2 joins and leaves again, and point 9 does not exist
// among the 4 points, so only point 3 remains.
TEST_F(ApplyEdits, GroupWritesCreateToggleAndRemove) {
    testing::twoTriangles(out);
    geo::ElementGroup* g = out.addGroup(geo::AttributeOwner::Primitive, "sel", true, false);
    g->add(1);
    begin();
    LogBuilder b = log(1);
    b.setGroup(0, kPrimOwner, "sel", 0, 1, Mode::Toggle);
    b.setGroup(0, kPrimOwner, "sel", 1, 5, Mode::Toggle);
    b.setGroup(0, kPointOwner, "top", 3, 1);
    b.setGroup(0, kPointOwner, "top", 2, 1);
    b.setGroup(0, kPointOwner, "top", 2, 0);
    // A group name that begins with a digit creates no group, which the last check confirms.
    b.setGroup(0, kPointOwner, "2bad", 0, 1);
    b.setGroup(0, kPointOwner, "top", 9, 1);
    add(b);
    apply();
    EXPECT_TRUE(g->contains(0));
    EXPECT_FALSE(g->contains(1));
    EXPECT_EQ(g->memberCount(), 1);
    geo::ElementGroup* top = out.groupTables[0].find("top");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->memberCount(), 1);
    EXPECT_TRUE(top->contains(3));
    EXPECT_EQ(out.groupTables[0].find("2bad"), nullptr);
}

// Three lanes each remove one of the points 0, 1 and 2, which are all the corners of the first
// triangle. With connected set, the emptied triangle disappears. Without it, the triangle stays
// with no vertices. The second triangle had points 2, 1 and 3 and keeps only the last.
TEST_F(ApplyEdits, RemovingTrianglePointsWithAndWithoutConnected) {
    for (const bool connected : {true, false}) {
        SCOPED_TRACE(connected);
        out.clear();
        testing::twoTriangles(out);
        buffers.batchResults.clear();
        begin();
        LogBuilder b = log(3);
        for (int lane = 0; lane < 3; ++lane) {
            b.remove(lane, kPointOwner, lane, connected);
        }
        add(b);
        apply();
        ASSERT_EQ(out.pointCount(), 1);
        // The survivor is the former point 3 at (1, 1), now renumbered to 0.
        EXPECT_EQ(pos(0, 0), 1.0);
        EXPECT_EQ(pos(0, 1), 1.0);
        // The second triangle keeps its one remaining corner either way.
        ASSERT_EQ(out.primitiveCount(), connected ? 1 : 2);
        EXPECT_EQ(testing::primPoints(out, connected ? 0 : 1), (std::vector<int64_t>{0}));
        if (!connected) {
            EXPECT_EQ(out.primitiveInfo(0).vertexCount, 0);
        }
    }
}

// Removing the first triangle with its points deletes only point 0, because points 1 and 2 are
// also used by the second triangle. The second triangle's points 2, 1, 3 then shift down to 1, 0,
// 2. Without the points, all four stay and the numbers do not move.
TEST_F(ApplyEdits, RemovingAPrimitiveWithPointsKeepsSharedOnes) {
    for (const bool withPoints : {true, false}) {
        SCOPED_TRACE(withPoints);
        out.clear();
        testing::twoTriangles(out);
        buffers.batchResults.clear();
        begin();
        LogBuilder b = log(1);
        b.remove(0, kPrimOwner, 0, withPoints);
        add(b);
        apply();
        ASSERT_EQ(out.primitiveCount(), 1);
        ASSERT_EQ(out.pointCount(), withPoints ? 3 : 4);
        const std::vector<int64_t> expected =
            withPoints ? std::vector<int64_t>{1, 0, 2} : std::vector<int64_t>{2, 1, 3};
        EXPECT_EQ(testing::primPoints(out, 0), expected);
    }
}

// Lane 0 is told number 4 for its point. The same 4 used by lane 1 names nothing, and neither does
// 5 in lane 0, so those writes and the removal are skipped without touching another element.
TEST_F(ApplyEdits, NumbersTheLaneNeverReturnedNameNothing) {
    testing::twoTriangles(out);
    begin();
    LogBuilder b = log(2);
    const int32_t p = b.addPointAt(0, 7, 0, 0);
    b.setFloats(1, kPointOwner, "h", p, {1});      // lane 1 added no point
    b.setFloats(0, kPointOwner, "h", p + 1, {2});  // lane 0 added only one
    // The largest int32 tests a number far past the range, where adding an offset to it would
    // overflow.
    b.setFloats(0, kPointOwner, "h", std::numeric_limits<int32_t>::max(), {3});
    b.setFloats(0, kPointOwner, "h", p, {4});
    b.remove(1, kPointOwner, p, true);
    b.remove(0, kPrimOwner, 2, true);  // no primitive added
    b.addVertex(1, 2, 0);              // primitive 2 names nothing for lane 1
    add(b);
    apply();
    ASSERT_EQ(out.pointCount(), 5);
    EXPECT_EQ(out.primitiveCount(), 2);
    EXPECT_EQ(pos(4, 0), 7.0);
    EXPECT_EQ(value(geo::AttributeOwner::Point, "h", 4), 4.0);
    for (int64_t q = 0; q < 4; ++q) {
        EXPECT_EQ(value(geo::AttributeOwner::Point, "h", q), 0.0);
    }
    // Only the addVertex call warns. The skipped writes and removals are silent.
    EXPECT_EQ(node.warnings(kAddVertexWarning), 1);
}

// An existing attribute keeps its storage even when another type is asked for. When two batches
// add the same name, the earlier default holds, so component 1 of "f" reads 2 and not the 0 that
// the later batch gives.
TEST_F(ApplyEdits, AddedAttributesTakeTheFirstDefaultAndLeaveExistingOnes) {
    testing::twoTriangles(out);
    out.addAttribute(geo::AttributeOwner::Point, "keep", geo::Storage::Int, 1, 0, nullptr);
    begin();
    LogBuilder b = log(1);
    // Defaults are passed as raw 32-bit words, so floats go in by their bits and the integer below
    // as its two's complement.
    b.addAttrib(kPointOwner, "keep", 2, {std::bit_cast<uint32_t>(5.0f)});
    b.addAttrib(kPrimOwner, "f", 4, {std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(2.0f), 0});
    b.addAttrib(kDetailOwner, "i", 1, {static_cast<uint32_t>(-3)});
    b.addAttrib(kPointOwner, "s", 9, {});
    add(b);
    LogBuilder later = log(1);
    later.addAttrib(kPrimOwner, "f", 4, {0, 0, 0});
    add(later);
    apply();
    EXPECT_EQ(out.findAttribute(geo::AttributeOwner::Point, "keep")->storage, geo::Storage::Int);
    EXPECT_EQ(value(geo::AttributeOwner::Primitive, "f", 1, 1), 2.0);
    EXPECT_EQ(value(geo::AttributeOwner::Detail, "i", 0), -3.0);
    EXPECT_EQ(out.findAttribute(geo::AttributeOwner::Point, "s")->storage, geo::Storage::String);
}

// With no edit log in any batch, only prints and deferred writes are carried out. Of 3 * 600 =
// 1800 lines the first 1000 are printed, two characters each, which makes 2000. The other 800 join
// the 0, 1 and 2 lines that the batches had already dropped.
TEST_F(ApplyEdits, PrintsAndDeferredWritesWithoutLogsLeaveTopologyAlone) {
    testing::twoTriangles(out);
    geo::Attribute* s =
        out.addAttribute(geo::AttributeOwner::Point, "s", geo::Storage::String, 1, 0, nullptr);
    geo::ElementGroup* g = out.addGroup(geo::AttributeOwner::Point, "g", false, false);
    g->add(0);
    // The second value of each deferred write below is an index into these slots: 0 leads to the
    // string attribute and 1 to the group.
    buffers.bindingSlots.resize(2);
    buffers.bindingSlots[0].target = s;
    buffers.bindingSlots[1].group = g;
    begin();
    for (int batch = 0; batch < 3; ++batch) {
        BatchResult r;
        for (int i = 0; i < 600; ++i) {
            r.printLines.emplace_back("x\n");
        }
        r.droppedPrints = batch;
        r.stringWrites.push_back({batch, 0, 0, TrackedString(batch == 2 ? "late" : "early")});
        r.groupWrites.push_back({batch, 1, batch == 1});
        buffers.batchResults.push_back(std::move(r));
    }
    // Batch 0 now writes point 2 as well, but batch 2 writes it later, so "late" is the value
    // expected.
    buffers.batchResults[0].stringWrites.push_back({2, 0, 0, TrackedString("first")});
    apply();
    EXPECT_EQ(node.printText().size(), 2000u);
    EXPECT_EQ(node.suppressedPrints(), 800 + 0 + 1 + 2);
    EXPECT_TRUE(buffers.batchResults[1].printLines.empty());
    EXPECT_EQ(text(geo::AttributeOwner::Point, "s", 0), "early");
    EXPECT_EQ(text(geo::AttributeOwner::Point, "s", 2), "late");
    EXPECT_FALSE(g->contains(0));
    EXPECT_TRUE(g->contains(1));
    EXPECT_EQ(out.pointCount(), 4);
    EXPECT_EQ(out.primitiveCount(), 2);
}

// Every number of the output: counts, positions, the "w" values, the group's
// members and the primitives' points.
std::vector<double> outputNumbers(const geo::Detail& out) {
    std::vector<double> numbers = {static_cast<double>(out.pointCount()),
                                   static_cast<double>(out.primitiveCount())};
    const geo::Attribute* w = out.findAttribute(geo::AttributeOwner::Point, "w");
    const geo::ElementGroup* g = out.groupTables[0].find("g");
    for (int64_t p = 0; p < out.pointCount(); ++p) {
        for (int c = 0; c < 3; ++c) {
            numbers.push_back(out.P()->getAsDouble(p, c));
        }
        // A missing attribute gives -1, which no point is given by the caller, so losing "w"
        // altogether would change the numbers.
        numbers.push_back(w ? w->getAsDouble(p, 0) : -1);
        numbers.push_back(g && g->contains(p) ? 1 : 0);
    }
    for (int64_t q = 0; q < out.primitiveCount(); ++q) {
        for (const int64_t p : testing::primPoints(out, q)) {
            numbers.push_back(static_cast<double>(p));
        }
    }
    return numbers;
}

// One batch of many records over a polyline: points added and written,
// polylines added, points removed, deferred group writes. The output's
// numbers, unless the stop is found requested.
std::vector<double> applyManyRecords(const CookStop& stop) {
    StringsTable strings;
    geo::Detail out(&strings);
    testing::polyline(out, 1000);
    geo::ElementGroup* g = out.addGroup(geo::AttributeOwner::Point, "g", false, false);
    CookBuffers buffers;
    buffers.bindingSlots.resize(1);
    buffers.bindingSlots[0].group = g;
    const StartCounts start = testing::startOf(out);
    LogBuilder b(start, 4);
    // Each of the 4 lanes adds 10000 points to the 1000 at the start, so a lane may name 0 to
    // 10999. The polylines below reach 5001 and the removals 8997, so they all name points that
    // exist for their lane.
    for (int32_t i = 0; i < 40000; ++i) {
        const int32_t p = b.addPointAt(i % 4, static_cast<float>(i), 1, 0);
        b.setInt(i % 4, kPointOwner, "w", p, i);
    }
    for (int32_t i = 0; i < 5000; ++i) {
        b.addPrim(i % 4, false, {i, i + 1, i + 2});
    }
    for (int32_t i = 0; i < 3000; ++i) {
        b.remove(0, kPointOwner, 3 * i, false);
    }
    buffers.batchResults.push_back(b.take());
    for (int32_t i = 0; i < 1000; ++i) {
        buffers.batchResults[0].groupWrites.push_back({i, 0, i % 2 == 0});
    }
    testing::TestNode node;
    applyBatchResults(node, buffers, out, start, stop);
    return outputNumbers(out);
}

// The stop is looked at between stretches of the records of one log; a stop
// that never comes changes nothing.
TEST(ApplyEditsStop, LooksBetweenStretchesOfOneLogsRecords) {
    const std::vector<double> plain = applyManyRecords({});
    // Guards the comparison at the end: two nearly empty results would be equal as well.
    ASSERT_GT(plain.size(), 100000u);
    for (const int64_t polls : {0, 1, 4, 8}) {
        SCOPED_TRACE(polls);
        const zv::test::StopAfterPolls stop(polls);
        EXPECT_TRUE(zv::test::stopsInterrupted([&] { applyManyRecords(stop.stop()); }));
    }
    const zv::test::StopAfterPolls never(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(applyManyRecords(never.stop()), plain);
}

}  // namespace
}  // namespace zv::wrangle
