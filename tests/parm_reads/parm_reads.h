// Parameter records and values of a node read and written through the C API
// alone, over a fixture Base that holds `session` and reads handles with text().
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zorvan.h"

template <class Base>
class ParmReadsOn : public Base {
protected:
    // Every record of the node, read in chunks.
    std::vector<ZV_ParmInfo> records(ZV_NodeId node) {
        std::vector<ZV_ParmInfo> out;
        constexpr int32_t kChunk = 64;
        for (;;) {
            std::vector<ZV_ParmInfo> chunk(kChunk);
            for (ZV_ParmInfo& r : chunk) {
                r.id = -2;
            }
            const ZV_Result result =
                zvGetParameters(this->session, node, chunk.data(), static_cast<int32_t>(out.size()), kChunk);
            if (result == ZV_RESULT_FAILURE) {
                return out;
            }
            EXPECT_EQ(result, ZV_RESULT_SUCCESS);
            for (const ZV_ParmInfo& r : chunk) {
                if (r.id == -2) {
                    return out;
                }
                out.push_back(r);
            }
        }
    }

    // The record of the parameter named `name`; id -1 when there is none.
    ZV_ParmInfo record(ZV_NodeId node, const std::string& name) {
        for (const ZV_ParmInfo& r : records(node)) {
            if (this->text(r.nameHandle) == name) {
                return r;
            }
        }
        ADD_FAILURE() << "no parameter " << name;
        ZV_ParmInfo none{};
        none.id = -1;
        return none;
    }

    int32_t intAt(ZV_NodeId node, int32_t position) {
        int32_t v = -12345;
        EXPECT_EQ(zvGetParmIntValues(this->session, node, &v, position, 1), ZV_RESULT_SUCCESS);
        return v;
    }
    float floatAt(ZV_NodeId node, int32_t position) {
        float v = -12345.0f;
        EXPECT_EQ(zvGetParmFloatValues(this->session, node, &v, position, 1), ZV_RESULT_SUCCESS);
        return v;
    }
    std::string stringAt(ZV_NodeId node, int32_t position) {
        int32_t handle = -1;
        EXPECT_EQ(zvGetParmStringValues(this->session, node, 0, &handle, position, 1), ZV_RESULT_SUCCESS);
        return this->text(handle);
    }
    void setInt(ZV_NodeId node, int32_t position, int32_t value) {
        EXPECT_EQ(zvSetParmIntValues(this->session, node, &value, position, 1), ZV_RESULT_SUCCESS);
    }
    void setFloats(ZV_NodeId node, int32_t position, std::vector<float> values) {
        EXPECT_EQ(zvSetParmFloatValues(this->session, node, values.data(), position,
                                       static_cast<int32_t>(values.size())),
                  ZV_RESULT_SUCCESS);
    }
};
