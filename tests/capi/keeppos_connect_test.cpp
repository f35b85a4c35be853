/*
 * Checks what happens to an object's transform when its parent is connected, replaced or cut, with
 * the "keeppos" toggle on and off. The tests load a small graph, note matrices or the saved
 * document, change input 0 and compare. With the toggle on the world matrix must survive, the
 * difference going into the translation parameters or, where those cannot take it, into a
 * pre-transform. With it off the matrix relative to the parent survives instead.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "capi/object_transform_support.h"

namespace {

using Matrix = std::array<float, 16>;

// Two candidate parents and a child of the first; "keeppos" of the child as given.
std::string family(bool keeppos) {
    return std::string(R"({"path": "/obj/a", "type": "null", "parms": {"t": [10, 0, 0], "r": [0, 0, 90]}},
        {"path": "/obj/b", "type": "null", "parms": {"t": [0, 5, 0], "r": [30, 0, 0], "scale": 2}},
        {"path": "/obj/c", "type": "geo", "parms": {"t": [1, 2, 3], "r": [0, 45, 0], "keeppos": )") +
           (keeppos ? "true" : "false") + R"(}, "inputs": [{"input": 0, "from": "/obj/a", "output": 0}]})";
}

// loadFamily() fills the three ids from the graph of family(). Tests that load their own document
// leave them at -1 and look nodes up with id().
class KeepPositionCalls : public ObjectGraph {
protected:
    void loadFamily(bool keeppos) {
        load(family(keeppos));
        a = id("a");
        b = id("b");
        c = id("c");
    }

    ZV_NodeId a = -1, b = -1, c = -1;
};

struct ReparentCase {
    const char* what;
    bool keeppos;
    bool disconnect;  // cut the parent instead of connecting b
};

// Lets GoogleTest print the case by its label instead of as raw bytes.
void PrintTo(const ReparentCase& c, std::ostream* os) {
    *os << c.what;
}

class KeepPositionReparent : public KeepPositionCalls, public ::testing::WithParamInterface<ReparentCase> {};

TEST_P(KeepPositionReparent, WorldStaysOnlyWithTheToggleOn) {
    const ReparentCase& c0 = GetParam();
    loadFamily(c0.keeppos);
    // Both matrices must be read before the input changes, since they are the two candidates for
    // what is kept: the world placement and the one relative to the old parent.
    const Matrix world = matrix(c);
    const Matrix own = matrix(c, a);
    if (c0.disconnect) {
        ASSERT_EQ(zvDisconnectNodeInput(session, c, 0), ZV_RESULT_SUCCESS);
    } else {
        ASSERT_EQ(zvConnectNodeInput(session, c, 0, b, 0), ZV_RESULT_SUCCESS);
    }
    const ZV_NodeId newParent = c0.disconnect ? 0 : b;
    if (c0.keeppos) {
        EXPECT_TRUE(nearMatrix(matrix(c), world, 1e-4));
    } else {
        EXPECT_TRUE(nearMatrix(matrix(c, newParent), own, 1e-5));
        // The world matrix must also have moved, or the case could not tell the toggle off from
        // the toggle on.
        EXPECT_FALSE(nearMatrix(matrix(c), world, 1e-2));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeepPositionReparent,
                         ::testing::Values(ReparentCase{"ConnectOn", true, false},
                                           ReparentCase{"ConnectOff", false, false},
                                           ReparentCase{"DisconnectOn", true, true},
                                           ReparentCase{"DisconnectOff", false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(KeepPositionCalls, TranslationsGoIntoTheParameters) {
    load(R"({"path": "/obj/p", "type": "null", "parms": {"t": [10, 0, 0]}},
            {"path": "/obj/k", "type": "null", "parms": {"t": [1, 2, 3], "keeppos": true}})");
    ASSERT_EQ(zvConnectNodeInput(session, id("k"), 0, id("p"), 0), ZV_RESULT_SUCCESS);
    const std::string saved = document();
    // The object stood at x = 1 and the new parent adds 10, so x becomes 1 - 10 = -9; y and z
    // stay.
    EXPECT_NE(saved.find(R"("path": "/obj/k", "type": "null", "parms": {"t": [-9, 2, 3], "keeppos": true})"),
              std::string::npos)
        << saved;
    EXPECT_EQ(saved.find("pretransform"), std::string::npos) << saved;
}

TEST_F(KeepPositionCalls, WhatTheParametersCannotTakeGoesIntoThePreTransform) {
    // A channel on "t" keeps its value, so the move lands in the pre-transform.
    load(R"({"path": "/obj/p", "type": "null", "parms": {"t": [10, 0, 0]}},
            {"path": "/obj/k", "type": "null", "parms": {"t": [{"expr": "1"}, 0, 0], "keeppos": true}})");
    const ZV_NodeId k = id("k");
    const Matrix world = matrix(k);
    ASSERT_EQ(zvConnectNodeInput(session, k, 0, id("p"), 0), ZV_RESULT_SUCCESS);
    EXPECT_TRUE(nearMatrix(matrix(k), world, 1e-5));
    const std::string saved = document();
    EXPECT_NE(saved.find(R"("t": [{"expr": "1"}, 0, 0])"), std::string::npos) << saved;
    // The expression still gives x = 1 under a parent at 10, so the pre-transform has to supply
    // the missing -10.
    EXPECT_NE(saved.find(R"("pretransform": [)"), std::string::npos) << saved;
}

TEST_F(KeepPositionCalls, RefusedChangesLeaveTheObjectAlone) {
    loadFamily(true);
    // Puts b under c, so that connecting c to b below would close a loop. The snapshot comes after
    // this valid change.
    ASSERT_EQ(zvConnectNodeInput(session, b, 0, c, 0), ZV_RESULT_SUCCESS);
    const std::string before = document();
    const Matrix world = matrix(c);
    EXPECT_EQ(zvConnectNodeInput(session, c, 0, b, 0), ZV_RESULT_FAILURE);  // b follows c
    EXPECT_EQ(zvConnectNodeInput(session, c, 1, b, 0), ZV_RESULT_FAILURE);  // objects have one input
    EXPECT_EQ(zvDisconnectNodeInput(session, c, 1), ZV_RESULT_INVALID_NODE);
    EXPECT_EQ(zvDisconnectNodeInput(session, a, 0), ZV_RESULT_INVALID_NODE);  // a has no parent
    EXPECT_EQ(document(), before);
    // Exact equality, with the toggle on: a refused call must not have begun to compensate the
    // transform.
    EXPECT_EQ(matrix(c), world);
}

}  // namespace
