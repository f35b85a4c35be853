// The draw-polyline tool on a real Add node: point entries, stroke patterns, closing and the guide.
#include <gtest/gtest.h>
#include <zorvan.h>

#include <string>
#include <vector>

#include "engine/capi.h"
#include "engine/main_engine.h"
#include "viewport/add_polyline.h"

using namespace zorvan3DView;

namespace {

// The tool under test and the direct C API calls of the helpers work on the same add node in one
// engine session. A test can therefore write with one and read the effect with the other.
class AddPolylineTest : public ::testing::Test {
protected:
    // The order matters: the session comes from the started engine, the add node needs geo as its
    // parent, and the tool is pointed at the node last, once its id is known.
    void SetUp() override {
        engine.initEngine();
        ASSERT_EQ(zvCreateNode(session(), 0, "geo", "geo1", 0, &geo), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvCreateNode(session(), geo, "add", "add1", 0, &add), ZV_RESULT_SUCCESS);
        tool.setNode(add);
    }

    unsigned session() { return engine.getSession(); }

    // Looks the name up again for each call, so value positions are not carried over a change in
    // the number of entries. A missing name is recorded as a failure, and a zeroed record lets the
    // test run on.
    ZV_ParmInfo parm(const std::string& name) {
        const std::optional<ZV_ParmInfo> found = tool.findParm(name);
        EXPECT_TRUE(found.has_value()) << name;
        return found.value_or(ZV_ParmInfo{});
    }

    int intOf(const std::string& name) { return tool.intValue(parm(name)); }

    // A string parameter yields a handle first. The text behind it is then resolved through the
    // same session.
    std::string textOf(const std::string& name) {
        int32_t handle = -1;
        EXPECT_EQ(zvGetParmStringValues(session(), add, 0, &handle, parm(name).stringValueStart, 1),
                  ZV_RESULT_SUCCESS);
        return CApi(session()).text(handle).toStdString();
    }

    void setText(const std::string& name, const char* text) {
        ASSERT_EQ(zvSetParmStringValue(session(), add, text, parm(name).id, 0), ZV_RESULT_SUCCESS);
    }

    // Adds point entries outside the tool.
    void addPoints(int count) { tool.setInt("points", intOf("points") + count); }

    void append(int times) {
        for (int i = 0; i < times; ++i) {
            ASSERT_TRUE(tool.appendPoint(0.5f * i, 1.0f, -2.0f));
        }
    }

    MainEngine engine;
    // Declared after engine because it is constructed with the engine's address.
    AddPolyline tool{&engine};
    ZV_NodeId geo = -1;
    ZV_NodeId add = -1;
};

// Trace of the numbers: 4 outside points are 0-3, the tool adds 4-6, outside points take 7-8, the
// tool adds 9, an outside point takes 10, and the tool adds 11-12. Points added outside the tool
// leave gaps in the pattern but do not end the stroke.
TEST_F(AddPolylineTest, StrokesBecomeRunPatterns) {
    addPoints(4);
    append(3);
    addPoints(2);
    append(1);
    addPoints(1);
    append(2);
    EXPECT_EQ(textOf("prim0"), "4-6 9 11-12");
    EXPECT_EQ(intOf("points"), 13);
    EXPECT_EQ(intOf("prims"), 1);
    EXPECT_EQ(intOf("switcher1"), 0);
    // Point 12 comes from the second call of the last append(2), where i is 1, hence x = 0.5.
    const ZV_ParmInfo position = parm("pt12");
    float xyz[3] = {};
    ASSERT_EQ(zvGetParmFloatValues(session(), add, xyz, position.floatValueStart, 3), ZV_RESULT_SUCCESS);
    EXPECT_FLOAT_EQ(xyz[0], 0.5f);
    EXPECT_FLOAT_EQ(xyz[1], 1.0f);
    EXPECT_FLOAT_EQ(xyz[2], -2.0f);

    // Finishing makes the next tool point open a new polygon entry. The outside point takes number
    // 13, so the new stroke starts at 14.
    tool.finish();
    addPoints(1);
    append(1);
    EXPECT_EQ(intOf("prims"), 2);
    EXPECT_EQ(textOf("prim1"), "14");
}

// The loop is closed by naming point 0 again at the end of the pattern. The closed0 toggle stays
// off and no fourth point is created.
TEST_F(AddPolylineTest, ClosingRepeatsTheFirstPoint) {
    append(3);
    EXPECT_EQ(tool.strokePointCount(), 3);
    ASSERT_TRUE(tool.close());
    EXPECT_EQ(textOf("prim0"), "0-2 0");
    EXPECT_EQ(intOf("closed0"), 0);
    EXPECT_FALSE(tool.strokeInProgress());
    EXPECT_EQ(tool.strokePointCount(), 0);
    // Nothing in progress: nothing changes.
    EXPECT_FALSE(tool.close());
    EXPECT_EQ(textOf("prim0"), "0-2 0");
    EXPECT_EQ(intOf("prims"), 1);
    EXPECT_EQ(intOf("points"), 3);
}

// Blanks and tabs count as an empty entry, so the stroke takes over prim0 rather than adding
// prim1. Once prim0 holds a pattern, the next stroke has to add an entry.
TEST_F(AddPolylineTest, ABlankLastEntryIsReused) {
    setText("prim0", " \t ");
    append(1);
    EXPECT_EQ(intOf("prims"), 1);
    EXPECT_EQ(textOf("prim0"), "0");
    tool.finish();
    append(1);
    EXPECT_EQ(intOf("prims"), 2);
    EXPECT_EQ(textOf("prim0"), "0");
    EXPECT_EQ(textOf("prim1"), "1");
}

TEST_F(AddPolylineTest, SetNodeDropsTheStrokeOnlyForAnotherNode) {
    append(2);
    // Setting the same node again must not break the stroke: the next point extends the run to
    // 0-2.
    tool.setNode(add);
    EXPECT_EQ(tool.strokePointCount(), 2);
    append(1);
    EXPECT_EQ(textOf("prim0"), "0-2");
    ZV_NodeId other = -1;
    ASSERT_EQ(zvCreateNode(session(), geo, "add", "add2", 0, &other), ZV_RESULT_SUCCESS);
    // Another node drops what the tool remembers of the stroke, but the pattern already written to
    // the first node stays there.
    tool.setNode(other);
    EXPECT_FALSE(tool.strokeInProgress());
    EXPECT_EQ(tool.strokePointCount(), 0);
    EXPECT_FALSE(tool.close());
    tool.setNode(add);
    EXPECT_EQ(textOf("prim0"), "0-2");
    EXPECT_EQ(intOf("prims"), 1);
}

TEST_F(AddPolylineTest, WithoutANodeNothingIsWritten) {
    AddPolyline idle(&engine);
    EXPECT_FALSE(idle.appendPoint(0, 0, 0));
    EXPECT_FALSE(idle.findParm("points").has_value());
    EXPECT_TRUE(idle.guide().points.empty());
    EXPECT_EQ(intOf("points"), 0);
}

// Counting has to work around settings that change the output. They are given values beforehand
// and read back afterwards, so a setting left altered by the count shows up.
TEST_F(AddPolylineTest, PointCountRestoresTheParameters) {
    tool.setInt("keep", 0);
    tool.setInt("remove", 1);
    tool.setInt("switcher1", 1);
    tool.setInt("add", 2);
    setText("group", "pick me");
    addPoints(5);
    // With "remove" on and no polygons the node would output nothing.
    EXPECT_EQ(tool.outputPointCount(), 5);
    EXPECT_EQ(intOf("keep"), 0);
    EXPECT_EQ(intOf("remove"), 1);
    EXPECT_EQ(intOf("switcher1"), 1);
    EXPECT_EQ(intOf("add"), 2);
    EXPECT_EQ(textOf("group"), "pick me");
}

TEST_F(AddPolylineTest, GuideReadsEnabledPointsAndOwnNumbers) {
    ZV_NodeId box = -1;
    ASSERT_EQ(zvCreateNode(session(), geo, "box", "box1", 0, &box), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvConnectNodeInput(session(), add, 0, box, 0), ZV_RESULT_SUCCESS);
    // Taken before the node has points of its own, so this is the number at which its own points
    // begin in the output.
    const int input = tool.outputPointCount();
    ASSERT_GT(input, 2);
    append(6);  // output points input to input + 5
    tool.finish();
    tool.setInt("usept1", 0);  // output numbers move: the five enabled points are input to input + 4
    tool.setInt("prims", 3);
    // Turns a guide index into the output number a pattern would use, so n(0) is the node's first
    // enabled point.
    auto n = [input](int k) {
        return std::to_string(input + k);
    };
    // Numbers below input belong to the box and are left out, so the first range gives 0 and 1.
    // The descending range gives 4, 3, 2, the malformed tokens add nothing, and the last number
    // gives 1 again.
    const std::string first = "0-" + n(1) + " " + n(4) + "-" + n(2) + " 2- -3 1-2-3 x " + n(1);
    setText("prim0", first.c_str());
    // The huge range must be cut to the points that exist, which leaves 0 to 4.
    setText("prim1", "0-2000000000");
    // This range ends just before the node's own points, so it yields no primitive and the guide
    // holds two for three entries.
    setText("prim2", ("0-" + n(-1)).c_str());
    tool.setInt("closed1", 1);
    const zorvan3DView::OGLView::Guide guide = tool.guide();
    ASSERT_EQ(guide.points.size(), 5u);
    EXPECT_FLOAT_EQ(guide.points[0].x, 0.0f);
    EXPECT_FLOAT_EQ(guide.points[1].x, 1.0f);  // the point of instance 2
    EXPECT_FLOAT_EQ(guide.points[1].z, -2.0f);
    ASSERT_EQ(guide.primitives.size(), 2u);
    EXPECT_EQ(guide.primitives[0], (std::vector<int>{0, 1, 4, 3, 2, 1}));
    EXPECT_EQ(guide.primitives[1], (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(guide.closed, (std::vector<bool>{false, true}));
}

TEST_F(AddPolylineTest, GuideOfANodeWithoutPointsIsEmpty) {
    EXPECT_TRUE(tool.guide().points.empty());
    EXPECT_TRUE(tool.guide().primitives.empty());
}

}  // namespace
