/*
 * Records, for each output vertex of a bevel, which input vertices its texture value comes from
 * and with what weights, then computes those values. The sources sit in two parallel arrays of the
 * scratch, vertex and weight, cut into runs by texSourceStart. Appending must therefore go in
 * output vertex order, one closed run per vertex, and the weighted sums can only be taken once the
 * runs are complete. The page fill reads the runs without changing them.
 */
#include "geo/bevel/bevel_texture.h"

#include <algorithm>
#include <string>
#include <variant>

#include "core/attribute_match.h"
#include "core/math/mean_value.h"
#include "core/page_attribute.h"
#include "core/type_info.h"

namespace zv::geo::bevel {

namespace {

using math::Vec3d;

// String storage is refused because a weighted sum needs numbers.
bool isTexture(const Attribute& a) {
    return a.typeInfo == kTypeInfoTexture && a.storage != Storage::String;
}

Vec3d widen(const math::Vec3f& p) {
    return {p.x, p.y, p.z};
}

// The edge fillet formula: the offset point's weights inside its polygon
// for the share off the edge, the edge's two ends for the rest, split by
// how far along the edge the offset point lies.
void addFilletVertexSources(const FilletContext& f, const PendingVertex& p) {
    // The three shares add up to 1: 1 - t - ratio * t inside the polygon and (ratio + 1) * t on
    // the edge ends. With ratio 1, t 0.25 and e 0.25 the polygon gets 0.5, vertexA 0.375 and
    // vertexC 0.125.
    BevelScratch& s = f.s;
    const auto position = [&](int32_t v) {
        return s.positions[static_cast<size_t>(f.in.vertexPoint.get(v, 0))];
    };
    const Vec3d pa = position(p.vertexA);
    const Vec3d pc = position(p.vertexC);
    const double edge = math::length(pc - pa);
    const Vec3d d = math::normalized(pc - pa);
    const Vec3d& oa = s.offsetPositions[static_cast<size_t>(p.offsetA)];
    const Vec3d& ob = s.offsetPositions[static_cast<size_t>(p.offsetB)];
    // Distance of o from the line through pa and pc: what is left of o - pa once its part along d
    // is taken away.
    const auto offLine = [&](const Vec3d& o) {
        const Vec3d r = o - pa;
        return math::length(r - d * math::dot(r, d));
    };
    const double ra = offLine(oa);
    // How far the second offset point lies from the edge relative to the first. When the first is
    // practically on the line the division would blow up, so both count as equally far.
    const double ratio = ra > 1e-12 ? offLine(ob) / ra : 1.0;
    const double t = p.t;
    addTextureSources(f, p.vertexA, oa, 1 - t - ratio * t);
    // Offset points projecting beyond an end are clamped to it, which keeps both end weights from
    // changing sign. An edge of zero length puts the whole edge share on vertexA.
    const double e = edge > 0 ? std::clamp(math::dot(oa - pa, d) / edge, 0.0, 1.0) : 0.0;
    s.texSourceVertex.push_back(p.vertexA);
    s.texSourceWeight.push_back(static_cast<float>((1 - e) * (ratio + 1) * t));
    s.texSourceVertex.push_back(p.vertexC);
    s.texSourceWeight.push_back(static_cast<float>(e * (ratio + 1) * t));
}

// T is the storage of the output attribute; the input is read as double, so the two storages may
// differ.
template <class T>
void reweight(PageAttribute<T>& to, const Attribute& from, const TrackedVector<double>& defaults,
              const BevelScratch& s, int64_t vertices) {
    const int32_t size = to.tupleSize();
    // Components that only the output tuple has are left as they are.
    const int64_t components = std::min<int64_t>(size, from.tupleSize);
    parallelForPages(vertices, [&](int64_t first, int64_t last) {
        to.writePageRange(first, last, [&](int64_t b, int64_t e, T* values) {
            for (int64_t v = b; v < e; ++v) {
                // Reads entry v + 1 as well, so texSourceStart needs one entry more than there are
                // vertices.
                const int32_t begin = s.texSourceStart[static_cast<size_t>(v)];
                const int32_t end = s.texSourceStart[static_cast<size_t>(v + 1)];
                // values points at the start of the page, hence the masked index.
                T* tuple = values + (v & kPageMask) * size;
                for (int64_t j = 0; j < components; ++j) {
                    double sum = 0;
                    for (int32_t k = begin; k < end; ++k) {
                        sum += static_cast<double>(s.texSourceWeight[static_cast<size_t>(k)]) *
                               from.getAsDouble(s.texSourceVertex[static_cast<size_t>(k)], j);
                    }
                    tuple[j] = static_cast<T>(begin == end ? defaults[static_cast<size_t>(j)] : sum);
                }
            }
        });
    });
}

}  // namespace

// One texture attribute is enough, so the search stops at the first.
bool needTextureSources(const Detail& in) {
    for (const TrackedPtr<Attribute>& a : in.attributes(AttributeOwner::Vertex).live) {
        if (isTexture(*a)) {
            return true;
        }
    }
    return false;
}

void addTextureSources(const FilletContext& f, int32_t v, const Vec3d& p, double share) {
    // The polygon and weight buffers belong to the scratch and are overwritten by each call, so
    // calls on one scratch must not overlap.
    BevelScratch& s = f.s;
    // Vertices and half-edges share their numbering here. A negative vertex, or one without a
    // polygon, adds no sources.
    const int32_t prim = v < 0 ? -1 : s.halfEdgePrim[static_cast<size_t>(v)];
    if (prim < 0) {
        return;
    }
    const PrimitiveInfo info = f.in.primitiveInfo(prim);
    s.meanValuePolygon.resize(static_cast<size_t>(info.vertexCount));
    s.meanValueWeights.resize(static_cast<size_t>(info.vertexCount));
    for (int32_t j = 0; j < info.vertexCount; ++j) {
        s.meanValuePolygon[static_cast<size_t>(j)] =
            s.positions[static_cast<size_t>(f.in.vertexPoint.get(info.start + j, 0))];
    }
    math::meanValueWeights(s.meanValuePolygon.data(), info.vertexCount,
                           s.polygonNormals[static_cast<size_t>(prim)], p, s.meanValueWeights.data());
    for (int32_t j = 0; j < info.vertexCount; ++j) {
        const double w = s.meanValueWeights[static_cast<size_t>(j)];
        if (w != 0) {
            s.texSourceVertex.push_back(static_cast<int32_t>(info.start + j));
            s.texSourceWeight.push_back(static_cast<float>(w * share));
        }
    }
}

void appendTextureSources(const FilletContext& f, const PendingVertex& p) {
    BevelScratch& s = f.s;
    // A vertex of another kind gets an empty run, which later yields the attribute defaults.
    switch (p.kind) {
        case kCopiedCorner:
            s.texSourceVertex.push_back(p.vertexA);
            s.texSourceWeight.push_back(1);
            break;
        case kOffsetSample:
            // Samples at the output point's own position, so pointPosition must already hold it.
            addTextureSources(f, p.vertexA, widen(s.pointPosition[static_cast<size_t>(p.point)]), 1);
            break;
        case kFilletVertex:
            addFilletVertexSources(f, p);
            break;
        default:
            break;
    }
    // The end of this run is the start of the next. If the array ends in 1 and three sources were
    // added, 4 is pushed and the vertex owns entries 1 to 3. Skipping this for any vertex would
    // shift the runs of all later ones.
    s.texSourceStart.push_back(static_cast<int32_t>(s.texSourceVertex.size()));
}

void reweightTextures(Detail& out, const Detail& in, const BevelScratch& s) {
    if (!s.needTextureSources) {
        return;
    }
    const auto vertices = static_cast<int64_t>(s.vertexPoint.size());
    TrackedVector<double> defaults;
    for (const TrackedPtr<Attribute>& from : in.attributes(AttributeOwner::Vertex).live) {
        std::string name;
        if (!isTexture(*from) || !in.strings() || !in.strings()->get(from->nameId, name)) {
            continue;
        }
        // Matched by name text, looked up in the input's own string table, rather than by name id.
        Attribute* to = out.findAttribute(AttributeOwner::Vertex, name);
        if (!to || to->storage == Storage::String) {
            continue;
        }
        interp_detail::defaultsOf(*from, defaults);
        std::visit([&](auto& store) { reweight(store, *from, defaults, s, vertices); }, to->values);
    }
}

}  // namespace zv::geo::bevel
