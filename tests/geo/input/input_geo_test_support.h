// Records and a fixture for tests of the input geometry.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/input/input_geo.h"

namespace zv::geo::input_test {

// Builds the plain records that describe input geometry and gives each test a fresh InputGeo to
// use them with. The record helpers start from a value-initialised struct, so fields they do not
// take keep their initial value instead of garbage. The fixture pairs the geometry with an error
// string that holds a marker, by which a refused operation is told from one that passed.
inline input::InputPartInfo part(int32_t type, int32_t faces, int32_t vertices, int32_t points) {
    input::InputPartInfo info{};
    info.type = type;
    info.faceCount = faces;
    info.vertexCount = vertices;
    info.pointCount = points;
    return info;
}

// owner in the C API's order: 0 vertex, 1 point, 2 primitive, 3 detail.
inline input::InputAttributeInfo attr(int32_t owner, int32_t storage, int32_t tupleSize,
                                      int32_t typeInfo = 0) {
    input::InputAttributeInfo info{};
    info.owner = owner;
    info.storage = storage;
    info.tupleSize = tupleSize;
    info.typeInfo = typeInfo;
    return info;
}

inline input::InputCurveInfo curves(int32_t type, int32_t count, int32_t order, bool closed = false,
                                    bool periodic = false, int32_t hasKnots = 0) {
    input::InputCurveInfo info{};
    info.curveType = type;
    info.curveCount = count;
    info.order = order;
    info.isClosed = closed ? 1 : 0;
    info.isPeriodic = periodic ? 1 : 0;
    info.hasKnots = static_cast<uint8_t>(hasKnots);
    return info;
}

constexpr int32_t kVertex = 0;
constexpr int32_t kPoint = 1;
constexpr int32_t kPrim = 2;
constexpr int32_t kDetail = 3;
constexpr int32_t kInt = 0;
constexpr int32_t kInt64 = 1;
constexpr int32_t kFloat = 2;
constexpr int32_t kDouble = 3;
constexpr int32_t kString = 4;

class InputGeoTest : public ::testing::Test {
public:
    // The message of a refused operation, or "ok".
    std::string outcome(bool ok) {
        // Three results are told apart: the error of a refusal, ok while the marker is still
        // there, and a text of its own for a success that wrote an error. Restoring the marker
        // lets one test check several operations in turn.
        std::string text = !ok ? std::string(error) : error == "untouched" ? "ok" : "ok, error written";
        error = "untouched";
        return text;
    }

    // Declared before input, which is built from its address and destroyed first.
    StringsTable strings;
    InputGeo input{&strings};
    TrackedString error{"untouched"};
};

}  // namespace zv::geo::input_test
