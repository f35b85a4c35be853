// A session whose objects come from a graph document, with lookups of the
// objects by name and readers of their transforms.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "capi/capi_test_support.h"

class ObjectGraph : public CapiSession {
protected:
    using Matrix = std::array<float, 16>;

    // Loads a graph document holding the given node records, comma-separated.
    void load(const std::string& nodes) {
        const std::string document = R"({"format": "zorvan.graph", "version": 1, "time": 0,
            "timeline": {"fps": 60, "start": 0, "end": 4}, "nodes": [)" +
                                     nodes + "]}";
        ASSERT_EQ(zvLoadGraphString(session, document.c_str(), 0), ZV_RESULT_SUCCESS) << document;
    }

    // The id of the node of that name under "/obj", or -1.
    ZV_NodeId id(const std::string& name) {
        int32_t count = 0;
        EXPECT_EQ(zvComposeChildNodeList(session, 0, 0, 0, 0, &count), ZV_RESULT_SUCCESS);
        std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
        EXPECT_EQ(zvGetComposedChildNodeList(session, 0, ids.data(), count), ZV_RESULT_SUCCESS);
        for (ZV_NodeId node : ids) {
            if (text(info(node).nameHandle) == name) {
                return node;
            }
        }
        ADD_FAILURE() << "no node " << name;
        return -1;
    }

    // The transform of the node relative to another (0: the world), in
    // transform order 5.
    ZV_Transform transform(ZV_NodeId node, ZV_NodeId relativeTo = 0) {
        ZV_Transform out{};
        EXPECT_EQ(zvGetObjectTransform(session, node, relativeTo, 5, &out), ZV_RESULT_SUCCESS);
        return out;
    }

    Matrix matrixOf(const ZV_Transform& t) {
        Matrix out{};
        EXPECT_EQ(zvConvertTransformQuatToMatrix(session, &t, out.data()), ZV_RESULT_SUCCESS);
        return out;
    }

    Matrix matrix(ZV_NodeId node, ZV_NodeId relativeTo = 0) { return matrixOf(transform(node, relativeTo)); }

    // The saved graph document.
    std::string document() {
        int32_t length = 0;
        EXPECT_EQ(zvGetGraphStringBufLength(session, &length), ZV_RESULT_SUCCESS);
        std::string out(static_cast<size_t>(length), '\0');
        EXPECT_EQ(zvGetGraphString(session, out.data(), length), ZV_RESULT_SUCCESS);
        out.resize(static_cast<size_t>(length > 0 ? length - 1 : 0));
        return out;
    }
};

// a·b for row-vector matrices of 16 floats, computed in double.
inline std::array<float, 16> multiplied(const std::array<float, 16>& a, const std::array<float, 16>& b) {
    std::array<float, 16> out{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) {
                sum += static_cast<double>(a[4 * r + k]) * b[4 * k + c];
            }
            out[4 * r + c] = static_cast<float>(sum);
        }
    }
    return out;
}

inline ::testing::AssertionResult nearMatrix(const std::array<float, 16>& a, const std::array<float, 16>& b,
                                             double tolerance) {
    for (int i = 0; i < 16; ++i) {
        if (!(std::fabs(static_cast<double>(a[i]) - b[i]) <= tolerance)) {
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
        }
    }
    return ::testing::AssertionSuccess();
}
