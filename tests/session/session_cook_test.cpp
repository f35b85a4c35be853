/*
 * Runs cooks through the session and checks which nodes cook, in what order, and what state,
 * messages and console lines they leave behind. Test operators log their names as they cook, so
 * comparing the log after a request shows both the order and the nodes that were skipped. Most
 * tests request one node and wait for it. Those that need a request to stay pending hold the API
 * lock, which the worker must have before it can cook.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "session_test_support.h"
#include "sops/network/sop_subnet.h"

namespace zv::test {
namespace {

using Log = std::vector<std::string>;

// The session reports states as plain integers, with -1 for an unknown node, so the enum values
// are cast once here.
constexpr int32_t kDone = static_cast<int32_t>(CookState::Done);
constexpr int32_t kFailed = static_cast<int32_t>(CookState::Failed);
constexpr int32_t kInitial = static_cast<int32_t>(CookState::Initial);

struct ConsoleLine {
    int32_t type;
    int32_t nodeId;
    std::string text;
};

// Reads the whole console in three steps: the count, then the records, then each message's text by
// its id. An empty console or a failed copy gives an empty list, so callers check the size before
// they index.
std::vector<ConsoleLine> consoleLines(ConsoleLog& console) {
    const int32_t count = console.countAfter(0);
    std::vector<ZV_ConsoleMessage> records(static_cast<size_t>(count));
    std::vector<ConsoleLine> lines;
    if (count == 0 || !console.copyAfter(0, records.data(), 0, count)) {
        return lines;
    }
    for (const ZV_ConsoleMessage& m : records) {
        std::string text(static_cast<size_t>(m.textLength), '\0');
        console.copyText(m.id, text.data(), m.textLength);
        // Cuts the text at its first null character, since trailing nulls would make it differ
        // from the literals in the tests.
        text.resize(std::strlen(text.c_str()));
        lines.push_back({m.type, m.nodeId, text});
    }
    return lines;
}

// /obj/geo1 with the chain a -> b -> c (c displayed).
class ChainTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        geo1 = geo("geo1");
        a = sop(geo1, "a");
        b = sop(geo1, "b");
        c = sop(geo1, "c");
        ASSERT_TRUE(session.connectInput(b, 0, a, 0));
        ASSERT_TRUE(session.connectInput(c, 0, b, 0));
        // Takes the display flag from a, so that cooking geo1 has to go through the whole chain.
        ASSERT_EQ(session.setNodeFlag(c, ZV_NODEFLAGS_DISPLAY, true), 0);
    }
    int32_t geo1 = -1, a = -1, b = -1, c = -1;
};

TEST_F(ChainTest, CooksUpstreamFirstAndOnlyWhatChanged) {
    ASSERT_EQ(cookAndWait(c), kDone);
    EXPECT_EQ(CookLog::take(), (Log{"a", "b", "c"}));
    // Each operator adds one point to what it reads, so the third one holds 3.
    EXPECT_EQ(node(c).output()->pointCount(), 3);
    EXPECT_TRUE(node(c).changed());
    // Only the requested node's state changes.
    EXPECT_EQ(session.cookState(a), kInitial);
    EXPECT_EQ(session.cookState(b), kInitial);
    EXPECT_FALSE(session.isNodeDirty(a));

    ASSERT_EQ(cookAndWait(c), kDone);
    EXPECT_EQ(CookLog::take(), Log{});
    EXPECT_FALSE(node(c).changed());

    // Cutting the link dirties b and c but not a. Only those two cook again, and c ends with 2
    // points.
    ASSERT_TRUE(session.disconnectInput(b, 0));
    EXPECT_TRUE(session.isNodeDirty(c));
    ASSERT_EQ(cookAndWait(c), kDone);
    EXPECT_EQ(CookLog::take(), (Log{"b", "c"}));
    EXPECT_EQ(node(c).output()->pointCount(), 2);
    EXPECT_EQ(session.lastCookResult(), 0);
}

TEST_F(ChainTest, OptionsAreStoredAndTakePartInTheChangeFlag) {
    ASSERT_EQ(cookAndWait(c), kDone);
    ZV_CookOptions stored = node(a).cookOptions();
    EXPECT_EQ(stored.refineCurves, 0);
    EXPECT_EQ(stored.refineDensity, 8.0f);
    EXPECT_EQ(stored.maxFaceSize, 3);

    ZV_CookOptions options = defaultCookOptions();
    options.maxFaceSize = 4;
    // The change flag compares with the cook before: maxFaceSize 4 in place of 3 sets it, the same
    // options again clear it, and switching refineCurves on sets it once more.
    ASSERT_EQ(cookAndWait(c, &options), kDone);
    EXPECT_EQ(CookLog::take(), (Log{"a", "b", "c"}));
    EXPECT_TRUE(node(c).changed());
    EXPECT_EQ(node(c).cookOptions().maxFaceSize, 4);
    ASSERT_EQ(cookAndWait(c, &options), kDone);
    EXPECT_FALSE(node(c).changed());
    options.refineCurves = 1;
    ASSERT_EQ(cookAndWait(c, &options), kDone);
    EXPECT_TRUE(node(c).changed());
}

// One way for a cook to fail and the message it must leave; `label` becomes the name of the test
// instance.
struct FailureCase {
    const char* label;
    Failure failure;
    const char* message;
};

class ChainFailureTest : public ChainTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ChainFailureTest, FailureEndsTheChainAndReachesTheConsole) {
    node(b).failure = GetParam().failure;
    ASSERT_EQ(cookAndWait(c), kFailed);
    // b logs its name before it fails, and c is never started.
    EXPECT_EQ(CookLog::take(), (Log{"a", "b"}));
    EXPECT_EQ(session.lastCookResult(), 1);
    EXPECT_EQ(session.getStatus(ZV_STATUSTYPE_COOK_STATE), 2);
    const auto messages = node(b).messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, kMessageError);
    EXPECT_EQ(messages[0].text, GetParam().message);
    // b stays dirty and uncooked while a keeps its result, which is why the retry below cooks b
    // and c but not a.
    EXPECT_TRUE(session.isNodeDirty(b));
    EXPECT_FALSE(node(b).hasCooked());
    const auto lines = consoleLines(session.console());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, ZV_CONSOLEMSG_ERROR);
    EXPECT_EQ(lines[0].nodeId, b);
    EXPECT_EQ(lines[0].text, GetParam().message);
    int32_t length = 0;
    // Composing comes first: it prepares the text and gives the length that the buffer for the
    // copy needs.
    ASSERT_TRUE(session.composeNodeCookResult(b, ZV_STATUSVERBOSITY_ERRORS, &length));
    std::string text(static_cast<size_t>(length), '\0');
    ASSERT_TRUE(session.copyComposedCookResult(text.data(), length));
    EXPECT_EQ(std::string(text.c_str()), std::string("Error: ") + GetParam().message);

    // Fixed, the next cook starts from the failed node and clears its messages.
    node(b).failure = Failure::None;
    ASSERT_EQ(cookAndWait(c), kDone);
    EXPECT_EQ(CookLog::take(), (Log{"b", "c"}));
    EXPECT_TRUE(node(b).messages().empty());
    EXPECT_EQ(session.lastCookResult(), 0);
}

// An error with text passes that text on, one without falls back to "Cook error", and another kind
// of exception gives "Cook failed".
INSTANTIATE_TEST_SUITE_P(
    Cook, ChainFailureTest,
    ::testing::Values(FailureCase{"text", Failure::CookErrorWithText, "Too many points."},
                      FailureCase{"no_text", Failure::CookErrorWithoutText, "Cook error"},
                      FailureCase{"other", Failure::OtherException, "Cook failed"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ChainTest, PrintOutputAndWarningsGoToTheConsoleInOrder) {
    // Both "\r\n" and "\n" end a line, and the final break adds no empty one. That makes two
    // printed lines, followed by one warning for the suppressed prints and one from the operator,
    // four in all.
    node(a).printed = "one\r\ntwo\n";
    node(a).warning = true;
    node(a).setSuppressedPrints(2);
    ASSERT_EQ(cookAndWait(a), kDone);
    const auto lines = consoleLines(session.console());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "one");
    EXPECT_EQ(lines[1].text, "two");
    EXPECT_EQ(lines[2].type, ZV_CONSOLEMSG_WARNING);
    EXPECT_EQ(lines[2].text, "2 more printf calls were suppressed (the limit is 1000 per cook)");
    EXPECT_EQ(lines[3].type, ZV_CONSOLEMSG_WARNING);
    EXPECT_EQ(lines[3].text, "Careful.");
    for (const ConsoleLine& line : lines) {
        EXPECT_EQ(line.nodeId, a);
    }
    // Once sent to the console, the print text and the suppressed count are reset, so they are not
    // reported again.
    EXPECT_TRUE(node(a).printText().empty());
    EXPECT_EQ(node(a).suppressedPrints(), 0);
}

TEST_F(ChainTest, CookedInputChoosesWhatCooksFirst) {
    const int32_t side = sop(geo1, "side");
    ASSERT_TRUE(session.connectInput(c, 1, side, 0));
    // c now has b on input 0 and side on input 1. Choosing input 1 means that only side cooks
    // before it, and a and b are left alone.
    node(c).chosenInput = 1;
    ASSERT_EQ(cookAndWait(c), kDone);
    EXPECT_EQ(CookLog::take(), (Log{"side", "c"}));
    // With -1 no input is chosen, so c cooks alone although b is still connected and has never
    // cooked.
    node(c).chosenInput = -1;
    ASSERT_TRUE(session.disconnectInput(c, 1));
    ASSERT_EQ(cookAndWait(c), kDone);
    EXPECT_EQ(CookLog::take(), (Log{"c"}));
}

TEST_F(ChainTest, SetGeometryCooksNoInputs) {
    auto& target = node(c);
    target.setGeometry() = std::make_shared<geo::Detail>(&session.strings());
    target.setGeometry()->setPointCount(5);
    target.setUseSetGeometry(true);
    dirtyDownstream(target.dirtyLink());
    ASSERT_EQ(cookAndWait(c), kDone);
    // The set geometry replaces the operator's own work: c counts as cooked once, yet neither its
    // cook code nor a's has run.
    EXPECT_EQ(CookLog::take(), Log{});
    EXPECT_EQ(target.output()->pointCount(), 5);
    EXPECT_EQ(target.cookCount(), 1);
    EXPECT_EQ(node(a).cookCount(), 0);
}

TEST_F(ChainTest, NetworkCooksItsDisplayedChild) {
    // The request goes to the network, but the work is done by its displayed child c and what c
    // reads.
    ASSERT_EQ(cookAndWait(geo1), kDone);
    EXPECT_EQ(CookLog::take(), (Log{"a", "b", "c"}));
    EXPECT_EQ(session.getNode(geo1)->cookCount(), 1);
    // The root has no displayed operator among its children.
    ASSERT_EQ(cookAndWait(0), kDone);
    EXPECT_EQ(CookLog::take(), Log{});
    EXPECT_EQ(session.getNode(0)->cookCount(), 1);
}

TEST_F(ChainTest, DiamondCooksEachNodeOnce) {
    const int32_t d = sop(geo1, "d");
    ASSERT_TRUE(session.connectInput(d, 0, b, 0));
    ASSERT_TRUE(session.connectInput(d, 1, a, 0));
    ASSERT_EQ(cookAndWait(d), kDone);
    // a is reached both through b and through d's second input, yet it cooks once and ahead of
    // both.
    EXPECT_EQ(CookLog::take(), (Log{"a", "b", "d"}));
}

TEST_F(SessionTest, LongChainCooksWithoutRecursion) {
    // If each node cooked its input by a nested call, a chain this long would stack up 10000 of
    // them.
    constexpr int kLength = 10000;
    const int32_t g = geo();
    std::vector<int32_t> ids;
    ids.reserve(kLength);
    for (int i = 0; i < kLength; ++i) {
        ids.push_back(sop(g, ("n" + std::to_string(i)).c_str()));
    }
    // Node i reads node i - 1. The links are made by joining pieces of equal
    // length, so that cycle tests and dirtying while building stay short.
    for (int step = 1; step < kLength; step *= 2) {
        // Each round links the first node of every second piece to the last node of the piece
        // before it. Step 1 makes node 1 read node 0 and node 3 read node 2; step 2 makes node 2
        // read node 1, which gives a piece of four. Every node but the first is linked exactly
        // once.
        for (int i = step; i < kLength; i += 2 * step) {
            ASSERT_TRUE(session.connectInput(ids[i], 0, ids[i - 1], 0));
        }
    }
    ASSERT_TRUE(session.cook(ids.back(), nullptr));
    ASSERT_TRUE(session.waitCook(ids.back(), -1));
    EXPECT_EQ(session.cookState(ids.back()), kDone);
    const Log log = CookLog::take();
    ASSERT_EQ(log.size(), static_cast<size_t>(kLength));
    EXPECT_EQ(log.front(), "n0");
    EXPECT_EQ(log.back(), "n9999");
    EXPECT_EQ(node(ids.back()).output()->pointCount(), kLength);
}

TEST_F(SessionTest, SubnetCooksItsInnerNetwork) {
    const int32_t g = geo();
    const int32_t source = sop(g, "source");
    const int32_t subnet = create(g, "subnet");
    const int32_t inner = sop(subnet, "inner");
    node(source).addedPoints = 4;
    node(inner).addedPoints = 10;
    // inner reads the subnet's first input through the inner input node "1".
    ASSERT_TRUE(session.connectInput(inner, 0, subnet + 1, 0));
    ASSERT_TRUE(session.connectInput(subnet, 0, source, 0));
    ASSERT_EQ(cookAndWait(subnet), kDone);
    // The subnet writes no name of its own; only the test operators do.
    EXPECT_EQ(CookLog::take(), (Log{"source", "inner"}));
    auto& s = node<SopSubnet>(subnet);
    // source gives 4 points and inner adds 10. Output 10 carries the same result, because the
    // displayed child feeds every output.
    EXPECT_EQ(s.output()->pointCount(), 14);
    EXPECT_EQ(s.outputGeo(10)->pointCount(), 14);
    EXPECT_EQ(s.sources()[0].node, nullptr);

    // An edit upstream reaches the inner network through the input node.
    node(source).addedPoints = 2;
    // Writing addedPoints does not tell the session anything, so the node is marked by hand
    // together with all that reads it. The next cook then gives 2 + 10 = 12 points.
    dirtyDownstream(node(source).dirtyLink());
    EXPECT_TRUE(session.isNodeDirty(subnet));
    ASSERT_EQ(cookAndWait(subnet), kDone);
    EXPECT_EQ(CookLog::take(), (Log{"source", "inner"}));
    EXPECT_EQ(s.output()->pointCount(), 12);

    // Disconnected, the inner input gives empty geometry.
    ASSERT_TRUE(session.disconnectInput(subnet, 0));
    ASSERT_EQ(cookAndWait(subnet), kDone);
    // Only the 10 points that inner adds are left.
    EXPECT_EQ(s.output()->pointCount(), 10);
}

TEST_F(SessionTest, WaitsAndQueuedRequests) {
    const int32_t g = geo();
    const int32_t a = sop(g, "a");
    const int32_t b = sop(g, "b");
    EXPECT_FALSE(session.waitCook(9999, 0));
    EXPECT_FALSE(session.cook(9999, nullptr));
    EXPECT_EQ(session.cookState(9999), -1);
    {
        // While this thread holds the API lock, the worker can take a job but cannot run it. That
        // keeps a active and b queued for as long as the block lasts.
        std::lock_guard hold(session.apiMutex());
        ASSERT_TRUE(session.cook(a, nullptr));
        // Without this wait, a might still sit in the queue itself and the counts below would vary
        // from run to run.
        waitUntilActive();
        ASSERT_TRUE(session.cook(b, nullptr));
        // A second request for b joins the one already queued, so the count is 1 and not 2.
        ASSERT_TRUE(session.cook(b, nullptr));
        EXPECT_EQ(session.queuedCount(), 1);
        EXPECT_EQ(session.getStatus(ZV_STATUSTYPE_COOK_STATE), 4);
        EXPECT_EQ(session.composeStatusString(ZV_STATUSTYPE_COOK_STATE, 0), "Cooking (queued: 1, active: 1)");
        // A timeout of 0 looks without waiting, and 30 runs out with the lock still held. A wait
        // without limit must stay outside this block: the worker could never finish while this
        // thread holds the lock.
        EXPECT_FALSE(session.waitCook(a, 0));
        EXPECT_FALSE(session.waitCook(b, 0));
        EXPECT_FALSE(session.waitCook(b, 30));
        EXPECT_EQ(session.cookState(b), static_cast<int32_t>(CookState::Queued));
    }
    EXPECT_TRUE(session.waitCook(b, -1));
    EXPECT_TRUE(session.waitCook(a, 0));
    EXPECT_EQ(session.cookState(a), kDone);
    EXPECT_EQ(session.cookState(b), kDone);
    // The requests run in the order they were made, and b cooks once although it was asked for
    // twice.
    EXPECT_EQ(CookLog::take(), (Log{"a", "b"}));
    EXPECT_EQ(session.queuedCount(), 0);
    EXPECT_EQ(session.sessionCookState(), 0);
}

TEST_F(SessionTest, RequestDuringItsOwnCookEndsQueued) {
    const int32_t g = geo();
    const int32_t a = sop(g, "a");
    {
        std::lock_guard hold(session.apiMutex());
        ASSERT_TRUE(session.cook(a, nullptr));
        waitUntilActive();
        // The worker holds the job and waits for the API lock: a new request
        // for the same node waits behind it.
        ASSERT_TRUE(session.cook(a, nullptr));
    }
    ASSERT_TRUE(session.waitCook(a, -1));
    EXPECT_EQ(session.cookState(a), kDone);
    // The first job cooks a, and the one queued behind it finds a clean, so the name is logged
    // once.
    EXPECT_EQ(CookLog::take(), (Log{"a"}));
}

TEST_F(SessionTest, InputsCookNowWithoutStateChanges) {
    const int32_t g = geo();
    const int32_t a = sop(g, "a");
    const int32_t b = sop(g, "b");
    const int32_t c = sop(g, "c");
    ASSERT_TRUE(session.connectInput(c, 0, a, 0));
    ASSERT_TRUE(session.connectInput(c, 1, b, 0));
    node(a).failure = Failure::CookErrorWithText;
    {
        std::lock_guard hold(session.apiMutex());
        // Cooks within this call, under the caller's lock and not through the queue, so the log
        // can be read right after it returns.
        session.cookNodeInputs(c);
    }
    // The failure of a does not keep b from cooking, as neither reads the other. It shows up as
    // one console line, while c's state and the last cook result stay untouched.
    EXPECT_EQ(CookLog::take(), (Log{"a", "b"}));
    EXPECT_EQ(session.cookState(c), kInitial);
    EXPECT_EQ(session.lastCookResult(), 0);
    EXPECT_EQ(consoleLines(session.console()).size(), 1u);
}

}  // namespace
}  // namespace zv::test
