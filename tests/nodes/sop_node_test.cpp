/*
 * Checks the output of a geometry operator from construction through cooking and copying to
 * destruction. Small operators that succeed, fail or run out of memory are cooked through runCook,
 * which records an error on the node and rethrows it, or through runInternalCook, which turns a
 * CookError into a return value and a text. Many tests save the output's address first, because a
 * cook has to refill the same geometry object rather than replace it. The string table in the
 * fixture outlives the nodes made in the test bodies and is shared by their outputs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>

#include "core/cook_error.h"
#include "core/strings_table.h"
#include "geo/input/input_geo.h"
#include "nodes/detail_registry.h"
#include "nodes/internal_source.h"
#include "nodes/node_cook.h"
#include "nodes/sop_node.h"

namespace zv {
namespace {

class PlainSop : public SopNode {
public:
    PlainSop(StringsTable* strings, const char* name = "sop", int inputs = 1, int outputs = 1)
        : SopNode(3, TrackedString(name), strings, 0, inputs, outputs) {}
};

// An operator that composes its error text, as operators do.
class FailingSop : public SopNode {
public:
    explicit FailingSop(StringsTable* strings) : SopNode(4, TrackedString("fail"), strings, 0, 0, 1) {}
    void cook() override {
        // The composed text is stored in the node, since the exception carries a bare pointer that
        // is read after this frame is gone.
        errorText() = TrackedString("Bad count: ") + "7";
        failCook(errorText().c_str());
    }
};

// An operator whose allocation fails halfway through writing its output.
class ExhaustedSop : public SopNode {
public:
    explicit ExhaustedSop(StringsTable* strings) : SopNode(5, TrackedString("full"), strings, 0, 0, 1) {}
    void cook() override {
        // Writing points before the throw leaves a half-filled output, so the test can tell an
        // output that was emptied afterwards from one that was never touched.
        writableOutput().setPointCount(3000);
        throw std::bad_alloc();
    }
};

class SopNodeTest : public testing::Test {
protected:
    StringsTable strings;
};

TEST_F(SopNodeTest, NewOperatorHasAnEmptyOutputOnTheSessionStrings) {
    PlainSop sop(&strings);
    geo::Detail* out = sop.outputGeo(0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->strings(), &strings);
    EXPECT_EQ(out->pointCount(), 0);
    EXPECT_EQ(out->primitiveCount(), 0);
    // Both accessors reach the same object: one returns a shared pointer, the other a raw pointer
    // that keeps nothing alive.
    EXPECT_EQ(sop.outputDetail(0).get(), out);
    EXPECT_EQ(sop.outputGeo(1), nullptr);
    EXPECT_EQ(sop.outputGeo(-1), nullptr);
    EXPECT_EQ(sop.outputDetail(1), nullptr);
    EXPECT_EQ(sop.cookedInput(), -2);
    EXPECT_EQ(sop.nodeType(), kGeometryOperator);
    EXPECT_FALSE(sop.acceptsChildren());
    EXPECT_FALSE(sop.isNetwork());
    EXPECT_TRUE(sop.changed());
    EXPECT_TRUE(sop.signature().empty());
    EXPECT_FALSE(sop.useSetGeometry());
    EXPECT_EQ(sop.setGeometry(), nullptr);
    EXPECT_EQ(sop.cachedView(), nullptr);
}

TEST_F(SopNodeTest, DefaultCookOptionsBytes) {
    PlainSop sop(&strings);
    // The options are examined as raw bytes, so a field that was never set shows up even if no
    // accessor is named here.
    unsigned char bytes[sizeof(CookOptions)];
    // The offsets used below hold only for this size; a change of layout stops the build instead
    // of shifting the checks.
    static_assert(sizeof(CookOptions) == 32);
    std::memcpy(bytes, &sop.cookOptions(), sizeof bytes);
    float density;
    int32_t maxFace;
    std::memcpy(&density, bytes + 20, 4);
    std::memcpy(&maxFace, bytes + 24, 4);
    EXPECT_EQ(density, 8.0f);
    EXPECT_EQ(maxFace, 3);
    // Apart from the two values at 20 to 27, the whole block must be zero, which covers bytes 0 to
    // 19 and 28 to 31.
    for (int i = 0; i < 32; ++i) {
        if (i >= 20 && i < 28) {
            continue;
        }
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    }
}

TEST_F(SopNodeTest, BaseCookCountsAndInternalSourceDoesNot) {
    PlainSop sop(&strings);
    sop.cook();
    sop.cook();
    EXPECT_EQ(sop.cookCount(), 2);

    TrackedPtr<InternalSource> source = makeInternalSource(9, &strings);
    // An internal source overrides the counting: its cook leaves the count at 0, whereas each call
    // of the base cook adds one.
    source->cook();
    EXPECT_EQ(source->cookCount(), 0);
    EXPECT_EQ(source->name(), "__input");
    EXPECT_EQ(source->id(), 9u);
    EXPECT_EQ(source->parentId(), -1);
    EXPECT_EQ(source->inputCount(), 0);
    EXPECT_EQ(source->outputCount(), 1);
    EXPECT_NE(source->outputGeo(0), nullptr);
}

TEST_F(SopNodeTest, ReleaseCookBuffersDropsThePatternScratch) {
    PlainSop sop(&strings);
    // Releasing before anything was allocated is allowed and leaves the scratch null.
    sop.releaseCookBuffers();
    EXPECT_EQ(sop.patternScratch(), nullptr);

    geo::PatternScratch& scratch = sop.usePatternScratch();
    EXPECT_EQ(sop.patternScratch(), &scratch);
    // The scratch is made on first use and kept, so a second request returns the same object until
    // the buffers are released.
    EXPECT_EQ(&sop.usePatternScratch(), &scratch);
    // This counter only grows, so a higher value after the release shows that the memory was
    // returned through the tracker.
    const uint64_t freedBefore = MemoryTracker::deallocated_bytes.load();
    sop.releaseCookBuffers();
    EXPECT_EQ(sop.patternScratch(), nullptr);
    EXPECT_GT(MemoryTracker::deallocated_bytes.load(), freedBefore);
}

TEST_F(SopNodeTest, InputGeometryIsFreedThroughTheTrackerWithTheNode) {
    {
        // The registry and the string table keep what a first node leaves.
        PlainSop warm(&strings);
        geo::InputGeo input(&strings);
    }
    // The baseline is taken after the warm-up, because the exact comparison at the end would
    // otherwise count memory that stays allocated for later nodes.
    const uint64_t live = MemoryTracker::liveBytes();
    {
        PlainSop sop(&strings);
        EXPECT_EQ(sop.inputGeometry(), nullptr);
        sop.inputGeometry() = makeTracked<geo::InputGeo>(&strings);
        TrackedString error;
        geo::input::InputPartInfo part{};
        part.pointCount = 5000;
        ASSERT_TRUE(sop.inputGeometry()->setPartInfo(part, error));
        // The inner scope still holds the node here, so the input geometry and its data for 5000
        // points are both counted. Leaving the scope must bring the total back to the baseline.
        EXPECT_GT(MemoryTracker::liveBytes(), live + sizeof(geo::InputGeo));
    }
    EXPECT_EQ(MemoryTracker::liveBytes(), live);
}

TEST_F(SopNodeTest, FailTextBecomesTheNodeError) {
    FailingSop sop(&strings);
    // The exception reaches the caller, and by then its text has already been stored as the node's
    // single error message.
    EXPECT_THROW(runCook(sop), CookError);
    const auto messages = sop.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, kMessageError);
    EXPECT_EQ(messages[0].text, "Bad count: 7");
}

TEST_F(SopNodeTest, AFailedAllocationEmptiesTheOutputItWasWriting) {
    ExhaustedSop sop(&strings);
    const geo::Detail* out = sop.outputGeo(0);
    EXPECT_THROW(runCook(sop), std::bad_alloc);
    // The output is emptied in place: pointers taken before the failed cook stay valid and see 0
    // points instead of the 3000 written.
    EXPECT_EQ(sop.outputGeo(0), out);
    EXPECT_EQ(out->pointCount(), 0);
    const auto messages = sop.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Out of memory.");
}

TEST_F(SopNodeTest, SetGeometryCookCopiesIntoTheSameOutput) {
    PlainSop sop(&strings);
    geo::Detail* out = sop.outputGeo(0);
    // Allocating through the tracking allocator puts the geometry object and its shared control
    // block in tracked memory together.
    sop.setGeometry() = std::allocate_shared<geo::Detail>(TrackingAllocator<geo::Detail>(), &strings);
    sop.setGeometry()->setPointCount(5);
    sop.setUseSetGeometry(true);
    runCook(sop);
    EXPECT_EQ(sop.outputGeo(0), out);
    EXPECT_EQ(out->pointCount(), 5);
    // The cook is counted even though cook() is bypassed, so the second run below brings the count
    // to 2.
    EXPECT_EQ(sop.cookCount(), 1);

    // Without set geometry the flag still bypasses cook() and gives an empty output.
    sop.setGeometry().reset();
    runCook(sop);
    EXPECT_EQ(sop.outputGeo(0), out);
    EXPECT_EQ(out->pointCount(), 0);
    EXPECT_EQ(sop.cookCount(), 2);
}

TEST_F(SopNodeTest, SetGeometryBypassesTheOperatorCook) {
    // This operator throws whenever its cook() runs, so a run without an exception proves the
    // bypass. Clearing the flag brings the failure back although the set geometry is still there.
    FailingSop sop(&strings);
    sop.setGeometry() = std::allocate_shared<geo::Detail>(TrackingAllocator<geo::Detail>(), &strings);
    sop.setUseSetGeometry(true);
    EXPECT_NO_THROW(runCook(sop));
    EXPECT_TRUE(sop.messages().empty());
    sop.setUseSetGeometry(false);
    EXPECT_THROW(runCook(sop), CookError);
}

// An object-level node with one output: a source that is not a geometry operator.
class ObjectLevelNode : public NodeBase {
public:
    ObjectLevelNode() : NodeBase(6, TrackedString("obj"), -1, 0, 1) {}
    void cook() override {}
    bool acceptsChildren() const override { return true; }
    int nodeType() const override { return kObjectLevel; }
};

struct CopyCase {
    const char* what;
    int input;
    bool connect;      // connect a geometry operator to input 0
    int sourceOutput;  // from this output of it
    bool nonSop;       // connect an object-level node to input 0 instead
    bool expected;
    int64_t points;
};

// Combines the fixture with the parameter interface, so the cases can use the shared string table.
class CopyInputGeometry : public SopNodeTest, public testing::WithParamInterface<CopyCase> {};

TEST_P(CopyInputGeometry, CopiesOrEmpties) {
    const CopyCase& c = GetParam();
    // The source has two outputs but geometry only on output 0, which lets one case connect to an
    // output that has none.
    PlainSop source(&strings, "source", 0, 2);
    source.outputGeo(0)->setPointCount(4);
    PlainSop sop(&strings, "sop", 1);
    // Starting with 9 points separates the outcomes: a successful copy gives 4, a refused one must
    // give 0, and 9 would mean the old content was left standing.
    sop.outputGeo(0)->setPointCount(9);
    geo::Detail* out = sop.outputGeo(0);
    ObjectLevelNode objectLevel;
    if (c.connect) {
        ASSERT_TRUE(sop.connect(0, &source, c.sourceOutput));
    }
    if (c.nonSop) {
        ASSERT_TRUE(sop.connect(0, &objectLevel, 0));
    }

    EXPECT_EQ(copyInputGeometry(sop, c.input), c.expected) << c.what;
    EXPECT_EQ(sop.outputGeo(0), out) << c.what;
    EXPECT_EQ(out->pointCount(), c.points) << c.what;
    EXPECT_EQ(out->strings(), &strings);
    // The object-level node is declared after sop and so destroyed before it; the link has to go
    // while both exist.
    sop.disconnectAll();
}

// Only the first case has geometry to copy. The others fail for different reasons, yet each
// returns false and leaves the output empty, so a failed copy never keeps stale points.
INSTANTIATE_TEST_SUITE_P(Cases, CopyInputGeometry,
                         testing::Values(CopyCase{"connected", 0, true, 0, false, true, 4},
                                         CopyCase{"no geometry on that output", 0, true, 1, false, false, 0},
                                         CopyCase{"input -1", -1, true, 0, false, false, 0},
                                         CopyCase{"out of range", 1, true, 0, false, false, 0},
                                         CopyCase{"empty slot", 0, false, 0, false, false, 0},
                                         CopyCase{"not an operator", 0, false, 0, true, false, 0}));

TEST_F(SopNodeTest, CopySharesPagesAndLeavesTheSourceAlone) {
    PlainSop source(&strings, "source", 0);
    source.outputGeo(0)->setPointCount(3);
    PlainSop sop(&strings);
    ASSERT_TRUE(sop.connect(0, &source, 0));
    ASSERT_TRUE(copyInputGeometry(sop, 0));
    // Growing the copy to 7 points must not reach the source, which still has 3. Whatever the two
    // share has to be separated before it is written.
    sop.outputGeo(0)->setPointCount(7);
    EXPECT_EQ(source.outputGeo(0)->pointCount(), 3);
    sop.disconnectAll();
}

TEST_F(SopNodeTest, RegistryGivesOneOutputPerLiveNode) {
    // Placing both nodes in the same storage forces the second one to the address of the first,
    // which ordinary allocation would not guarantee.
    alignas(PlainSop) unsigned char storage[sizeof(PlainSop)];
    auto* first = new (storage) PlainSop(&strings);
    std::shared_ptr<geo::Detail> held = first->outputDetail(0);
    // Asking the registry again for a live node returns the existing output instead of making
    // another.
    EXPECT_EQ(geo::acquireDetail(first, &strings), held);
    held->setPointCount(2);
    // Placement new needs an explicit destructor call. It ends the first node's claim on its
    // address, while held keeps the geometry alive.
    first->~PlainSop();

    // The old geometry lives on with its holder; a node at the same address starts afresh.
    auto* second = new (storage) PlainSop(&strings);
    EXPECT_NE(second->outputDetail(0), held);
    EXPECT_EQ(second->outputGeo(0)->pointCount(), 0);
    EXPECT_EQ(held->pointCount(), 2);
    second->~PlainSop();
}

TEST_F(SopNodeTest, ADroppedOutputIsAcquiredAgain) {
    PlainSop sop(&strings);
    // This extra reference keeps the geometry alive when the node drops its own pointer on the
    // next line.
    std::shared_ptr<geo::Detail> old = sop.output();
    sop.output().reset();
    // While someone holds the old output the registry still hands it out.
    EXPECT_EQ(geo::acquireDetail(&sop, &strings), old);
    // That was the last reference, so the registry has nothing left to hand out for this node.
    old.reset();
    // Nothing is connected, so the copy reports false, but it still gives the node a new, empty
    // output.
    EXPECT_FALSE(copyInputGeometry(sop, 0));
    ASSERT_NE(sop.outputGeo(0), nullptr);
    EXPECT_EQ(sop.outputGeo(0)->pointCount(), 0);
}

// A private operator as composite operators build: input 0 fed by an internal source.
class InnerSop : public SopNode {
public:
    enum class Outcome { Copy, Fail, FailNull, Throw };
    explicit InnerSop(StringsTable* strings) : SopNode(0, TrackedString("__internal"), strings, -1, 1, 1) {}
    void cook() override {
        SopNode::cook();
        if (outcome == Outcome::Fail) {
            throw CookError{"Inner text."};
        }
        if (outcome == Outcome::FailNull) {
            // A value-initialised CookError has a null message, the case for which the caller must
            // supply a text of its own.
            throw CookError{};
        }
        if (outcome == Outcome::Throw) {
            throw std::runtime_error("boom");
        }
        copyInputGeometry(*this, 0);
    }
    void releaseCookBuffers() override {
        // Counts the call and then forwards it, so the buffers are really released while the test
        // can check how often that happened.
        ++releases;
        SopNode::releaseCookBuffers();
    }
    Outcome outcome = Outcome::Copy;
    int releases = 0;
};

struct InternalCase {
    const char* what;
    InnerSop::Outcome outcome;
    bool ok;
    const char* text;
};

class RunInternalCook : public SopNodeTest, public testing::WithParamInterface<InternalCase> {};

TEST_P(RunInternalCook, ReportsTheInnerErrorAndAlwaysReleases) {
    const InternalCase& c = GetParam();
    TrackedPtr<InternalSource> source = makeInternalSource(1, &strings);
    InnerSop inner(&strings);
    ASSERT_TRUE(inner.connect(0, source.get(), 0));
    // The points are set after connecting, which works because the copy reads the source during
    // the cook and not when the link is made.
    source->outputGeo(0)->setPointCount(6);
    inner.outcome = c.outcome;

    // The starting text shows whether the call wrote to it: success must leave it as it is, and a
    // failure must replace it.
    TrackedString failText("unchanged");
    EXPECT_EQ(runInternalCook(inner, failText), c.ok) << c.what;
    EXPECT_EQ(failText, c.text) << c.what;
    // Exactly one release is expected on success and on failure alike.
    EXPECT_EQ(inner.releases, 1) << c.what;
    if (c.ok) {
        EXPECT_EQ(inner.outputGeo(0)->pointCount(), 6);
    }
    inner.disconnectAll();
    // Disconnecting also removes the reader entry on the source's side, so the source keeps no
    // pointer to inner.
    EXPECT_TRUE(source->readers().empty());
}

// The failing cases differ only in the message: a given text is passed on, while a null one is
// replaced by a fixed fallback.
INSTANTIATE_TEST_SUITE_P(Cases, RunInternalCook,
                         testing::Values(InternalCase{"success", InnerSop::Outcome::Copy, true, "unchanged"},
                                         InternalCase{"text", InnerSop::Outcome::Fail, false, "Inner text."},
                                         InternalCase{"null text", InnerSop::Outcome::FailNull, false,
                                                      "Internal cook failed."}));

TEST_F(SopNodeTest, InternalCookPassesOtherExceptionsOnAfterReleasing) {
    InnerSop inner(&strings);
    inner.outcome = InnerSop::Outcome::Throw;
    TrackedString failText;
    // Only a CookError becomes a false result; other exceptions travel on to the caller. The
    // buffers are released first, and the text stays empty because no cook error was reported.
    EXPECT_THROW(runInternalCook(inner, failText), std::runtime_error);
    EXPECT_EQ(inner.releases, 1);
    EXPECT_TRUE(failText.empty());
}

}  // namespace
}  // namespace zv
