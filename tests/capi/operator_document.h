// Operators loaded from a graph document through the C API, fed by a box,
// and the cook results they compose.
#pragma once

#include <string>
#include <vector>

#include "capi_test_support.h"

class OperatorDocument : public CapiSession {
protected:
    // Loads "/obj/g/box" (a box, or a box coloured by "/obj/g/pre" when pre is
    // given) and "/obj/g/op" of `type` with the parameter members `parms`,
    // fed by the box unless unconnected; returns the operator's id.
    ZV_NodeId load(const char* type, const std::string& parms, bool connected, const std::string& pre = "") {
        std::string doc =
            R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"},)"
            R"({"path": "/obj/g/box", "type": "box"},)";
        std::string feed = "/obj/g/box";
        if (!pre.empty()) {
            doc += R"({"path": "/obj/g/pre", "type": "attribcreate", "parms": {)" + pre +
                   R"(}, "inputs": [{"input": 0, "from": "/obj/g/box", "output": 0}]},)";
            feed = "/obj/g/pre";
        }
        doc += R"({"path": "/obj/g/op", "type": ")" + std::string(type) + R"(", "parms": {)" + parms + "}";
        if (connected) {
            doc += R"(, "inputs": [{"input": 0, "from": ")" + feed + R"(", "output": 0}])";
        }
        doc += "}]}";
        EXPECT_EQ(zvLoadGraphString(session, doc.c_str(), 0), ZV_RESULT_SUCCESS) << doc;
        int32_t count = 0;
        EXPECT_EQ(zvComposeChildNodeList(session, 0, -1, -1, 1, &count), ZV_RESULT_SUCCESS);
        std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
        EXPECT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
        return ids.back();
    }

    // Cooks the node and returns its state (3 done, 4 failed).
    int32_t cook(ZV_NodeId node) {
        EXPECT_EQ(zvCookNode(session, node, nullptr), ZV_RESULT_SUCCESS);
        EXPECT_EQ(zvWaitCook(session, node, -1), ZV_RESULT_SUCCESS);
        int32_t state = -1;
        EXPECT_EQ(zvGetCookState(session, node, &state), ZV_RESULT_SUCCESS);
        return state;
    }

    std::string cookResult(ZV_NodeId node) {
        int32_t length = 0;
        EXPECT_EQ(zvComposeNodeCookResult(session, node, ZV_STATUSVERBOSITY_ALL, &length), ZV_RESULT_SUCCESS);
        std::string out(static_cast<size_t>(length), '\0');
        EXPECT_EQ(zvGetComposedNodeCookResult(session, out.data(), length), ZV_RESULT_SUCCESS);
        return out;
    }

    std::string saved() {
        int32_t length = 0;
        EXPECT_EQ(zvGetGraphStringBufLength(session, &length), ZV_RESULT_SUCCESS);
        std::string out(static_cast<size_t>(length), '\0');
        EXPECT_EQ(zvGetGraphString(session, out.data(), length), ZV_RESULT_SUCCESS);
        return std::string(out.c_str());
    }

    // The label of the node's input, or "<none>" when it has no such input.
    std::string inputLabel(ZV_NodeId node, int32_t input) {
        int32_t handle = -1;
        if (zvGetNodeInputName(session, node, input, &handle) != ZV_RESULT_SUCCESS) {
            return "<none>";
        }
        return text(handle);
    }
};

// A document that makes an operator fail, and the text its cook result holds.
struct FailureCase {
    const char* type;
    const char* parms;
    bool connected;
    const char* pre;
    const char* message;
};
