#include "geo/deform/chain_pivots.h"

#include <cmath>

#include "core/math/vec3.h"
#include "core/type_info.h"
#include "geo/deform/chain_pieces.h"

namespace zv::geo::deform {

namespace {

using V3 = math::Vec3<float>;

struct Entry {
    int32_t placement;
    int32_t side;
};

V3 normalised(const V3& v) {
    const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (!(squared > 0.0f)) {
        return {0.0f, 0.0f, 0.0f};
    }
    const float length = std::sqrt(squared);
    return {v[0] / length, v[1] / length, v[2] / length};
}

V3 cross(const V3& a, const V3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float length(const V3& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Components first..first+2 of a float attribute, 0 when absent or not float.
V3 read3(const Attribute* a, int64_t element, int64_t first) {
    if (!a || (a->storage != Storage::Float && a->storage != Storage::Double) || a->tupleSize < first + 3) {
        return {0.0f, 0.0f, 0.0f};
    }
    return {static_cast<float>(a->getAsDouble(element, first)),
            static_cast<float>(a->getAsDouble(element, first + 1)),
            static_cast<float>(a->getAsDouble(element, first + 2))};
}

void write3(Attribute* a, int64_t element, int64_t first, const V3& v) {
    for (int64_t c = 0; c < 3; ++c) {
        a->setFromDouble(element, first + c, v[static_cast<size_t>(c)]);
    }
}

}  // namespace

void buildPivotGuide(const ChainPlan& plan, Detail& guide, ChainPivots& pivots) {
    const size_t count = plan.placements.size();
    pivots.centre.assign(count, -1);
    pivots.start.assign(count, -1);
    pivots.end.assign(count, -1);
    TrackedVector<uint8_t> cap(count, 0);
    for (const int32_t c : plan.endCaps) {
        if (c >= 0 && static_cast<size_t>(c) < count) {
            cap[static_cast<size_t>(c)] = 1;
        }
    }
    TrackedVector<Entry> entries;
    const auto regular = [&](size_t i) {
        return !cap[i] && !plan.placements[i].removed;
    };
    for (size_t i = 0; i < count; ++i) {
        if (regular(i)) {
            pivots.centre[i] = static_cast<int32_t>(entries.size());
            entries.push_back({static_cast<int32_t>(i), 0});
        }
    }
    for (size_t i = 0; i < count; ++i) {
        if (regular(i)) {
            pivots.start[i] = static_cast<int32_t>(entries.size());
            entries.push_back({static_cast<int32_t>(i), -1});
            pivots.end[i] = static_cast<int32_t>(entries.size());
            entries.push_back({static_cast<int32_t>(i), 1});
        }
    }
    for (const int32_t c : plan.endCaps) {
        if (c < 0) {
            continue;
        }
        const auto i = static_cast<size_t>(c);
        pivots.centre[i] = static_cast<int32_t>(entries.size());
        entries.push_back({c, 0});
        pivots.start[i] = static_cast<int32_t>(entries.size());
        entries.push_back({c, -1});
        pivots.end[i] = static_cast<int32_t>(entries.size());
        entries.push_back({c, 1});
    }
    TrackedVector<int32_t> vertices;
    TrackedVector<int32_t> counts;
    TrackedVector<int32_t> recordOf(count, 0);
    for (size_t r = 0; r < plan.curves.size(); ++r) {
        const size_t first = vertices.size();
        const ChainCurve& curve = plan.curves[r];
        for (const int32_t i : curve.placements) {
            recordOf[static_cast<size_t>(i)] = static_cast<int32_t>(r);
            if (!plan.placements[static_cast<size_t>(i)].removed) {
                vertices.push_back(pivots.centre[static_cast<size_t>(i)]);
            }
        }
        for (const int32_t i : curve.placements) {
            if (!plan.placements[static_cast<size_t>(i)].removed) {
                vertices.push_back(pivots.start[static_cast<size_t>(i)]);
                vertices.push_back(pivots.end[static_cast<size_t>(i)]);
            }
        }
        const int32_t endCap = r < plan.endCaps.size() ? plan.endCaps[r] : -1;
        if (endCap >= 0) {
            const auto i = static_cast<size_t>(endCap);
            recordOf[i] = static_cast<int32_t>(r);
            vertices.push_back(pivots.centre[i]);
            vertices.push_back(pivots.start[i]);
            vertices.push_back(pivots.end[i]);
        }
        counts.push_back(static_cast<int32_t>(vertices.size() - first));
    }
    guide.setPointCount(static_cast<int64_t>(entries.size()));
    guide.setVertexAndPrimitiveCounts(static_cast<int64_t>(vertices.size()),
                                      static_cast<int64_t>(counts.size()));
    int64_t start = 0;
    for (size_t r = 0; r < counts.size(); ++r) {
        guide.setPrimitive(static_cast<int64_t>(r), start, counts[r], false);
        start += counts[r];
    }
    for (size_t v = 0; v < vertices.size(); ++v) {
        guide.setVertexPoint(static_cast<int64_t>(v), vertices[v]);
    }
    Attribute* curveNum = findOrCreateIntAttribute(guide, AttributeOwner::Primitive, "__curve_num_chain");
    for (size_t r = 0; r < plan.curves.size(); ++r) {
        curveNum->setFromDouble(static_cast<int64_t>(r), 0, plan.curves[r].curve);
    }
    Attribute* N = findOrCreateFloatAttribute(guide, AttributeOwner::Point, "N", 3, kTypeInfoNormal);
    Attribute* up = findOrCreateFloatAttribute(guide, AttributeOwner::Point, "up", 3, kTypeInfoVector);
    Attribute* transform =
        findOrCreateFloatAttribute(guide, AttributeOwner::Point, "transform", 9, kTypeInfoMatrix3);
    Attribute* P = guide.P();
    for (size_t e = 0; e < entries.size(); ++e) {
        const auto point = static_cast<int64_t>(e);
        const auto i = static_cast<size_t>(entries[e].placement);
        const ChainPlacement& p = plan.placements[i];
        const float z = entries[e].side < 0 ? p.start : entries[e].side > 0 ? p.end : p.centre;
        write3(P, point, 0, {0.0f, 0.0f, z});
        write3(N, point, 0, {0.0f, 0.0f, 1.0f});
        const float a = static_cast<float>(p.index) * plan.rotation;
        write3(up, point, 0, {-std::sin(a), std::cos(a), 0.0f});
        const float s = plan.curves.empty() ? 0.0f : plan.curves[static_cast<size_t>(recordOf[i])].scale;
        for (int64_t c = 0; c < 9; ++c) {
            transform->setFromDouble(point, c, c % 4 == 0 ? s : 0.0f);
        }
    }
}

void buildPivotTemplatePoints(const ChainPlan& plan, const ChainPivots& pivots, const Detail& guide,
                              bool deformed, std::string_view uposName, Detail& points) {
    const Attribute* gN = guide.findAttribute(AttributeOwner::Point, "N");
    const Attribute* gUp = guide.findAttribute(AttributeOwner::Point, "up");
    const Attribute* gTransform = guide.findAttribute(AttributeOwner::Point, "transform");
    const Attribute* gUpos = guide.findAttribute(AttributeOwner::Point, "__curveu");
    const auto count = static_cast<int64_t>(plan.kept.size());
    points.setPointCount(count);
    Attribute* cls = findOrCreateIntAttribute(points, AttributeOwner::Point, "__class");
    Attribute* chunk =
        findOrCreateFloatAttribute(points, AttributeOwner::Point, "__chunklen", 1, kTypeInfoNone);
    Attribute* index = findOrCreateIntAttribute(points, AttributeOwner::Point, "__index");
    Attribute* curveNum = findOrCreateIntAttribute(points, AttributeOwner::Point, "__curve_num_chain");
    Attribute* N = findOrCreateFloatAttribute(points, AttributeOwner::Point, "N", 3, kTypeInfoNormal);
    Attribute* up = findOrCreateFloatAttribute(points, AttributeOwner::Point, "up", 3, kTypeInfoVector);
    Attribute* transform =
        findOrCreateFloatAttribute(points, AttributeOwner::Point, "transform", 9, kTypeInfoMatrix3);
    Attribute* upos =
        deformed && !uposName.empty()
            ? findOrCreateFloatAttribute(points, AttributeOwner::Point, uposName, 1, kTypeInfoNone)
            : nullptr;
    const Attribute* gP = guide.P();
    for (int64_t k = 0; k < count; ++k) {
        const ChainKept& kept = plan.kept[static_cast<size_t>(k)];
        const auto i = static_cast<size_t>(kept.placement);
        const ChainPlacement& p = plan.placements[i];
        const int64_t g = pivots.centre[i];
        V3 at;
        V3 rows[3];
        V3 forward;
        V3 upward;
        if (deformed) {
            const V3 s = read3(gP, pivots.start[i], 0);
            const V3 e = read3(gP, pivots.end[i], 0);
            at = {(s[0] + e[0]) / 2.0f, (s[1] + e[1]) / 2.0f, (s[2] + e[2]) / 2.0f};
            forward = normalised({e[0] - s[0], e[1] - s[1], e[2] - s[2]});
            const V3 u = normalised(read3(gUp, g, 0));
            const V3 side = normalised(cross(u, forward));
            upward = normalised(cross(forward, side));
            const V3 scaled[3] = {side, upward, forward};
            for (int r = 0; r < 3; ++r) {
                const float l = length(read3(gTransform, g, 3 * r));
                rows[r] = {l * scaled[r][0], l * scaled[r][1], l * scaled[r][2]};
            }
        } else {
            at = read3(gP, g, 0);
            forward = read3(gN, g, 0);
            upward = read3(gUp, g, 0);
            rows[0] = normalised(cross(normalised(upward), normalised(forward)));
            rows[1] = upward;
            rows[2] = forward;
        }
        write3(points.P(), k, 0, at);
        write3(N, k, 0, forward);
        write3(up, k, 0, upward);
        for (int r = 0; r < 3; ++r) {
            write3(transform, k, 3 * r, rows[r]);
        }
        cls->setFromDouble(k, 0, p.cls);
        chunk->setFromDouble(k, 0, p.width);
        index->setFromDouble(k, 0, p.index);
        curveNum->setFromDouble(k, 0, plan.curves[static_cast<size_t>(kept.curve)].curve);
        if (upos && gUpos) {
            upos->setFromDouble(k, 0, gUpos->getAsDouble(g, 0));
        }
    }
}

}  // namespace zv::geo::deform
