/*
 * Checks how a geometry operator reads its inputs, reports a failed cook and gets hold of its
 * output for writing. A small subclass forwards to the SopNode helpers so that the tests can call
 * them without running a cook. The fixture connects two such operators that share one string
 * table.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/cook_error.h"
#include "core/strings_table.h"
#include "nodes/obj_null.h"
#include "nodes/sop_node.h"

namespace zv {
namespace {

class TwoInputSop : public SopNode {
public:
    explicit TwoInputSop(StringsTable* strings) : SopNode(3, TrackedString("sop"), strings, 0, 2, 1) {}

    // Fails with a literal, with a composed text or with no text at all.
    void failWith(const char* text) { failCook(text); }
    void failComposed() {
        // The text is kept in the node because CookError carries only a pointer. A local string
        // would be destroyed while the exception unwinds, leaving the handler with a dangling
        // message.
        errorText() = TrackedString("Bad group ") + "7";
        failCook(errorText().c_str());
    }
    geo::Detail& writable() { return writableOutput(); }
    const TrackedString& text() { return errorText(); }
};

// A geometry operator that reports no geometry on its output.
class EmptySop : public SopNode {
public:
    // With no inputs and one output, this operator can be connected as a source although it has no
    // geometry to give.
    explicit EmptySop(StringsTable* strings) : SopNode(4, TrackedString("empty"), strings, 0, 0, 1) {}
    geo::Detail* outputGeo(int) const override { return nullptr; }
};

class SopNodeInputsTest : public testing::Test {
protected:
    StringsTable strings;
    TwoInputSop sop{&strings};
    TwoInputSop source{&strings};
};

TEST_F(SopNodeInputsTest, InputGeometryIsTheCookedOutputOfAGeometryOperator) {
    EXPECT_EQ(sop.inputGeo(0), nullptr);
    ASSERT_TRUE(sop.connect(1, &source, 0));
    EXPECT_EQ(sop.inputGeo(1), source.outputGeo(0));
    EXPECT_EQ(sop.inputGeo(0), nullptr);
    // Indices outside the two inputs give null, just as an empty slot does, so callers need only
    // one test.
    EXPECT_EQ(sop.inputGeo(-1), nullptr);
    EXPECT_EQ(sop.inputGeo(2), nullptr);

    EmptySop empty(&strings);
    ASSERT_TRUE(sop.connect(0, &empty, 0));
    EXPECT_EQ(sop.inputGeo(0), nullptr);
    ObjNull object(5, TrackedString("null1"), 0);
    // Connecting to an occupied slot replaces the link to empty. An object-level source is
    // accepted by connect but still gives no input geometry.
    ASSERT_TRUE(sop.connect(0, &object, 0));
    EXPECT_EQ(sop.inputGeo(0), nullptr);
    // The links go while both ends exist: object is destroyed at the end of this body and source
    // before sop, since members are destroyed in reverse order.
    sop.disconnect(0);
    sop.disconnect(1);
}

TEST_F(SopNodeInputsTest, FailedCooksCarryTheirText) {
    try {
        sop.failWith("Too many points.");
        FAIL() << "no CookError";
    } catch (const CookError& e) {
        EXPECT_STREQ(e.message, "Too many points.");
    }
    try {
        sop.failComposed();
        FAIL() << "no CookError";
    } catch (const CookError& e) {
        EXPECT_EQ(std::string(e.message), "Bad group 7");
        // Comparing the addresses shows that the message is the node's own text and not a copy.
        EXPECT_EQ(e.message, sop.text().c_str());
    }
    try {
        sop.failWith(nullptr);
        FAIL() << "no CookError";
    } catch (const CookError& e) {
        EXPECT_EQ(e.message, nullptr);
    }
}

TEST_F(SopNodeInputsTest, WritableOutputReplacesADroppedOutput) {
    geo::Detail* kept = sop.outputGeo(0);
    EXPECT_EQ(&sop.writable(), kept);
    // Dropping the shared pointer leaves the node without an output, so the next call must acquire
    // an empty one on the same string table.
    sop.output().reset();
    geo::Detail& fresh = sop.writable();
    EXPECT_EQ(sop.outputGeo(0), &fresh);
    EXPECT_EQ(fresh.strings(), &strings);
    EXPECT_EQ(fresh.pointCount(), 0);
}

}  // namespace
}  // namespace zv
