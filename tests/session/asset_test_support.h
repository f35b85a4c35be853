// A fixture for the asset document tests: a geometry object "geo1" holding
// "subnet1", with helpers to compose an asset and set expressions.
#pragma once

#include <string>

#include "session/graph_test_support.h"
#include "sops/network/subnet_input.h"

namespace zv::test {

class AssetTest : public GraphTest {
protected:
    void SetUp() override {
        GraphTest::SetUp();
        geo1 = geo("geo1");
        subnet1 = create(geo1, "subnet", "subnet1");
    }

    std::string asset(int32_t id) {
        TrackedString out;
        EXPECT_EQ(session.saveAsset(id, out), Result::Success) << message();
        return std::string(out);
    }

    // The id of input node k (0 to 3) of a subnet.
    int32_t subnetInput(int32_t subnet, int k) {
        const SubnetInput* input = node<SopSubnet>(subnet).innerInput(k);
        std::lock_guard lock(session.nodeTableMutex());
        return session.nodeIdLocked(input);
    }

    void setExpression(int32_t id, const char* parmName, int32_t component, const char* text) {
        ASSERT_TRUE(session.channels().setExpression(session.getNode(id), &parm(id, parmName), component,
                                                     text, nullptr))
            << text;
    }

    // A spare float parameter "amp" on a node without numeric parameters.
    void addAmp(int32_t id) {
        SpareParmTemplate spare{};
        spare.type = kSpareFloat;
        spare.name = "amp";
        spare.size = 1;
        int32_t index = -1;
        ASSERT_EQ(session.addSpareParm(id, spare, -1, &index), Result::Success) << message();
    }

    int32_t geo1 = -1;
    int32_t subnet1 = -1;
};

}  // namespace zv::test
