// The Voronoi fracture through the C API: a box of side 2 cut into octants
// by the corners of a unit box, and its constraint network read through a
// node on the fracture's second output.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "operator_document.h"

namespace {

// The helpers check their API calls with EXPECT, so a failed call is recorded and the test runs on
// with whatever the buffers were prefilled with.
class VoronoiFractureCalls : public OperatorDocument {
protected:
    // Returns the fracture; network becomes the node on its output 1.
    ZV_NodeId loadOctants(ZV_NodeId& network) {
        // The corners sit at ±0.5 on each axis, so the planes halfway between neighbours are x =
        // 0, y = 0 and z = 0, which cut the box into eight unit cubes.
        const std::string doc =
            R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"},)"
            R"({"path": "/obj/g/rock", "type": "box", "parms": {"size": [2, 2, 2], "divrate": [2, 2, 2]}},)"
            R"({"path": "/obj/g/corners", "type": "box", "parms": {"divrate": [2, 2, 2]}},)"
            R"({"path": "/obj/g/vf", "type": "voronoifracture", "inputs": [)"
            R"({"input": 0, "from": "/obj/g/rock", "output": 0}, {"input": 1, "from": "/obj/g/corners", "output": 0}]},)"
            R"({"path": "/obj/g/net", "type": "null", "inputs": [{"input": 0, "from": "/obj/g/vf", "output": 1}]}]})";
        EXPECT_EQ(zvLoadGraphString(session, doc.c_str(), 0), ZV_RESULT_SUCCESS);
        int32_t count = 0;
        EXPECT_EQ(zvComposeChildNodeList(session, 0, -1, -1, 1, &count), ZV_RESULT_SUCCESS);
        std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
        EXPECT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
        // Relies on the composed list ending with vf and then net, as the document does. A node
        // added after net would shift both results.
        network = ids.back();
        return ids[ids.size() - 2];
    }

    ZV_PartInfo part(ZV_NodeId node) {
        ZV_PartInfo out{};
        EXPECT_EQ(zvGetPartInfo(session, node, 0, &out), ZV_RESULT_SUCCESS);
        return out;
    }

    std::vector<float> floats(ZV_NodeId node, int32_t owner, const char* name, int32_t count, int32_t size) {
        ZV_AttributeInfo info{};
        info.owner = owner;
        // Tuples lie flat, so 8 points of size 3 take 24 floats. The prefill is far outside the
        // expected values, so an unwritten element fails the later checks.
        std::vector<float> out(static_cast<size_t>(size * count), -1e30f);
        EXPECT_EQ(zvGetAttributeFloatData(session, node, 0, name, &info, size, out.data(), 0, count),
                  ZV_RESULT_SUCCESS)
            << name;
        return out;
    }

    std::vector<int32_t> handles(ZV_NodeId node, int32_t owner, const char* name, int32_t count) {
        ZV_AttributeInfo info{};
        info.owner = owner;
        // These are string handles, not text; the caller turns each into a string with text().
        std::vector<int32_t> out(static_cast<size_t>(count), -1);
        EXPECT_EQ(zvGetAttributeStringData(session, node, 0, name, &info, out.data(), 0, count),
                  ZV_RESULT_SUCCESS);
        return out;
    }

    std::vector<int32_t> members(ZV_NodeId node, const char* group, int32_t count) {
        std::vector<int32_t> out(static_cast<size_t>(count), -1);
        EXPECT_EQ(
            zvGetGroupMembership(session, node, 0, ZV_GROUPTYPE_PRIM, group, nullptr, out.data(), 0, count),
            ZV_RESULT_SUCCESS)
            << group;
        return out;
    }
};

TEST_F(VoronoiFractureCalls, OctantsOfABox) {
    ZV_NodeId net = -1;
    const ZV_NodeId vf = loadOctants(net);
    ZV_CookOptions options = zvCookOptions_Create();
    options.maxFaceSize = 4;
    ASSERT_EQ(zvCookNode(session, vf, &options), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvWaitCook(session, vf, -1), ZV_RESULT_SUCCESS);
    ASSERT_EQ(cookState(vf), 3) << cookResult(vf);
    const ZV_PartInfo pieces = part(vf);
    // Six faces each cut in four, and three interior quads per octant.
    ASSERT_EQ(pieces.faceCount, 48);
    // The set folds the 48 per-face names into the distinct ones, so the order of the faces
    // doesn't matter.
    std::set<std::string> names;
    for (const int32_t h : handles(vf, ZV_ATTROWNER_PRIM, "name", pieces.faceCount)) {
        names.insert(text(h));
    }
    EXPECT_EQ(names, (std::set<std::string>{"piece0", "piece1", "piece2", "piece3", "piece4", "piece5",
                                            "piece6", "piece7"}));
    const std::vector<int32_t> inside = members(vf, "inside", pieces.faceCount);
    const std::vector<int32_t> outside = members(vf, "outside", pieces.faceCount);
    int insideCount = 0;
    for (int32_t f = 0; f < pieces.faceCount; ++f) {
        // Membership is 0 or 1, so unequal values mean that a face is in exactly one of the two
        // groups, and the sum below counts the inside faces.
        EXPECT_NE(inside[static_cast<size_t>(f)], outside[static_cast<size_t>(f)]) << "face " << f;
        insideCount += inside[static_cast<size_t>(f)];
    }
    // Eight octants with three interior quads each; the other 24 faces are the box's own surface.
    EXPECT_EQ(insideCount, 24);

    ASSERT_EQ(cook(net), 3) << cookResult(net);
    const ZV_PartInfo network = part(net);
    // One line for each pair of octants that share a face: 8 octants with 3 neighbours each,
    // halved because each pair is counted twice.
    ASSERT_EQ(network.faceCount, 12);
    const std::vector<float> rest = floats(net, ZV_ATTROWNER_PRIM, "restlength", 12, 1);
    for (const float r : rest) {
        // Neighbouring corners differ on one axis only, from -0.5 to 0.5, hence a length of 1.
        EXPECT_NEAR(r, 1.0f, 1e-6f);
    }
    const std::vector<float> p = floats(net, ZV_ATTROWNER_POINT, "P", network.pointCount, 3);
    std::set<std::array<float, 3>> ends;
    for (size_t i = 0; i + 2 < p.size(); i += 3) {
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(std::fabs(p[i + k]), 0.5f, 1e-6f) << "point " << i / 3;
        }
        // Lines that meet at a corner may each bring their own point there. The set merges them
        // only if their coordinates compare exactly equal, without the tolerance used above.
        ends.insert({p[i], p[i + 1], p[i + 2]});
    }
    // Three coordinates of ±0.5 allow eight sign combinations, one for each corner of the unit
    // box.
    EXPECT_EQ(ends.size(), 8u);
}

}  // namespace
