/*
 * Cooks a wrangle node on small inputs and compares its output attributes, groups, messages,
 * failure text and counters with values worked out by hand. The fixture holds a source wired to
 * input 0 of one node; a test fills the input, sets class and snippet with run(), then calls
 * cook(), and only after that may it read the output or the cook buffers. Parameters, the cached
 * program and the counters carry over from one cook to the next within a test, and several tests
 * depend on that. The two stop tests leave the node out and drive a compiled program through the
 * executor inside a cancelled TBB loop.
 */
#include "sops/attributes/attrib_wrangle.h"

#include <gtest/gtest.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_group.h>

#include <array>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/element_group.h"
#include "core/strings_table.h"
#include "nodes/ch/ch_test_support.h"
#include "nodes/ch/manager.h"
#include "nodes/params/type_codes.h"
#include "sops/attributes/attrib_test_support.h"
#include "sops/attributes/attrib_wrangle_plan.h"
#include "sops/attributes/wrangle_node_rig.h"
#include "sops/sop_test_support.h"
#include "wrangle/compiler/compile.h"
#include "wrangle/runtime/executor.h"

namespace zv {
namespace {

using attrib_test::cookFailure;
using attrib_test::setString;
using attrib_test::valueOf;
using geo::AttributeOwner;
using geo::Storage;
using sop_test::setParm;
using sops::attributes::reportCompileFailure;
using sops::attributes::RunOver;
using sops::attributes::runsInParallel;

// The text the helper returns for a cook that succeeded; an actual failure returns its own message
// in the same place, so one comparison covers both.
constexpr const char* kNoCookFailure = "no failure";

// Flattens a message to "kind:text" so that whole lists compare at once. Kind 0 is what a
// snippet's warning() gives and kind 1 what error() gives, as in "0:low 0" and "1:bad 2".
std::vector<std::string> messageTexts(const NodeBase& node) {
    std::vector<std::string> out;
    for (const NodeMessage& m : node.messages()) {
        out.push_back(std::to_string(m.kind) + ":" + std::string(m.text));
    }
    return out;
}

class AttribWrangleTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(node.connect(0, &source, 0)); }

    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }

    void points(int64_t n) { wrangle_test::pointLine(input(), n); }
    // The square (0,0) (3,0) (3,3) (0,3) as triangles 0 1 2 and 0 2 3.
    void twoTriangles() {
        wrangle_test::polygons(input(), {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}}, {{0, 1, 2}, {0, 2, 3}});
    }

    // Only sets the parameters; nothing is compiled or cooked until cook() is called.
    void run(RunOver over, const char* snippet) {
        setParm(node, "class", 0, static_cast<double>(over));
        setString(node, "snippet", snippet);
    }
    // Messages are cleared first, so what a test reads afterwards comes from the latest cook
    // alone.
    std::string cook() {
        node.clearMessages();
        return cookFailure(node);
    }
    double value(AttributeOwner owner, const char* name, int64_t element, int64_t k = 0) const {
        return valueOf(out(), owner, name, element, k);
    }
    // 99 stands for a node that has no cook buffers yet; no case expects it, so a missing cook
    // shows up as a mismatch and not as zero batches.
    size_t batches() const { return node.cookBuffers() ? node.cookBuffers()->batchResults.size() : 99; }
    // Needs an earlier cook that left buffers, since the binding slots are read from them without
    // a check.
    bool parallel(RunOver over) const {
        return runsInParallel(over, node.cookBuffers()->bindingSlots, static_cast<int64_t>(batches()));
    }

    // The order of these members matters: source and node are both handed the table's address, and
    // the node is connected to the source, so destruction in reverse order takes the node down
    // first and the table last.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    AttribWrangle node{1, TrackedString("attribwrangle1"), &strings, 0};
};

TEST_F(AttribWrangleTest, PointSnippetWritesPositions) {
    points(5);
    run(RunOver::Points, "@P.y = @P.x * 0.5;");
    ASSERT_EQ(cook(), kNoCookFailure);
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(value(AttributeOwner::Point, "P", p, 0), p);
        EXPECT_EQ(value(AttributeOwner::Point, "P", p, 1), p * 0.5);
    }
    // The cook writes to geometry of its own; the input still has its old height where the output
    // has 2.
    EXPECT_EQ(valueOf(input(), AttributeOwner::Point, "P", 4, 1), 0.0);
    EXPECT_EQ(node.cookCount(), 1);
}

TEST_F(AttribWrangleTest, ProgramIsCachedBySnippetAndClass) {
    points(3);
    // Putting 2.5 into an int compiles with a warning and stores 2, which gives the test both a
    // message to follow through the cache and a value to check.
    run(RunOver::Points, "int i = 2.5;\n@P.y = i;");
    ASSERT_EQ(cook(), kNoCookFailure);
    const std::vector<std::string> first = messageTexts(node);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].rfind("0:(1,", 0), 0u) << first[0];
    ASSERT_EQ(cook(), kNoCookFailure);
    // The second cook reuses the program, yet the compile warning is reported again, so the
    // diagnostics must be kept along with it.
    EXPECT_EQ(messageTexts(node), first);
    EXPECT_EQ(node.compileCount(), 1);
    EXPECT_EQ(value(AttributeOwner::Point, "P", 2, 1), 2.0);

    setParm(node, "class", 0, static_cast<double>(RunOver::Detail));
    ASSERT_EQ(cook(), kNoCookFailure);
    EXPECT_EQ(node.compileCount(), 2);
    // Points with this snippet was compiled before, but going back to it compiles a third time:
    // the program for Detail had replaced it. With nothing changed, the cook after that leaves the
    // count at 3.
    setParm(node, "class", 0, static_cast<double>(RunOver::Points));
    setParm(node, "wrangle_numcount", 0, 5);
    ASSERT_EQ(cook(), kNoCookFailure);
    EXPECT_EQ(node.compileCount(), 3);
    ASSERT_EQ(cook(), kNoCookFailure);
    EXPECT_EQ(node.compileCount(), 3);
}

TEST_F(AttribWrangleTest, FailedCompileFailsAgainOnEveryCook) {
    points(3);
    run(RunOver::Points, "@P.y = 1;");
    ASSERT_EQ(cook(), kNoCookFailure);
    const wrangle::CookBuffers* kept = node.cookBuffers();

    setString(node, "snippet", "@P.y = ;");
    const std::string text = cook();
    EXPECT_EQ(text.rfind("(1,", 0), 0u) << text;
    EXPECT_TRUE(messageTexts(node).empty());
    // A failed compile leaves the buffers of the last good cook in place, at the same address.
    EXPECT_EQ(node.cookBuffers(), kept);
    EXPECT_EQ(cook(), text);
    // One compile for the good snippet and one for each of the two cooks of the bad one: a failure
    // is not cached. The cook count stays at 1 because failed cooks are not counted.
    EXPECT_EQ(node.compileCount(), 3);
    EXPECT_EQ(node.cookCount(), 1);
}

// The first diagnostic becomes the failure text and is not repeated among the messages; the rest
// are added to the node as kind 1, in their order. An empty list still has to give a text, hence
// the general one in the first case.
TEST(AttribWrangleDiagnostics, FirstFailsTheCookAndTheOthersBecomeErrors) {
    struct Case {
        std::vector<wrangle::Diagnostic> diagnostics;
        const char* failure;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {{}, "Wrangle compile error", {}},
        {{{"Unexpected ';'", {3, 14}}}, "(3,14) Unexpected ';'", {}},
        {{{"first", {1, 2}}, {"second", {10, 1}}, {"third", {2, 300}}},
         "(1,2) first",
         {"1:(10,1) second", "1:(2,300) third"}},
    };
    for (const Case& c : cases) {
        // A fresh node for each case, so that messages from the case before cannot mix in.
        ch::test::ChTestNode node("n");
        // The starting text shows that the call overwrites it, even when there are no diagnostics.
        TrackedString text("unchanged");
        reportCompileFailure(node, c.diagnostics, text);
        EXPECT_EQ(text, c.failure);
        EXPECT_EQ(messageTexts(node), c.messages) << c.failure;
    }
}

TEST_F(AttribWrangleTest, ExportListGuardsWritesAndCreatesReadBindings) {
    points(3);
    struct Case {
        const char* exportList;
        const char* snippet;
        const char* failure;
        bool fresh, cd;
    };
    const Case cases[] = {
        {"", "float a = @foo;\n@foo = 1;", "(1,11) Read-only expression on left side of assignment", false,
         false},
        {"", "@Cd = 1;", "(1,1) Read-only expression on left side of assignment", false, false},
        {"* ^Cd", "\n  v@Cd = 2;", "(2,3) Read-only expression on left side of assignment", false, false},
        {"*", "float a = @fresh;\nvector c = v@Cd;", kNoCookFailure, true, true},
        {"Cd,other", "float a = @fresh;\nvector c = v@Cd;", kNoCookFailure, false, true},
    };
    for (const Case& c : cases) {
        setString(node, "exportlist", c.exportList);
        run(RunOver::Points, c.snippet);
        EXPECT_EQ(cook(), c.failure) << c.snippet;
        EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "fresh") != nullptr, c.fresh) << c.snippet;
        EXPECT_EQ(out().findAttribute(AttributeOwner::Point, "Cd") != nullptr, c.cd) << c.snippet;
        if (c.cd) {
            // Nothing wrote Cd, so the 1 is the default it was created with.
            EXPECT_EQ(value(AttributeOwner::Point, "Cd", 2, 1), 1.0);
        }
    }
    setString(node, "exportlist", "*");
    run(RunOver::Points, "f@made = @ptnum * 2;");
    ASSERT_EQ(cook(), kNoCookFailure);
    EXPECT_EQ(value(AttributeOwner::Point, "made", 2), 4.0);
}

// A string binding meets an existing float attribute. The cook still succeeds with one warning,
// foo keeps its 7 on every point, and the other binding of the same snippet is written as usual.
TEST_F(AttribWrangleTest, MismatchedKindIsNotWrittenAndOthersAre) {
    points(3);
    geo::Attribute* foo = input().addAttribute(AttributeOwner::Point, "foo", Storage::Float, 1, 0, nullptr);
    for (int p = 0; p < 3; ++p) {
        foo->setFromDouble(p, 0, 7);
    }
    run(RunOver::Points, "s@foo = \"x\";\n@bar = 2;");
    ASSERT_EQ(cook(), kNoCookFailure);
    EXPECT_EQ(messageTexts(node),
              std::vector<std::string>{"0:Attribute foo has a different type; it is not written"});
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(value(AttributeOwner::Point, "foo", p), 7.0);
        EXPECT_EQ(value(AttributeOwner::Point, "bar", p), 2.0);
    }
}

// A batch holds up to 1024 lanes, so 1024 points make one batch and 1025 make two, and a single
// batch does not count as parallel. Numbers takes its lanes from wrangle_numcount and ignores the
// points; Detail has one lane however many points there are.
TEST_F(AttribWrangleTest, BatchesAndTheParallelChoice) {
    struct Case {
        RunOver over;
        int64_t points;
        int numCount;
        size_t batches;
        bool parallel;
    };
    const Case cases[] = {
        {RunOver::Points, 1024, 0, 1, false}, {RunOver::Points, 1025, 0, 2, true},
        {RunOver::Numbers, 3, 0, 0, false},   {RunOver::Numbers, 3, 1025, 2, true},
        {RunOver::Detail, 5000, 0, 1, false}, {RunOver::Points, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        points(c.points);
        setParm(node, "wrangle_numcount", 0, c.numCount);
        run(c.over, "@P.y = @ptnum;\ni@n = @numelem;\ni@e = @elemnum + 7;");
        ASSERT_EQ(cook(), kNoCookFailure) << c.points;
        EXPECT_EQ(batches(), c.batches) << c.points;
        EXPECT_EQ(parallel(c.over), c.parallel) << c.points;
        if (c.over == RunOver::Points) {
            // With 1025 points, point 1024 is the first lane of the second batch, so its value
            // shows that numbering carries on across batches and that @numelem is the size of the
            // whole run.
            for (int64_t p = 0; p < c.points; ++p) {
                ASSERT_EQ(value(AttributeOwner::Point, "P", p, 1), static_cast<double>(p)) << p;
                ASSERT_EQ(value(AttributeOwner::Point, "n", p), static_cast<double>(c.points)) << p;
            }
        }
        // The single lane has @elemnum 0, hence 0 + 7. Its write to @P.y does not reach the
        // points, so the last one keeps height 0.
        if (c.over == RunOver::Detail) {
            EXPECT_EQ(value(AttributeOwner::Detail, "n", 0), 1.0);
            EXPECT_EQ(value(AttributeOwner::Detail, "e", 0), 7.0);
            EXPECT_EQ(value(AttributeOwner::Point, "P", 4999, 1), 0.0);
        }
    }
}

TEST_F(AttribWrangleTest, VertexRunWritesSharedPointsInOrder) {
    twoTriangles();
    run(RunOver::Vertices, "@P.y = @vtxnum;\ni@p = @ptnum;\ni@q = @primnum;");
    ASSERT_EQ(cook(), kNoCookFailure);
    // Two lanes may write the same point, so the run is kept serial even when told there are two
    // batches. The count is passed by hand because six vertices fill only one batch, which would
    // be serial anyway.
    EXPECT_FALSE(runsInParallel(RunOver::Vertices, node.cookBuffers()->bindingSlots, 2));
    // Point 0 is on vertices 0 and 3, point 2 on vertices 2 and 4: the later lane wins.
    const double y[] = {3, 1, 4, 5};
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(value(AttributeOwner::Point, "P", p, 1), y[p]) << p;
    }
    const int pointOf[] = {0, 1, 2, 0, 2, 3};
    for (int v = 0; v < 6; ++v) {
        EXPECT_EQ(value(AttributeOwner::Vertex, "p", v), pointOf[v]) << v;
        // Both primitives have three vertices, so vertices 0 to 2 belong to primitive 0 and 3 to 5
        // to primitive 1.
        EXPECT_EQ(value(AttributeOwner::Vertex, "q", v), v / 3) << v;
    }

    // Without the write to P, a lane touches only its own vertex, and the same batch count now
    // allows a parallel run.
    run(RunOver::Vertices, "i@p = @ptnum;");
    ASSERT_EQ(cook(), kNoCookFailure);
    EXPECT_TRUE(runsInParallel(RunOver::Vertices, node.cookBuffers()->bindingSlots, 2));
}

TEST_F(AttribWrangleTest, PrimitiveRunReadsCentroidsAndNeverWritesPositions) {
    twoTriangles();
    // P is missing from the export list, yet assigning it in a primitive run is neither a compile
    // error nor a warning; the write is simply dropped.
    setString(node, "exportlist", "c");
    run(RunOver::Primitives, "v@c = @P;\n@P.y = 5;");
    ASSERT_EQ(cook(), kNoCookFailure);
    EXPECT_TRUE(messageTexts(node).empty());
    // @P is the mean of the corners: (0,0), (3,0), (3,3) average to (2,1), and (0,0), (3,3), (0,3)
    // to (1,2).
    const double centroids[2][3] = {{2, 1, 0}, {1, 2, 0}};
    for (int prim = 0; prim < 2; ++prim) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(value(AttributeOwner::Primitive, "c", prim, k), centroids[prim][k]);
        }
    }
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(value(AttributeOwner::Point, "P", p, 1),
                  valueOf(input(), AttributeOwner::Point, "P", p, 1));
    }
}

TEST_F(AttribWrangleTest, GroupBindingsOnlyForElementRuns) {
    points(4);
    // For these classes the assignment is accepted and the cook succeeds, but no group table gains
    // the name.
    for (RunOver over : {RunOver::Detail, RunOver::Numbers}) {
        run(over, "@group_made = 1;");
        ASSERT_EQ(cook(), kNoCookFailure);
        for (const geo::GroupTable& table : out().groupTables) {
            EXPECT_EQ(table.find("made"), nullptr) << static_cast<int>(over);
        }
    }
    run(RunOver::Points, "@group_made = @ptnum > 1;");
    ASSERT_EQ(cook(), kNoCookFailure);
    const geo::ElementGroup* made = out().groupTables[0].find("made");
    ASSERT_NE(made, nullptr);
    for (int p = 0; p < 4; ++p) {
        // The assigned value decides membership: @ptnum > 1 is nonzero for points 2 and 3 only.
        EXPECT_EQ(made->contains(p), p > 1) << p;
    }
}

TEST_F(AttribWrangleTest, GroupParameterSelectsTheLanes) {
    points(5);
    setString(node, "group", "1 3");
    setParm(node, "grouptype", 0, 3);
    run(RunOver::Points, "@P.y = 1 + @elemnum;");
    ASSERT_EQ(cook(), kNoCookFailure);
    // @elemnum is the element's own number, not its place in the selection: points 1 and 3 get 1 +
    // 1 and 1 + 3, where counting lanes would give 1 and 2. Points outside the group keep 0.
    const double y[] = {0, 2, 0, 4, 0};
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(value(AttributeOwner::Point, "P", p, 1), y[p]) << p;
    }
    setString(node, "group", "@nosuch<<");
    EXPECT_EQ(cook(), "Unsupported group pattern: @nosuch<<");
}

TEST_F(AttribWrangleTest, InputBindingsSeeInputsBeforeTheCook) {
    points(3);
    sop_test::SourceSop second(&strings, 20);
    // Two points against the three of input 0, so that the last lane reads past the end of this
    // input.
    second.setPoints({{5, 6, 7}, {8, 9, 10}});
    ASSERT_TRUE(node.connect(1, &second, 0));
    run(RunOver::Points,
        "@P.x = 10;\n@P.y = @opinput0_P.x;\n@P.z = @opinput1_P.y;\nf@m = @opinput3_P.x + 1;");
    ASSERT_EQ(cook(), kNoCookFailure);
    // Lanes 0 and 1 read the y of the matching point, and lane 2 has no such point and gets 0. An
    // input that is not connected reads as 0 as well, which is why m is 1.
    const double z[] = {6, 9, 0};
    for (int p = 0; p < 3; ++p) {
        EXPECT_EQ(value(AttributeOwner::Point, "P", p, 0), 10.0);
        // P.x was already set to 10 when this was read, but the binding still gives the input's
        // own x.
        EXPECT_EQ(value(AttributeOwner::Point, "P", p, 1), p);
        EXPECT_EQ(value(AttributeOwner::Point, "P", p, 2), z[p]);
        EXPECT_EQ(value(AttributeOwner::Point, "m", p), 1.0);
    }
}

TEST_F(AttribWrangleTest, ProgramErrorsFailTheCookAfterTheResultsAreApplied) {
    points(3);
    run(RunOver::Points,
        "@P.y = 4;\nwarning(\"low %d\", @ptnum);\nif (@ptnum > 0) error(\"bad %d\", @ptnum);");
    // Lane 1 is the first to raise an error, so its text fails the cook and is left out of the
    // messages; the error of lane 2 is listed after the warnings.
    EXPECT_EQ(cook(), "bad 1");
    EXPECT_EQ(messageTexts(node), (std::vector<std::string>{"0:low 0", "0:low 1", "0:low 2", "1:bad 2"}));
    // The height was written although the cook failed, while the cook count stays at 0.
    EXPECT_EQ(value(AttributeOwner::Point, "P", 2, 1), 4.0);
    EXPECT_EQ(node.cookCount(), 0);

    // @numpt still says 3 after addpoint, because the new point joins the output only when the
    // results are applied. It is then point 3, even though the program ended in an error.
    run(RunOver::Detail, "addpoint(0, {1, 2, 3});\nerror(\"after %d\", @numpt);");
    EXPECT_EQ(cook(), "after 3");
    ASSERT_EQ(out().pointCount(), 4);
    EXPECT_EQ(value(AttributeOwner::Point, "P", 3, 2), 3.0);

    run(RunOver::Detail, "for (int i = 0; i < 1500; ++i) warning(\"w %d\", i);");
    ASSERT_EQ(cook(), kNoCookFailure);
    const std::vector<std::string> texts = messageTexts(node);
    // 1000 kept warnings plus one notice about the 500 dropped. Reaching the limit does not fail
    // the cook.
    ASSERT_EQ(texts.size(), 1001u);
    EXPECT_EQ(texts[0], "0:w 0");
    EXPECT_EQ(texts[999], "0:w 999");
    EXPECT_EQ(texts[1000], "0:Too many wrangle messages; only the first 1000 were kept");
}

// Channel references read parameters of the node itself, resolved by name.
class AttribWrangleChannels : public AttribWrangleTest {
protected:
    void SetUp() override {
        // The base class connects the source, which points(2) below then fills.
        AttribWrangleTest::SetUp();
        ch::test::addParm(node, params::kTypeFloat, 1, "fval", {2.5});
        // Above the largest 32-bit integer, 2147483647, so that chi() has to limit it.
        ch::test::addParm(node, params::kTypeFloat, 1, "huge", {3e9});
        ch::test::addParm(node, params::kTypeFloat, 3, "vec", {1, 2, 3});
        ch::test::addParm(node, params::kTypeString, 1, "label")->strings[0] = TrackedString("tag");
        points(2);
    }

    // Declared before the manager, whose callback reaches it through this, so it also outlives the
    // manager.
    ch::test::TestResolver resolver;
    ch::Manager manager{[this](NodeBase* from, const TrackedString& path, ch::ParmRef& ref) {
        return resolver(from, path, ref);
    }};
};

TEST_F(AttribWrangleChannels, ReferencesAreEvaluatedOncePerCook) {
    node.setChannelManager(&manager);
    manager.setTime(0.5);
    run(RunOver::Points,
        "f@a = ch(\"fval\");\ni@b = chi(\"huge\");\ni@n = chi(\"fval\") + chi(\"missing\");\n"
        "v@d = chv(\"vec\");\ns@c = chs(\"label\");\nf@t = @Time;\nf@f = @Frame;");
    ASSERT_EQ(cook(), kNoCookFailure);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(value(AttributeOwner::Point, "a", p), 2.5);
        EXPECT_EQ(value(AttributeOwner::Point, "b", p), 2147483647.0);
        // chi() cuts 2.5 down to 2, and a name that does not resolve adds 0 without failing the
        // cook.
        EXPECT_EQ(value(AttributeOwner::Point, "n", p), 2.0);
        EXPECT_EQ(value(AttributeOwner::Point, "d", p, 2), 3.0);
        EXPECT_EQ(attrib_test::textOf(out(), AttributeOwner::Point, "c", p), "tag");
        EXPECT_EQ(value(AttributeOwner::Point, "t", p), 0.5);
        // Frames count from 1 at time 0, so time 0.5 is half a second of frames plus one.
        EXPECT_EQ(value(AttributeOwner::Point, "f", p), 0.5 * manager.fps() + 1);
    }
}

TEST_F(AttribWrangleChannels, WithoutAManagerReferencesAreZeroAndTimeStartsAtFrameOne) {
    run(RunOver::Detail, "f@a = ch(\"fval\");\ns@c = chs(\"label\");\nf@f = @Frame;\nf@i = @TimeInc;");
    ASSERT_EQ(cook(), kNoCookFailure);
    EXPECT_EQ(value(AttributeOwner::Detail, "a", 0), 0.0);
    EXPECT_EQ(attrib_test::textOf(out(), AttributeOwner::Detail, "c", 0), "");
    EXPECT_EQ(value(AttributeOwner::Detail, "f", 0), 1.0);
    // The division is done in float because the attribute stores a float; 1.0 / 24.0 in double
    // would differ in the low digits and fail the exact comparison.
    EXPECT_EQ(value(AttributeOwner::Detail, "i", 0), static_cast<double>(1.0f / 24.0f));
}

// Runs one lane of the executor inside a parallel run whose task group is
// cancelled first; the text the run stopped with.
std::string stopOfCancelledRun(wrangle::Executor& executor) {
    std::string stop;
    tbb::task_group_context group;
    tbb::parallel_for(
        tbb::blocked_range<int>(0, 1, 1),
        [&](const tbb::blocked_range<int>&) {
            // Cancelled from inside the body: TBB does not start the body of a loop whose group is
            // already cancelled, and the text would then stay empty.
            group.cancel_group_execution();
            try {
                executor.run(1);
            } catch (const CookError& e) {
                // Caught here so that the text gets out of the loop; an empty result means the run
                // ended without a CookError.
                stop = e.message;
            }
        },
        tbb::auto_partitioner(), group);
    return stop;
}

// A batch of a parallel run whose task group was cancelled by another
// batch's stop ends at its next step check instead of running on.
TEST(AttribWrangleStop, RunningBatchEndsWhenTheRunIsCancelled) {
    wrangle::Program program;
    std::vector<wrangle::Diagnostic> diagnostics;
    ASSERT_TRUE(wrangle::compile("while (1) {}", wrangle::CompileOptions{2}, program, diagnostics));
    wrangle::Executor executor(program, nullptr);
    const std::string stop = stopOfCancelledRun(executor);
    EXPECT_EQ(stop, "Wrangle program stopped: another batch of the run stopped");
    // The loop has no end of its own, so staying below the step limit shows that the cancel
    // stopped it and not the limit.
    EXPECT_LT(executor.steps(), wrangle::Executor::kMaxSteps);
}

// Runtime calls count their work, so a loop of costly calls reaches the
// check for a cancelled run within a few passes, as a loop of kernels does.
TEST(AttribWrangleStop, LoopOfCostlyCallsSeesTheCancelWithinAFewPasses) {
    wrangle::Program program;
    std::vector<wrangle::Diagnostic> diagnostics;
    ASSERT_TRUE(wrangle::compile("while (1) { s@s = sprintf(\"%4096.4096f\", 3e38); i@n += 1; }",
                                 wrangle::CompileOptions{0}, program, diagnostics));
    const wrangle::Binding* passes = nullptr;
    // The pass counter n is never written to any geometry here; its value has to be read from the
    // register its binding was given.
    for (const wrangle::Binding& binding : program.bindingList) {
        if (binding.name == "n") {
            passes = &binding;
        }
    }
    ASSERT_NE(passes, nullptr);
    wrangle::Executor executor(program, nullptr);
    const std::string stop = stopOfCancelledRun(executor);
    EXPECT_EQ(stop, "Wrangle program stopped: another batch of the run stopped");
    // Lane 0 counted its own passes. Were a call as wide as this sprintf counted like a cheap
    // step, many more passes would fit in before a check.
    EXPECT_LT(static_cast<int32_t>(executor.reg(passes->reg)[0]), 16);
}

// With no input the node still cooks, over empty geometry. Detail has one lane even then, so n is
// 1 + 0.
TEST_F(AttribWrangleTest, UnconnectedInputRunsOverAnEmptyOutput) {
    AttribWrangle lone{2, TrackedString("attribwrangle2"), &strings, 0};
    setParm(lone, "class", 0, static_cast<double>(RunOver::Detail));
    setString(lone, "snippet", "i@n = @numelem + @numpt;");
    ASSERT_EQ(cookFailure(lone), kNoCookFailure);
    EXPECT_EQ(lone.outputGeo(0)->pointCount(), 0);
    EXPECT_EQ(valueOf(*lone.outputGeo(0), AttributeOwner::Detail, "n", 0), 1.0);
}

}  // namespace
}  // namespace zv
