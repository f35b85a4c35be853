// A fixture that opens one session through the C API and closes it after the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zorvan.h"

// The text of a string handle of session s, "<no string>" when it has none.
inline std::string handleText(uint32_t s, int32_t handle) {
    int32_t length = 0;
    if (zvGetStringBufLength(s, handle, &length) != ZV_RESULT_SUCCESS || length < 1) {
        return "<no string>";
    }
    std::string out(static_cast<size_t>(length), '\0');
    EXPECT_EQ(zvGetString(s, handle, out.data(), length), ZV_RESULT_SUCCESS);
    out.resize(static_cast<size_t>(length - 1));
    return out;
}

// The last call result text of session s.
inline std::string callResultOf(uint32_t s) {
    int32_t length = 0;
    EXPECT_EQ(zvGetStatusStringBufLength(s, ZV_STATUSTYPE_CALL_RESULT, ZV_STATUSVERBOSITY_ALL, &length),
              ZV_RESULT_SUCCESS);
    std::string out(static_cast<size_t>(std::max(length, 1)), '\0');
    EXPECT_EQ(zvGetStatusString(s, ZV_STATUSTYPE_CALL_RESULT, out.data(), length), ZV_RESULT_SUCCESS);
    out.resize(static_cast<size_t>(std::max(length - 1, 0)));
    return out;
}

// The graph document of session s as zvGetGraphString gives it.
inline std::string graphTextOf(uint32_t s) {
    int32_t length = 0;
    EXPECT_EQ(zvGetGraphStringBufLength(s, &length), ZV_RESULT_SUCCESS);
    std::string out(static_cast<size_t>(std::max(length, 1)), '\0');
    EXPECT_EQ(zvGetGraphString(s, out.data(), length), ZV_RESULT_SUCCESS);
    out.resize(static_cast<size_t>(std::max(length - 1, 0)));
    return out;
}

class CapiSession : public ::testing::Test {
protected:
    void SetUp() override {
        int32_t id = -1;
        ASSERT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
        session = static_cast<uint32_t>(id);
    }
    void TearDown() override { EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS); }

    // The session's last call result text.
    std::string callResult() { return callResultOf(session); }

    // The graph document as zvGetGraphString gives it.
    std::string graphText() { return graphTextOf(session); }

    // A new node, or -1 after a failed assertion.
    ZV_NodeId create(ZV_NodeId parent, const char* type, const char* name) {
        ZV_NodeId id = -1;
        EXPECT_EQ(zvCreateNode(session, parent, type, name, 0, &id), ZV_RESULT_SUCCESS)
            << type << " " << name;
        return id;
    }

    // A geometry object under "/obj" holding a chain of n subnets, each fed
    // by the one before; returns the subnet ids.
    std::vector<ZV_NodeId> subnetChain(ZV_NodeId geo, int n) {
        std::vector<ZV_NodeId> ids;
        for (int i = 0; i < n; ++i) {
            ids.push_back(create(geo, "subnet", ("s" + std::to_string(i)).c_str()));
            if (i > 0) {
                EXPECT_EQ(zvConnectNodeInput(session, ids[i], 0, ids[i - 1], 0), ZV_RESULT_SUCCESS);
            }
        }
        return ids;
    }

    // A chain of n null objects under "/obj", each parented to the one
    // before: every one cooks its input first.
    std::vector<ZV_NodeId> objectChain(int n) {
        std::vector<ZV_NodeId> ids;
        for (int i = 0; i < n; ++i) {
            ids.push_back(create(0, "null", ("o" + std::to_string(i)).c_str()));
            if (i > 0) {
                EXPECT_EQ(zvConnectNodeInput(session, ids[i], 0, ids[i - 1], 0), ZV_RESULT_SUCCESS);
            }
        }
        return ids;
    }

    std::string text(int32_t handle) { return handleText(session, handle); }

    ZV_NodeInfo info(ZV_NodeId node) {
        ZV_NodeInfo out{};
        EXPECT_EQ(zvGetNodeInfo(session, node, &out), ZV_RESULT_SUCCESS);
        return out;
    }

    int32_t cookState(ZV_NodeId node) {
        int32_t state = -2;
        EXPECT_EQ(zvGetCookState(session, node, &state), ZV_RESULT_SUCCESS);
        return state;
    }

    uint32_t session = 0;
};
