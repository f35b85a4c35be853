// Two sessions cook the same extrusion at once on their own threads; each
// result equals the one a session cooks alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "zorvan.h"

namespace {

// Cooks one extrusion graph in a session of its own and copies the outcome into a plain record
// that outlives the session. The test first makes a reference record with nothing else running,
// then fills two more from two threads and compares them with it. The threads share only the
// constant document and whatever the library holds for the whole process.
struct Cooked {
    // The defaults describe a failure, so a record returned early cannot pass for a finished cook.
    ZV_Result result = ZV_RESULT_FAILURE;
    int32_t state = -1;
    int32_t points = 0, vertices = 0, faces = 0;
    std::vector<float> positions;
    std::vector<int32_t> vertexList;
};

const char kDocument[] =
    R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"},)"
    R"({"path": "/obj/g/grid", "type": "grid", "parms": {"rows": 40, "cols": 40}},)"
    R"({"path": "/obj/g/op", "type": "polyextrude", "parms": {"dist": 0.3, "inset": 0.01, "divs": 3,)"
    R"( "twist": 20, "splittype": 0}, "inputs": [{"input": 0, "from": "/obj/g/grid", "output": 0}]}]})";

Cooked cookAlone() {
    Cooked c;
    int32_t id = -1;
    if (zvCreateSession(&id) != ZV_RESULT_SUCCESS) {
        return c;
    }
    const auto session = static_cast<uint32_t>(id);
    // Loading, cooking and waiting each go ahead only if the step before succeeded, so result
    // keeps the first failure. No assertions are made here; the caller judges the record.
    c.result = zvLoadGraphString(session, kDocument, 0);
    int32_t count = 0;
    zvComposeChildNodeList(session, 0, -1, -1, 1, &count);
    std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
    zvGetComposedChildNodeList(session, 0, ids.data(), count);
    const ZV_NodeId op = ids.empty() ? -1 : ids.back();
    ZV_CookOptions whole = zvCookOptions_Create();
    whole.maxFaceSize = 0;
    if (c.result == ZV_RESULT_SUCCESS) {
        c.result = zvCookNode(session, op, &whole);
    }
    if (c.result == ZV_RESULT_SUCCESS) {
        c.result = zvWaitCook(session, op, -1);
    }
    zvGetCookState(session, op, &c.state);
    ZV_PartInfo part{};
    if (c.result == ZV_RESULT_SUCCESS && zvGetPartInfo(session, op, 0, &part) == ZV_RESULT_SUCCESS) {
        c.points = part.pointCount;
        c.vertices = part.vertexCount;
        c.faces = part.faceCount;
        c.positions.resize(static_cast<size_t>(3 * part.pointCount));
        ZV_AttributeInfo info{};
        info.exists = 1;
        info.owner = ZV_ATTROWNER_POINT;
        info.storage = ZV_STORAGETYPE_FLOAT;
        info.tupleSize = 3;
        zvGetAttributeFloatData(session, op, 0, "P", &info, 3, c.positions.data(), 0, part.pointCount);
        c.vertexList.resize(static_cast<size_t>(part.vertexCount));
        zvGetVertexList(session, op, 0, c.vertexList.data(), 0, part.vertexCount);
    }
    // Closed after failed steps too, once the session exists. By then the arrays have been copied
    // out.
    zvCloseSession(session);
    return c;
}

TEST(PolyExtrudeSessions, TwoSessionsCookingAtOnceEqualEachAlone) {
    // The reference is checked before the threads start, otherwise three equally failed records
    // would compare as equal.
    const Cooked alone = cookAlone();
    ASSERT_EQ(alone.result, ZV_RESULT_SUCCESS);
    ASSERT_EQ(alone.state, 3);
    // 39 x 39 quads as elements, three divisions: 4 front and 8 ring points
    // each beside the 1600 kept points.
    EXPECT_EQ(alone.points, 1600 + 1521 * 12);
    // Each quad becomes one front face and four sides of three divisions, 13 faces in all, or
    // 19,773 for the grid.
    EXPECT_EQ(alone.faces, 1521 * 13);
    Cooked a;
    Cooked b;
    // Each thread writes only its own record, and the records are read after both joins, so they
    // need no lock.
    std::thread ta([&] { a = cookAlone(); });
    std::thread tb([&] { b = cookAlone(); });
    ta.join();
    tb.join();
    for (const Cooked* c : {&a, &b}) {
        EXPECT_EQ(c->result, ZV_RESULT_SUCCESS);
        EXPECT_EQ(c->points, alone.points);
        EXPECT_EQ(c->vertices, alone.vertices);
        EXPECT_EQ(c->faces, alone.faces);
        // Vector equality compares the floats without tolerance, so even a rounding difference
        // between the runs fails.
        EXPECT_EQ(c->positions, alone.positions);
        EXPECT_EQ(c->vertexList, alone.vertexList);
    }
}

}  // namespace
