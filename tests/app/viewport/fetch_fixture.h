// A C API session with helpers that build cooked geometry for GLObject's fetch:
// input nodes with set geometry, graph documents and node lookup by path.
#pragma once

#include <gtest/gtest.h>
#include <zorvan.h>

#include <string>
#include <vector>

#include "viewport/gl_object.h"

class FetchTest : public ::testing::Test {
protected:
    void SetUp() override {
        int32_t id = -1;
        ASSERT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
        session = static_cast<unsigned>(id);
    }
    void TearDown() override { EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS); }

    // Loads a graph document holding the given node records, comma-separated, and cooks nothing.
    void load(const std::string& nodes) {
        const std::string document = R"({"format": "zorvan.graph", "version": 1, "time": 0,
            "timeline": {"fps": 60, "start": 0, "end": 4}, "nodes": [)" +
                                     nodes + "]}";
        ASSERT_EQ(zvLoadGraphString(session, document.c_str(), 0), ZV_RESULT_SUCCESS) << document;
    }

    std::string text(int handle) {
        int32_t length = 0;
        if (zvGetStringBufLength(session, handle, &length) != ZV_RESULT_SUCCESS || length <= 0) {
            return {};
        }
        std::string out(static_cast<size_t>(length), '\0');
        EXPECT_EQ(zvGetString(session, handle, out.data(), length), ZV_RESULT_SUCCESS);
        out.resize(static_cast<size_t>(length - 1));
        return out;
    }

    // The id of the node with that full path, or -1.
    int node(const std::string& path) {
        int32_t count = 0;
        EXPECT_EQ(zvComposeChildNodeList(session, 0, 0, 0, 1, &count), ZV_RESULT_SUCCESS);
        std::vector<int> ids(static_cast<size_t>(count));
        EXPECT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
        for (int id : ids) {
            int32_t handle = -1;
            if (zvGetNodePath(session, id, -1, &handle) == ZV_RESULT_SUCCESS && text(handle) == path) {
                return id;
            }
        }
        ADD_FAILURE() << "no node " << path;
        return -1;
    }

    // Cooks with part views that keep faces whole, or split them to maxFaceSize corners.
    void cook(int id, int maxFaceSize = 0) {
        ZV_CookOptions options = zvCookOptions_Create();
        options.maxFaceSize = maxFaceSize;
        ASSERT_EQ(zvCookNode(session, id, &options), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvWaitCook(session, id, 20000), ZV_RESULT_SUCCESS);
        int32_t state = 0;
        ASSERT_EQ(zvGetCookState(session, id, &state), ZV_RESULT_SUCCESS);
        ASSERT_EQ(state, 3);
    }

    // An input node (in a new object when parent is -1) with one part of the given kind.
    int input(int type, int faces, const std::vector<float>& positions, int vertices, int parent = -1) {
        int id = -1;
        EXPECT_EQ(zvCreateInputNode(session, parent, &id, ("n" + std::to_string(++inputs_)).c_str()),
                  ZV_RESULT_SUCCESS);
        ZV_PartInfo info{};
        info.type = type;
        info.faceCount = faces;
        info.vertexCount = vertices;
        info.pointCount = static_cast<int>(positions.size() / 3);
        EXPECT_EQ(zvSetPartInfo(session, id, 0, &info), ZV_RESULT_SUCCESS);
        setFloats(id, "P", ZV_ATTROWNER_POINT, 3, positions);
        return id;
    }

    // A mesh input node of faces with the given counts over the vertex list.
    int mesh(const std::vector<int>& counts, const std::vector<int>& list,
             const std::vector<float>& positions) {
        const int id = input(ZV_PARTTYPE_MESH, static_cast<int>(counts.size()), positions,
                             static_cast<int>(list.size()));
        if (!counts.empty()) {
            EXPECT_EQ(zvSetFaceCounts(session, id, 0, counts.data(), 0, static_cast<int>(counts.size())),
                      ZV_RESULT_SUCCESS);
            EXPECT_EQ(zvSetVertexList(session, id, 0, list.data(), 0, static_cast<int>(list.size())),
                      ZV_RESULT_SUCCESS);
        }
        return id;
    }

    void setFloats(int id, const char* name, ZV_AttributeOwner owner, int tupleSize,
                   const std::vector<float>& values) {
        ZV_AttributeInfo info{};
        info.owner = owner;
        info.storage = ZV_STORAGETYPE_FLOAT;
        info.tupleSize = tupleSize;
        info.typeInfo = -1;
        if (std::string(name) != "P") {
            ASSERT_EQ(zvAddAttribute(session, id, 0, name, &info), ZV_RESULT_SUCCESS) << name;
        }
        ASSERT_EQ(zvSetAttributeFloatData(session, id, 0, name, &info, values.data(), 0,
                                          static_cast<int>(values.size()) / tupleSize),
                  ZV_RESULT_SUCCESS)
            << name;
    }

    void setStrings(int id, const char* name, ZV_AttributeOwner owner,
                    const std::vector<const char*>& values) {
        ZV_AttributeInfo info{};
        info.owner = owner;
        info.storage = ZV_STORAGETYPE_STRING;
        info.tupleSize = 1;
        ASSERT_EQ(zvAddAttribute(session, id, 0, name, &info), ZV_RESULT_SUCCESS);
        ASSERT_EQ(zvSetAttributeStringData(session, id, 0, name, &info, values.data(), 0,
                                           static_cast<int>(values.size())),
                  ZV_RESULT_SUCCESS);
    }

    // Commits the set geometry and cooks it.
    void commit(int id) {
        ASSERT_EQ(zvCommitGeo(session, id), ZV_RESULT_SUCCESS);
        cook(id);
    }

    // The part that setNodes makes of one node alone.
    const zorvan3DView::GLObject::PartData& fetchOne(zorvan3DView::GLObject& object, int id) {
        object.setNodes({id});
        EXPECT_EQ(object.parts().size(), 1u);
        static const zorvan3DView::GLObject::PartData empty;
        return object.parts().empty() ? empty : object.parts().front();
    }

    unsigned session = 0;

private:
    int inputs_ = 0;
};

// The unit quad in the XZ plane, corners in order.
inline const std::vector<float> kQuad = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
