/*
 * Builds the container's groups from the four lists of the document, one list after another, and
 * stops at the first bad entry. The entry's name is checked once for both kinds of group; point,
 * vertex and primitive groups then take a flat list of element numbers, and edge groups a flat
 * list of point pairs. Each number is checked against the container's counts before it is added,
 * so the points and primitives must already be in place.
 */
#include "geo/io/geometry_json_read_groups.h"

#include <cstdint>
#include <string_view>

#include "core/valid_name.h"

namespace zv::geo::io {

namespace {

// The first three positions double as AttributeOwner values, which the casts in this file rely on;
// position 3, edge, has no owner and takes its own path.
constexpr std::string_view kGroupKeys[] = {"point", "vertex", "primitive", "edge"};

bool readElementGroup(JsonElement entry, AttributeOwner owner, std::string_view name, Detail& detail,
                      TrackedString& message) {
    const std::string_view key = kGroupKeys[static_cast<std::size_t>(owner)];
    JsonElement value;
    // A missing or non-boolean "ordered" gives an unordered group.
    const bool ordered =
        findMember(entry, "ordered", value) && value.is_bool() && value.get_bool().value_unsafe();
    // The group exists before its elements are parsed, so a failure further down leaves it empty
    // or partly filled. A null result is reported together with a missing list.
    ElementGroup* group = detail.addGroup(owner, name, ordered, false);
    TrackedVector<long long> elements;
    if (!group || !findMember(entry, "elements", value) || !readIntegerArray(value, elements)) {
        return fail(message, key, " group \"", name, "\": a repeated name or no \"elements\" array.");
    }
    const int64_t count = detail.attributes(owner).elementCount;
    for (const long long x : elements) {
        if (x < 0 || x >= count) {
            return fail(message, key, " group \"", name, "\": element ", x, " of ", count, ".");
        }
        group->add(x);
    }
    return true;
}

bool readEdgeGroup(JsonElement entry, std::string_view name, Detail& detail, TrackedString& message) {
    const auto bad = [&](std::string_view text) {
        return fail(message, "edge group \"", name, "\": ", text);
    };
    if (detail.edgeGroups.find(name)) {
        return bad("a repeated name or no \"edges\" pairs.");
    }
    EdgeGroup* group = detail.edgeGroups.create(name, false);
    JsonElement value;
    TrackedVector<long long> edges;
    // The list is flat: [0, 1, 1, 2] holds the edges 0-1 and 1-2, so an odd length is refused and
    // edges[i + 1] below stays in range.
    if (!findMember(entry, "edges", value) || !readIntegerArray(value, edges) || edges.size() % 2 != 0) {
        return bad("a repeated name or no \"edges\" pairs.");
    }
    const int64_t points = detail.pointCount();
    for (std::size_t i = 0; i < edges.size(); i += 2) {
        const long long a = edges[i];
        const long long b = edges[i + 1];
        if (a < 0 || a >= points || b < 0 || b >= points) {
            return bad("an edge refers to a missing point.");
        }
        // A pair with equal ends is skipped without an error, but only after both ends passed the
        // range check.
        if (a != b) {
            group->add(a, b);
        }
    }
    return true;
}

}  // namespace

bool readJsonGroups(JsonElement groups, Detail& detail, TrackedString& message) {
    for (int32_t k = 0; k < 4; ++k) {
        const std::string_view key = kGroupKeys[k];
        JsonElement list;
        if (!findMember(groups, key, list)) {
            continue;
        }
        simdjson::dom::array entries;
        if (list.get_array().get(entries) != simdjson::SUCCESS) {
            return fail(message, "groups.", key, " must be an array.");
        }
        for (const JsonElement entry : entries) {
            std::string_view name;
            if (!domStringMember(entry, "name", name) || !isValidName(name)) {
                return fail(message, key, " group without a valid name.");
            }
            const bool read =
                k == 3 ? readEdgeGroup(entry, name, detail, message)
                       : readElementGroup(entry, static_cast<AttributeOwner>(k), name, detail, message);
            if (!read) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace zv::geo::io
