/*
 * Replaces a container's contents with parsed OBJ lists. buildObjDetail retires the old attributes
 * and groups, sets the point, vertex and primitive counts, and then fills positions, topology
 * tables and attributes over those counts. Colours go straight onto points, while writeVectors
 * chooses between points and vertices for each attribute. A missing value travels as a negative
 * index, which triple turns into zeros. Indices are not checked against their lists here, so
 * checkObjIndices must have passed first.
 */
#include "geo/io/obj_build.h"

#include <array>

#include "geo/generators/lattice_pages.h"

namespace zv::geo::io {

namespace {

// Differs from -1, which a vertex without a value carries, so "no vertex seen yet" and "seen, but
// without a value" stay apart while the slots are filled.
constexpr int32_t kUnset = -2;
constexpr int32_t kTypeColor = 5;
constexpr int32_t kTypeNormal = 4;
constexpr int32_t kTypeTexture = 13;

void retireAll(Detail& detail) {
    for (AttributeSet& set : detail.attributeSets) {
        // Walking down from the end keeps the positions still to be visited valid while entries
        // leave the live list.
        for (size_t i = set.live.size(); i-- > 0;) {
            if (&set == &detail.attributeSets[0] && set.live[i]->nameId == detail.pNameId) {
                continue;
            }
            moveItem(set.live, i, set.retired);
        }
    }
    for (GroupTable& table : detail.groupTables) {
        while (!table.live.empty()) {
            moveItem(table.live, table.live.size() - 1, table.retired);
        }
    }
    while (!detail.edgeGroups.live.empty()) {
        moveItem(detail.edgeGroups.live, detail.edgeGroups.live.size() - 1, detail.edgeGroups.retired);
    }
}

math::Vec3<float> triple(const TrackedVector<float>& values, int64_t index) {
    if (index < 0) {
        return {0, 0, 0};
    }
    const float* v = values.data() + index * 3;
    return {v[0], v[1], v[2]};
}

// Compares the values and not the indices, so a file that repeats the same "vt" line under several
// numbers can still end up on points. An index of -1 equals an entry of 0, 0, 0.
bool sameValue(const TrackedVector<float>& values, int32_t a, int32_t b) {
    const math::Vec3<float> x = triple(values, a);
    const math::Vec3<float> y = triple(values, b);
    return x.x == y.x && x.y == y.y && x.z == y.z;
}

// "uv" or "N": on points when every vertex of a point has the same value,
// on vertices otherwise.
void writeVectors(Detail& detail, const ObjData& data, const char* name, int32_t typeInfo,
                  const TrackedVector<float>& values, const TrackedVector<int32_t>& perVertex,
                  TrackedVector<int32_t>& pointSlots) {
    // The slots are shared by "uv" and "N", so each call starts by resetting them. With point 4
    // used by vertices naming values 7 and 9, slot 4 holds 7, and the attribute stays on points
    // only if entries 7 and 9 are equal. When no vertex names a value, perVertex is empty, the
    // loop does not run and the attribute becomes zeros on points.
    pointSlots.assign(data.positions.size() / 3, kUnset);
    bool onPoints = true;
    for (size_t i = 0; i < perVertex.size(); ++i) {
        int32_t& slot = pointSlots[static_cast<size_t>(data.vertexPoints[i])];
        const int32_t x = perVertex[i];
        if (slot == kUnset) {
            slot = x;
        } else if (slot != x && !sameValue(values, slot, x)) {
            onPoints = false;
            break;
        }
    }
    if (onPoints) {
        for (int32_t& slot : pointSlots) {
            slot = slot < 0 ? -1 : slot;
        }
    }
    const TrackedVector<int32_t>& indices = onPoints ? pointSlots : perVertex;
    Attribute* attribute = detail.addAttribute(onPoints ? AttributeOwner::Point : AttributeOwner::Vertex,
                                               name, Storage::Float, 3, typeInfo, nullptr);
    // An attribute over no elements is still created, but there is nothing to write into it.
    if (!attribute || indices.empty()) {
        return;
    }
    generators::writePositions(std::get<PageAttribute<float>>(attribute->values),
                               static_cast<int64_t>(indices.size()),
                               [&](int64_t i) { return triple(values, indices[static_cast<size_t>(i)]); });
}

}  // namespace

void buildObjDetail(Detail& detail, ObjData& data) {
    retireAll(detail);
    if (detail.hasCurveData()) {
        detail.clearCurves();
    }
    const auto points = static_cast<int64_t>(data.positions.size() / 3);
    detail.setPointCount(points);
    if (points > 0) {
        generators::writePositions(detail.positions(), points,
                                   [&](int64_t i) { return triple(data.positions, i); });
    }
    const auto vertices = static_cast<int64_t>(data.vertexPoints.size());
    const auto prims = static_cast<int64_t>(data.prims.size());
    // The tables below are written up to these counts, so the counts must be set first.
    detail.setVertexAndPrimitiveCounts(vertices, prims);
    if (vertices > 0) {
        generators::writeTable(detail.vertexPoint, vertices,
                               [&](int64_t i) { return data.vertexPoints[static_cast<size_t>(i)]; });
    }
    if (prims > 0) {
        const auto& p = data.prims;
        generators::writeTable(detail.primStart, prims,
                               [&](int64_t i) { return p[static_cast<size_t>(i)].start; });
        generators::writeTable(detail.primVertexCount, prims,
                               [&](int64_t i) { return p[static_cast<size_t>(i)].count; });
        generators::writeTable(detail.primClosed, prims,
                               [&](int64_t i) { return p[static_cast<size_t>(i)].closed ? 1 : 0; });
    }
    if (data.hasColors) {
        Attribute* cd =
            detail.attributes(AttributeOwner::Point).create("Cd", Storage::Float, 3, kTypeColor, nullptr);
        if (points > 0) {
            generators::writePositions(std::get<PageAttribute<float>>(cd->values), points,
                                       [&](int64_t i) { return triple(data.colors, i); });
        }
    }
    if (data.hasUv) {
        writeVectors(detail, data, "uv", kTypeTexture, data.uvs, data.vertexUvs, data.pointSlots);
    }
    if (data.hasNormals) {
        writeVectors(detail, data, "N", kTypeNormal, data.normals, data.vertexNormals, data.pointSlots);
    }
}

}  // namespace zv::geo::io
