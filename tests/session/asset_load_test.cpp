/*
 * Saves subnets as asset text and loads them back into a live session, checking what is rebuilt,
 * what is refused and what gets cooked. Tests that need a valid document take it from asset(),
 * while those about bad input write the JSON by hand. Each load's outcome is read in three places:
 * the returned code, the last API message and the node table. The failure tests also compare the
 * node count with the one taken before, so that a node left behind would show.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "session/asset_test_support.h"

namespace zv::test {
namespace {

class AssetLoadTest : public AssetTest {
protected:
    // The lookup runs under the node table mutex, which childByNameLocked expects its caller to
    // hold. A name that isn't found gives a negative id.
    int32_t childOf(int32_t parent, const char* name) {
        std::lock_guard lock(session.nodeTableMutex());
        return session.childByNameLocked(parent, name);
    }
    size_t nodeCount() { return session.composeChildNodeList(0, 0, 0, true).size(); }
    // Uses EXPECT because a fatal ASSERT can't stand in a function that returns a value. After a
    // failed load the test therefore goes on with whatever id holds.
    int32_t load(const std::string& text, int32_t parent, bool cook = false) {
        int32_t id = -1;
        EXPECT_EQ(session.loadAsset(text, parent, cook, &id), Result::Success) << message();
        return id;
    }
};

// subnet1 holds "a" fed by its second input node and "b" whose scale reads
// a's through an absolute path.
TEST_F(AssetLoadTest, AssetRebuildsItsSubnetInAnotherNetwork) {
    const int32_t a = create(subnet1, "xform", "a");
    const int32_t b = create(subnet1, "xform", "b");
    ASSERT_EQ(session.connectInput(a, 0, subnetInput(subnet1, 1), 0), Result::Success);
    ASSERT_EQ(session.connectInput(b, 0, a, 0), Result::Success);
    parm(a, "scale").setNumeric(0, 3.5);
    // b's scale is twice that of the "a" its path finds. Saving writes the path as ../a/scale,
    // which lets a loaded copy refer to its own "a".
    setExpression(b, "scale", 0, "ch(\"/obj/geo1/subnet1/a/scale\") * 2");
    const std::string saved = asset(subnet1);

    const int32_t geo2 = geo("geo2");
    // A reference made before the load finds the node the load makes.
    const int32_t watcher = create(geo1, "xform", "watcher");
    setExpression(watcher, "scale", 0, "ch(\"/obj/geo2/subnet1/a/scale\")");
    const int32_t copy = load(saved, geo2);
    EXPECT_EQ(message(), "Asset loaded");
    EXPECT_EQ(session.parentId(copy), geo2);
    EXPECT_EQ(session.getNode(copy)->name(), "subnet1");
    // The copy saves to the same text although it lives in geo2, since document paths start at the
    // subnet's name and not at its parent.
    EXPECT_EQ(asset(copy), saved);
    const int32_t a2 = childOf(copy, "a");
    const int32_t b2 = childOf(copy, "b");
    ASSERT_GE(a2, 0);
    ASSERT_GE(b2, 0);
    EXPECT_EQ(session.getNode(a2)->inputs()[0].source, session.getNode(subnetInput(copy, 1)));
    EXPECT_EQ(session.getNode(b2)->inputs()[0].source, session.getNode(a2));
    // The relative reference reads the new "a", not the old one.
    parm(a2, "scale").setNumeric(0, 1.25);
    // 1.25 * 2 = 2.5. If the copy still read the first "a", whose scale is 3.5, this would be 7.
    EXPECT_DOUBLE_EQ(session.getNode(b2)->findParm("scale")->evalNumeric(0), 2.5);
    EXPECT_DOUBLE_EQ(parm(watcher, "scale").evalNumeric(0), 1.25);
}

// geo1 already holds subnet1, so the two loads give subnet2 and subnet3. The returned id tells the
// caller which node was made, and a null pointer is accepted when the id isn't wanted.
TEST_F(AssetLoadTest, TakenNameGivesAFreeOneAndItsId) {
    const int32_t a = create(subnet1, "null", "a");
    const std::string saved = asset(subnet1);
    int32_t id = -1;
    ASSERT_EQ(session.loadAsset(saved, geo1, false, &id), Result::Success);
    EXPECT_EQ(session.getNode(id)->name(), "subnet2");
    EXPECT_EQ(childOf(geo1, "subnet2"), id);
    EXPECT_GE(childOf(id, "a"), 0);
    EXPECT_EQ(childOf(subnet1, "a"), a);
    EXPECT_EQ(session.loadAsset(saved, geo1, false, nullptr), Result::Success);
    EXPECT_GE(childOf(geo1, "subnet3"), 0);
}

TEST_F(AssetLoadTest, RefusedDocumentsCreateNothing) {
    const std::string head = "{\"format\": \"zorvan.asset\", \"version\": 1, \"nodes\": ";
    const std::string subnet = "{\"path\": \"s\", \"type\": \"subnet\"}";
    const std::string graph = document();
    struct Case {
        std::string text;
        const char* message;
    };
    // The version must be the integer 1, so 1.0 is refused, and type names are matched with their
    // case. The zero character is written as a JSON escape, so it enters the name only when the
    // text is parsed. In the rows that begin with a valid subnet the second node is at fault,
    // which shows that one bad entry refuses the whole document.
    const Case cases[] = {
        {"{\"format\": ", "Invalid JSON."},
        {"", "Invalid JSON."},
        {"{\"version\": 1, \"nodes\": []}", "Not a zorvan asset."},
        {graph, "Not a zorvan asset."},
        {"{\"format\": \"zorvan.asset\", \"version\": 2, \"nodes\": []}", "Unsupported asset version."},
        {"{\"format\": \"zorvan.asset\", \"version\": 1.0, \"nodes\": []}", "Unsupported asset version."},
        {"{\"format\": \"zorvan.asset\", \"version\": 1}", "No nodes in the asset."},
        {head + "{}}", "No nodes in the asset."},
        {head + "[{\"path\": \"/s\", \"type\": \"subnet\"}]}", "Invalid node path."},
        {head + "[" + subnet + ", {\"path\": \"s/a/\", \"type\": \"null\"}]}", "Invalid node path."},
        {head + "[" + subnet + ", {\"path\": \"s/a\\u0000b\", \"type\": \"null\"}]}", "Invalid node path."},
        {head + "[{\"path\": \"s\", \"type\": \"subnet\", \"parms\": {\"a\\u0000\": 1}}]}",
         "Invalid parameter name."},
        {head + "[{\"type\": \"subnet\"}]}", "Node without path or type."},
        {head + "[]}", "The asset must start with a SOP subnet."},
        {head + "[{\"path\": \"s\", \"type\": \"Subnet\"}]}", "The asset must start with a SOP subnet."},
        {head + "[{\"path\": \"s\", \"type\": \"network\"}]}", "The asset must start with a SOP subnet."},
        {head + "[{\"path\": \"x/s\", \"type\": \"subnet\"}]}", "The asset must start with a SOP subnet."},
        {head + "[" + subnet + ", {\"path\": \"t\", \"type\": \"null\"}]}",
         "The asset must contain a single SOP subnet."},
    };
    const size_t before = nodeCount();
    for (const Case& row : cases) {
        // A marker unlike the -1 used for "no node", so that even a write of -1 on failure would
        // be noticed.
        int32_t id = -7;
        EXPECT_EQ(session.loadAsset(row.text, geo1, true, &id), Result::Failure) << row.text;
        EXPECT_EQ(message(), row.message) << row.text;
        EXPECT_EQ(id, -7);
        EXPECT_EQ(nodeCount(), before) << row.text;
    }
    // The loads asked for a cook, yet a refused one must not queue a job.
    EXPECT_EQ(session.queuedCount() + session.activeCount(), 0);
}

// These documents pass the checks on their content. The failure comes from making the subnet
// itself, and loadAsset hands on the code of that step. The refused parents are 0, a negative id,
// an unknown id and a box, which can't hold nodes.
TEST_F(AssetLoadTest, SubnetThatCannotBeMadeFailsWithItsCreationCode) {
    create(subnet1, "null", "a");
    const std::string saved = asset(subnet1);
    const int32_t box = create(geo1, "box", "box1");
    const size_t before = nodeCount();
    struct Case {
        int32_t parent;
        Result code;
    };
    for (const Case& row : {Case{0, Result::InvalidNode}, Case{-1, Result::InvalidNode},
                            Case{987654, Result::InvalidNode}, Case{box, Result::InvalidNode}}) {
        int32_t id = -7;
        EXPECT_EQ(session.loadAsset(saved, row.parent, false, &id), row.code) << row.parent;
        EXPECT_EQ(message(), "Cannot create the asset subnet in this network.");
        EXPECT_EQ(id, -7);
        EXPECT_EQ(nodeCount(), before);
    }
    // The space gets past the path check, as the message below shows, but is refused as a node
    // name. The parent is valid here, hence InvalidArgument and not InvalidNode.
    const std::string badName =
        "{\"format\": \"zorvan.asset\", \"version\": 1, \"nodes\": [{\"path\": \"s p\", \"type\": "
        "\"subnet\"}, {\"path\": \"s p/a\", \"type\": \"null\"}]}";
    EXPECT_EQ(session.loadAsset(badName, geo1, false, nullptr), Result::InvalidArgument);
    EXPECT_EQ(message(), "Cannot create the asset subnet in this network.");
    EXPECT_EQ(nodeCount(), before);
}

// A failure inside the subnet doesn't undo the load. s/zz has an unknown type, so the input of s/n
// that names it can't be connected either; both are reported, and s/n is still made, without that
// input.
TEST_F(AssetLoadTest, InnerNodesThatCannotBeMadeAreWarnings) {
    const std::string text =
        "{\"format\": \"zorvan.asset\", \"version\": 1, \"nodes\": [{\"path\": \"s\", \"type\": \"subnet\"}, "
        "{\"path\": \"s/zz\", \"type\": \"nosuchtype\"}, {\"path\": \"s/n\", \"type\": \"null\", "
        "\"inputs\": [{\"input\": 0, \"from\": \"s/zz\", \"output\": 0}]}]}";
    const int32_t id = load(text, geo1);
    EXPECT_EQ(message(), "Asset loaded with warnings: Cannot create s/zz. Cannot connect s/n. ");
    EXPECT_GE(childOf(id, "n"), 0);
    EXPECT_LT(childOf(id, "zz"), 0);
}

TEST_F(AssetLoadTest, CookFlagQueuesTheSubnetAlone) {
    const int32_t a = create(subnet1, "box", "a");
    create(subnet1, "xform", "b");
    ASSERT_EQ(session.setNodeFlag(a, kFlagDisplay, true), Result::Success);
    const std::string saved = asset(subnet1);
    const int32_t quiet = load(saved, geo1, false);
    EXPECT_EQ(session.queuedCount() + session.activeCount(), 0);
    int32_t id = -1;
    {
        // The worker needs the API mutex, so the queued job waits.
        std::lock_guard lock(session.apiMutex());
        ASSERT_EQ(session.loadAsset(saved, geo1, true, &id), Result::Success);
        // The worker takes the one job and blocks; a second job would stay queued.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The deadline keeps a stuck queue from hanging the test; the count checked next then
        // reports it.
        while (session.queuedCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
        EXPECT_EQ(session.queuedCount(), 0);
        EXPECT_EQ(session.activeCount(), 1);
        // A job already taken by the worker still reads Queued while it waits for the mutex. The
        // inner box must not, since it is no job of its own.
        EXPECT_EQ(session.cookState(id), static_cast<int32_t>(CookState::Queued));
        EXPECT_NE(session.cookState(childOf(id, "a")), static_cast<int32_t>(CookState::Queued));
        EXPECT_NE(session.cookState(quiet), static_cast<int32_t>(CookState::Queued));
    }
    // Has to come after the lock's scope ends, or the worker could not finish the job.
    ASSERT_EQ(session.waitCook(id, 20000), Result::Success);
    EXPECT_EQ(session.cookState(id), static_cast<int32_t>(CookState::Done));
    EXPECT_EQ(session.queuedCount() + session.activeCount(), 0);
}

// A subnet whose box follows the timeline variables saves and loads alike under every timeline, and the
// load leaves the timeline as it was.
TEST_F(AssetLoadTest, AssetsIgnoreTheTimelineInAnyOrderAndAtAnyRate) {
    const int32_t a = create(subnet1, "box", "a");
    ASSERT_EQ(session.setNodeFlag(a, kFlagDisplay, true), Result::Success);
    // abs() + 1 stays at least 1 whichever end comes first: frames 24 and 72 give 49 in both
    // orders. The second expression takes the sign of the rate and is zero at a rate of zero.
    setExpression(a, "size", 0, "abs($FEND - $FSTART) + 1");
    setExpression(a, "size", 1, "$FPS / 10");
    const std::string saved = asset(subnet1);
    const TimelineOptions timelines[] = {{24, 3, 1}, {-5, 0, 4}, {0, 2, -2}, {-0.25, -1, -3}};
    for (const TimelineOptions& timeline : timelines) {
        SCOPED_TRACE(timeline.fps);
        ASSERT_EQ(session.setTimelineOptions(&timeline), Result::Success);
        // Expressions are saved as text and not as their current values, so the document doesn't
        // change with the timeline.
        EXPECT_EQ(asset(subnet1), saved);
        const int32_t copy = load(saved, geo1, true);
        ASSERT_EQ(session.waitCook(copy, 20000), Result::Success);
        EXPECT_EQ(session.cookState(copy), static_cast<int32_t>(CookState::Done)) << message();
        TimelineOptions now{};
        session.getTimelineOptions(&now);
        EXPECT_EQ(now.fps, timeline.fps);
        EXPECT_EQ(now.startTime, timeline.startTime);
        EXPECT_EQ(now.endTime, timeline.endTime);
    }
}

}  // namespace
}  // namespace zv::test
