/*
 * Rebuilds a geometry container from a parsed JSON tree and picks default type info for attribute
 * names. The point count and the primitive runs are taken from the document first; only then is
 * the detail sized and filled, with topology, then attributes, then groups. A step that fails
 * returns false with its text in the shared message, which ends the read at once.
 */
#include "geo/io/geometry_json_reader.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "core/type_info.h"
#include "geo/io/geometry_json_read_attributes.h"
#include "geo/io/geometry_json_read_dom.h"
#include "geo/io/geometry_json_read_groups.h"
#include "geo/io/geometry_json_read_topology.h"

namespace zv::geo {

namespace {

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// "points", or without it a third of the length of the last "values" array
// of a point attribute named "P".
bool readPointCount(io::JsonElement geometry, const io::JsonElement* attributes, int64_t& count,
                    TrackedString& message) {
    io::JsonElement value;
    if (io::findMember(geometry, "points", value)) {
        // Element counts are 32-bit in the container's callers: a larger
        // count is refused before anything is sized.
        long long points = 0;
        if (!io::domInteger(value, points) || points < 0 || points > std::numeric_limits<int32_t>::max()) {
            return io::fail(message, "\"points\" must be a non-negative integer.");
        }
        count = points;
        return true;
    }
    count = 0;
    simdjson::dom::array list;
    // Missing attributes, or a "point" member that is absent or not an array, is no error here:
    // the geometry then has zero points.
    if (!attributes || !io::findMember(*attributes, "point", value) ||
        value.get_array().get(list) != simdjson::SUCCESS) {
        return true;
    }
    // There is no break, so a later "P" with an array overrides an earlier one. The integer
    // division drops an incomplete last point: 7 values give 2 points.
    for (const io::JsonElement entry : list) {
        std::string_view name;
        simdjson::dom::array values;
        if (io::domStringMember(entry, "name", name) && name == "P" &&
            io::findMember(entry, "values", value) && value.get_array().get(values) == simdjson::SUCCESS) {
            count = static_cast<int64_t>(io::domArraySize(values) / 3);
        }
    }
    return true;
}

// The member when it is an object.
bool objectMember(io::JsonElement geometry, std::string_view key, io::JsonElement& out) {
    // A member of another type reads as absent, so the caller skips it without an error.
    return io::findMember(geometry, key, out) && out.is_object();
}

}  // namespace

bool readGeometryJson(simdjson::dom::element geometry, Detail& detail, TrackedString& message) {
    if (!geometry.is_object()) {
        return io::fail(message, "geometry must be an object.");
    }
    io::JsonElement attributes;
    io::JsonElement groups;
    const bool hasAttributes = objectMember(geometry, "attributes", attributes);
    const bool hasGroups = objectMember(geometry, "groups", groups);

    int64_t points = 0;
    if (!readPointCount(geometry, hasAttributes ? &attributes : nullptr, points, message)) {
        return false;
    }
    // Held apart from detail until both reads have succeeded, so a bad point count or bad runs
    // leave detail untouched.
    io::PrimitiveRuns runs;
    if (!io::readPrimitiveRuns(geometry, points, runs, message)) {
        return false;
    }

    // Counts are set before contents: the runs, attributes and groups below are written into a
    // detail that already has its size.
    detail.setPointCount(points);
    detail.setVertexAndPrimitiveCounts(runs.vertexCount, runs.primitiveCount);
    if (!io::writePrimitiveRuns(runs, detail, message)) {
        return false;
    }
    if (hasAttributes && !io::readJsonAttributes(attributes, detail, message)) {
        return false;
    }
    return !hasGroups || io::readJsonGroups(groups, detail, message);
}

int32_t guessTypeInfo(std::string_view name, long long tupleSize) {
    // Name and size decide together: "P" gives kTypeInfoPoint with 3 components, kTypeInfoHPoint
    // with 4 and kTypeInfoNone with 2.
    switch (tupleSize) {
        case 2:
            return name == "uv" ? kTypeInfoTexture : kTypeInfoNone;
        case 3:
            if (name == "P") {
                return kTypeInfoPoint;
            }
            if (name == "N") {
                return kTypeInfoNormal;
            }
            if (isOneOf(name, {"Cd", "Cs", "Cr", "Ct", "Ce", "Cl"})) {
                return kTypeInfoColor;
            }
            return isOneOf(name, {"uv", "uvw"}) ? kTypeInfoTexture : kTypeInfoNone;
        case 4:
            if (isOneOf(name, {"P", "Pw"})) {
                return kTypeInfoHPoint;
            }
            return isOneOf(name, {"rot", "orient"}) ? kTypeInfoQuaternion : kTypeInfoNone;
        default:
            return kTypeInfoNone;
    }
}

}  // namespace zv::geo
