// The orient-along-curve operator through the C API: its input label, its
// failures as composed cook results, and its default outputs on a circle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capi_test_support.h"

namespace {

// The circle and the operator sit side by side under one geo and start unwired, so a test that
// needs input must connect input 0 itself, and the unconnected failure can be checked first.
class OrientAlongCurveCalls : public CapiSession {
protected:
    void SetUp() override {
        CapiSession::SetUp();
        geo = create(0, "geo", "g");
        circle = create(geo, "circle", "circle1");
        node = create(geo, "orientalongcurve", "orient1");
    }

    // Cooks the node and returns its state (3 done, 4 failed).
    int32_t cook() {
        // These calls are expected to succeed even when the operator fails, because the failure
        // shows only in the state; callers must therefore compare the returned value with 3 or 4.
        EXPECT_EQ(zvCookNode(session, node, nullptr), ZV_RESULT_SUCCESS);
        EXPECT_EQ(zvWaitCook(session, node, -1), ZV_RESULT_SUCCESS);
        int32_t state = -1;
        EXPECT_EQ(zvGetCookState(session, node, &state), ZV_RESULT_SUCCESS);
        return state;
    }

    // Composing comes first, since it yields the length that sizes the buffer for the second call.
    // The string keeps the full composed length, so callers search it with find instead of
    // comparing it whole.
    std::string cookResult() {
        int32_t length = 0;
        EXPECT_EQ(zvComposeNodeCookResult(session, node, ZV_STATUSVERBOSITY_ALL, &length), ZV_RESULT_SUCCESS);
        std::string out(static_cast<size_t>(length), '\0');
        EXPECT_EQ(zvGetComposedNodeCookResult(session, out.data(), length), ZV_RESULT_SUCCESS);
        return out;
    }

    // "group" is the first parameter.
    void setGroup(const char* pattern) {
        // ASSERT leaves only this helper, so a test goes on with the old group after a refused
        // write.
        ASSERT_EQ(zvSetParmStringValue(session, node, pattern, 0, 0), ZV_RESULT_SUCCESS);
    }

    ZV_NodeId geo = -1;
    ZV_NodeId circle = -1;
    ZV_NodeId node = -1;
};

TEST_F(OrientAlongCurveCalls, LabelsItsInputCurves) {
    int32_t handle = -1;
    ASSERT_EQ(zvGetNodeInputName(session, node, 0, &handle), ZV_RESULT_SUCCESS);
    EXPECT_EQ(text(handle), "Curves");
    // The operator has a single input, so index 1 is refused instead of giving an empty label.
    EXPECT_EQ(zvGetNodeInputName(session, node, 1, &handle), ZV_RESULT_INVALID_ARGUMENT);
}

TEST_F(OrientAlongCurveCalls, FailuresReachTheCookResult) {
    // One node goes through three stages: no input, a connected circle with a malformed group,
    // then a valid group. The last cook must reach 3, which shows that an earlier failure does not
    // stick to the node.
    EXPECT_EQ(cook(), 4);
    EXPECT_NE(cookResult().find("Not enough sources specified."), std::string::npos) << cookResult();
    ASSERT_EQ(zvConnectNodeInput(session, node, 0, circle, 0), ZV_RESULT_SUCCESS);
    setGroup("2a");
    EXPECT_EQ(cook(), 4);
    EXPECT_NE(cookResult().find("Invalid group pattern."), std::string::npos) << cookResult();
    setGroup("0");
    EXPECT_EQ(cook(), 3) << cookResult();
}

TEST_F(OrientAlongCurveCalls, DefaultsAddUpAndNormalPointAttributes) {
    ASSERT_EQ(zvConnectNodeInput(session, node, 0, circle, 0), ZV_RESULT_SUCCESS);
    ASSERT_EQ(cook(), 3) << cookResult();
    ZV_PartInfo part{};
    ASSERT_EQ(zvGetPartInfo(session, node, 0, &part), ZV_RESULT_SUCCESS);
    const int32_t pointOwner = ZV_ATTROWNER_POINT;
    // The handle buffer takes its size from the part info, which is why the node has to be cooked
    // and its part read first.
    std::vector<int32_t> handles(static_cast<size_t>(part.attributeCounts[pointOwner]), -1);
    ASSERT_EQ(zvGetAttributeNames(session, node, 0, pointOwner, handles.data(),
                                  static_cast<int32_t>(handles.size())),
              ZV_RESULT_SUCCESS);
    std::vector<std::string> names;
    for (const int32_t h : handles) {
        names.push_back(text(h));
    }
    // Sorting frees the comparison from the order in which names are reported. Capitals sort
    // before small letters, hence N, P, up.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"N", "P", "up"}));
}

}  // namespace
