/*
 * Builds a camera and a light, grows two of the light's repeated parameter groups, saves the graph
 * as text and loads it into a second session, where the text and chosen values must match.
 */
#include <gtest/gtest.h>

#include <string>

#include "session/graph_test_support.h"

namespace zv::test {
namespace {

class GraphCameraLightTest : public GraphTest {
protected:
    // Gives the position that setMultiparmCount expects, or -1 if the node has no parameter of
    // that name.
    int32_t indexOf(int32_t id, const char* name) {
        const params::ParmsList& list = session.getNode(id)->parms();
        for (int32_t i = 0; i < list.count(); ++i) {
            if (list.parmAt(i)->name == name) {
                return i;
            }
        }
        return -1;
    }
};

TEST_F(GraphCameraLightTest, CamerasAndLightsWithTheirMultiparmsReadBackUnchanged) {
    const int32_t cam = create(0, "camera", "cam1");
    const int32_t light = create(0, "light", "key");
    ASSERT_EQ(session.getNode(light)->connect(0, session.getNode(cam), 0), true);
    parm(cam, "res").setNumeric(0, 1920);
    // The detour through float yields a double that differs from 0.9, so the saved text needs
    // enough digits to restore it.
    parm(cam, "aspect").setNumeric(0, static_cast<double>(0.9f));
    parm(cam, "projection").setNumeric(0, 1);
    ASSERT_EQ(session.setMultiparmCount(light, indexOf(light, "light_contrib"), 2), Result::Success);
    // Instance names count from 1, so with a count of 2 this is the last one.
    parm(light, "light_contribname2").setString(0, TrackedString("diffuse"));
    parm(light, "light_contribenable1").setNumeric(0, 0);
    ASSERT_EQ(session.setMultiparmCount(light, indexOf(light, "attenramp"), 4), Result::Success);
    parm(light, "attenramp4pos").setNumeric(0, 0.5);
    parm(light, "attenramp4c").setNumeric(1, 0.25);
    parm(light, "shadow_type").setNumeric(0, 2);
    const std::string saved = document();

    Session other(2);
    ASSERT_EQ(loadGraph(other, saved, false), Result::Success);
    EXPECT_EQ(message(other), "Graph loaded");
    // Equal texts cover all that was saved; the value checks below would catch something missing
    // from both.
    EXPECT_EQ(document(other), saved);
    const NodeBase* loaded = other.getNode(light);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->findParm("light_contribname2")->getString(0), "diffuse");
    EXPECT_EQ(loaded->findParm("light_contribenable1")->evalNumeric(0), 0.0);
    EXPECT_EQ(loaded->findParm("attenramp4c")->evalNumeric(1), 0.25);
    EXPECT_EQ(other.getNode(cam)->findParm("res")->evalNumeric(0), 1920);
}

}  // namespace
}  // namespace zv::test
