/*
 * Turns attributes, groups and view points into the density weights that the reduction reads from
 * s.input. The weighting functions reach the point weights through one helper that creates them at
 * 1, then multiply a factor onto them, so several can run one after another on the same scratch.
 * s.pointUsed must already have one entry per point, and the steps that look at triangles need
 * s.input.triangles. The seam step leaves the weights alone and deals with triangle corners
 * instead, over a point-to-corner table that it builds when it finds none.
 */
#include "geo/cleanup/polyreduce_weights.h"

#include <algorithm>
#include <cmath>

#include "core/name_pattern.h"
#include "geo/cleanup/polyreduce_input.h"
#include "geo/cleanup/polyreduce_kernels.h"

namespace zv::geo::cleanup {

namespace {

// An empty vector means that no step has weighted the points yet. A vector that is not empty is
// taken as it is, so it must match s.pointUsed in length.
TrackedVector<float>& pointWeights(PolyReduceScratch& s) {
    TrackedVector<float>& w = s.input.pointWeights;
    if (w.empty()) {
        w.assign(s.pointUsed.size(), 1.0f);
    }
    return w;
}

const Attribute* numeric(const Detail& d, AttributeOwner owner, std::string_view name) {
    const Attribute* a = d.findAttribute(owner, name);
    return a && a->storage != Storage::String ? a : nullptr;
}

}  // namespace

void weightGroupPoints(const ElementGroup& points, float weight, PolyReduceScratch& s) {
    TrackedVector<float>& w = pointWeights(s);
    points.bits.forEachSetBit(0, static_cast<int64_t>(w.size()),
                              [&](int64_t p) { w[static_cast<size_t>(p)] *= weight; });
}

void weightEdgePoints(const EdgeGroup& edges, float weight, PolyReduceScratch& s) {
    TrackedVector<float>& w = pointWeights(s);
    // One flag per point keeps shared points from being weighted repeatedly: with weight 2, a
    // point on three edges gets factor 2, not 8.
    TrackedVector<uint8_t> onEdge(w.size(), 0);
    markEdgePoints(edges, onEdge);
    for (size_t p = 0; p < w.size(); ++p) {
        if (onEdge[p]) {
            w[p] *= weight;
        }
    }
}

bool weightByRetention(const Detail& input, std::string_view name, float weight, PolyReduceScratch& s) {
    const int64_t n = input.pointCount();
    // The values are gathered in full before the weights are touched, so the early return leaves
    // even an empty weight vector empty.
    TrackedVector<float> values(static_cast<size_t>(n), 0.0f);
    if (const Attribute* a = numeric(input, AttributeOwner::Point, name)) {
        for (int64_t p = 0; p < n; ++p) {
            values[static_cast<size_t>(p)] = static_cast<float>(a->getAsDouble(p, 0));
        }
    } else {
        const Attribute* vertex = numeric(input, AttributeOwner::Vertex, name);
        const Attribute* prim = numeric(input, AttributeOwner::Primitive, name);
        if (!vertex && !prim) {
            return false;
        }
        TrackedVector<int32_t> counts(static_cast<size_t>(n), 0);
        for (int64_t q = 0; q < input.primitiveCount(); ++q) {
            const PrimitiveInfo info = input.primitiveInfo(q);
            for (int64_t v = info.start; v < info.start + info.vertexCount; ++v) {
                const auto p = static_cast<size_t>(input.vertexPoint.get(v, 0));
                // A primitive's value enters the sum once per vertex, so a point that a primitive
                // uses twice counts it twice in the mean. The vertex attribute wins when both
                // exist.
                values[p] += static_cast<float>(vertex ? vertex->getAsDouble(v, 0) : prim->getAsDouble(q, 0));
                ++counts[p];
            }
        }
        for (size_t p = 0; p < values.size(); ++p) {
            // Points without vertices keep the value 0, which gives them the factor 1 below.
            if (counts[p] != 0) {
                values[p] /= static_cast<float>(counts[p]);
            }
        }
    }
    TrackedVector<float>& w = pointWeights(s);
    for (size_t p = 0; p < w.size(); ++p) {
        // The floor keeps strong negative results from turning a weight zero or negative: value 1
        // with weight -2 gives -1, which becomes 0.01.
        w[p] *= std::max(values[p] * weight + 1.0f, 0.01f);
    }
    return true;
}

void weightBySensitivity(const Detail& input, std::string_view name, double weight, PolyReduceScratch& s) {
    if (name.empty() || name == "P") {
        return;
    }
    const Attribute* a = numeric(input, AttributeOwner::Point, name);
    const bool onVertex = !a;
    if (onVertex) {
        a = numeric(input, AttributeOwner::Vertex, name);
    }
    const TrackedVector<int32_t>& triangles = s.input.triangles;
    const int64_t corners = static_cast<int64_t>(triangles.size());
    if (!a || corners < 3 || a->tupleSize < 1) {
        return;
    }
    const int64_t k = a->tupleSize;
    const auto element = [&](int64_t c) -> int64_t {
        return onVertex ? s.cornerVertex[static_cast<size_t>(c)] : triangles[static_cast<size_t>(c)];
    };
    // The limits start inverted so that the first value replaces both. They cover just the
    // elements that triangle corners use; values elsewhere do not widen the range.
    TrackedVector<double> low(static_cast<size_t>(k), 1e300);
    TrackedVector<double> high(static_cast<size_t>(k), -1e300);
    for (int64_t c = 0; c < corners; ++c) {
        const int64_t e = element(c);
        for (int64_t j = 0; j < k; ++j) {
            const double v = a->getAsDouble(e, j);
            low[static_cast<size_t>(j)] = std::min(low[static_cast<size_t>(j)], v);
            high[static_cast<size_t>(j)] = std::max(high[static_cast<size_t>(j)], v);
        }
    }
    double spread = 0.0;
    for (int64_t j = 0; j < k; ++j) {
        const double d = high[static_cast<size_t>(j)] - low[static_cast<size_t>(j)];
        spread += d * d;
    }
    if (!(spread > 0)) {
        return;
    }
    // The diagonal of the value box: components spanning 3 and 4 give 5. With finite values no
    // edge difference exceeds it, which keeps the ratios below at 1 or less.
    const double range = std::sqrt(spread);
    TrackedVector<float> difference(s.pointUsed.size(), 0.0f);
    for (int64_t c = 0; c < corners; ++c) {
        // The next corner around the same triangle: corners 3, 4, 5 pair with 4, 5, 3, which
        // covers its three edges.
        const int64_t partner = c % 3 == 2 ? c - 2 : c + 1;
        const int64_t e = element(c);
        const int64_t f = element(partner);
        double sum = 0.0;
        for (int64_t j = 0; j < k; ++j) {
            const double d = a->getAsDouble(e, j) - a->getAsDouble(f, j);
            sum += d * d;
        }
        const auto diff = static_cast<float>(std::sqrt(sum) / range);
        for (const int64_t c2 : {c, partner}) {
            float& slot = difference[static_cast<size_t>(triangles[static_cast<size_t>(c2)])];
            slot = std::max(slot, diff);
        }
    }
    const float scale = static_cast<float>(weight) * 10.0f;
    TrackedVector<float>& w = pointWeights(s);
    for (size_t p = 0; p < w.size(); ++p) {
        // With values from 0 to 10, an edge from 2 to 5 has difference 0.3, so weight 1 gives its
        // ends a factor of at least 4.
        w[p] *= difference[p] * scale + 1.0f;
    }
}

void weightByView(const Detail& view, const ViewRetention& parms, PolyReduceScratch& s,
                  const CookStop& stop) {
    polyreduce::Input& in = s.input;
    const size_t triangles = in.triangles.size() / 3;
    if (triangles < 1 || view.pointCount() < 1) {
        return;
    }
    const PageAttribute<float>& viewP = std::get<PageAttribute<float>>(view.P()->values);
    const size_t points = s.pointUsed.size();
    in.triangleWeights.assign(triangles, 1.0f);
    TrackedVector<float> silhouette(points, 1.0f);
    TrackedVector<uint8_t> facing(triangles, 0);
    TrackedVector<uint8_t> seesFacing(points, 0);
    TrackedVector<uint8_t> seesOther(points, 0);
    const double s1 = parms.silhouetteWeight - 1.0;
    const double falloff = parms.silhouetteFalloff;
    // Without falloff (negative) this is the whole silhouette weight; with falloff 0 it is 1, so
    // silhouettes have no effect. A positive falloff replaces it per point.
    const auto constant = static_cast<float>((falloff < 0 ? 1.0 : 0.0) * s1 + 1.0);
    // Weights of at most 1 leave every factor at 1, whatever the view points.
    const bool raises = parms.silhouetteWeight > 1 || parms.frontFacingWeight > 1;
    for (int64_t v = 0; raises && v < view.pointCount(); ++v) {
        stop.check();
        const math::Vec3d V{viewP.get(v, 0), viewP.get(v, 1), viewP.get(v, 2)};
        markFrontFacing(in, V, facing.data(), parms.frontFacingWeight, parms.frontFacingFalloff);
        std::fill(seesFacing.begin(), seesFacing.end(), 0);
        std::fill(seesOther.begin(), seesOther.end(), 0);
        for (size_t c = 0; c < in.triangles.size(); ++c) {
            const auto p = static_cast<size_t>(in.triangles[c]);
            (facing[c / 3] ? seesFacing : seesOther)[p] = 1;
        }
        for (size_t p = 0; p < points; ++p) {
            if (!seesFacing[p] || !seesOther[p]) {
                continue;
            }
            float g = constant;
            if (falloff > 0) {
                const double d = math::length(in.points[p] - V);
                // Weight 3 and falloff 10 give 2 at distance 5 and 1 from distance 10 on.
                g = static_cast<float>(std::max(1.0 - d / falloff, 0.0) * s1 + 1.0);
            }
            silhouette[p] = std::max(silhouette[p], g);
        }
    }
    TrackedVector<float>& w = pointWeights(s);
    for (size_t p = 0; p < points; ++p) {
        w[p] *= silhouette[p];
    }
}

void classifySeams(const Detail& input, std::string_view pattern, PolyReduceScratch& s) {
    const TrackedVector<int32_t>& triangles = s.input.triangles;
    if (triangles.size() < 3) {
        return;
    }
    TrackedVector<const Attribute*> seamAttribs;
    const StringsTable* strings = input.strings();
    TrackedString name;
    for (const TrackedPtr<Attribute>& a : input.attributes(AttributeOwner::Vertex).live) {
        if (strings && strings->get(a->nameId, name) && matchAttribPattern(pattern, name, true)) {
            seamAttribs.push_back(a.get());
        }
    }
    if (seamAttribs.empty()) {
        return;
    }
    // A table that is already there is used again, so it must belong to the current triangles.
    if (s.ptCornerOff.empty()) {
        const size_t points = s.pointUsed.size();
        s.ptCornerOff.assign(points + 1, 0);
        for (const int32_t p : triangles) {
            // Counting one slot late lets the running sum turn counts into starts: 2, 0 and 3
            // corners become 0, 2, 2, 5.
            ++s.ptCornerOff[static_cast<size_t>(p) + 1];
        }
        for (size_t p = 0; p < points; ++p) {
            s.ptCornerOff[p + 1] += s.ptCornerOff[p];
        }
        s.ptCorners.resize(triangles.size());
        // A moving copy of the starts gives each point's next free place; going through the
        // corners in order leaves each point's corners ascending.
        TrackedVector<int32_t> next(s.ptCornerOff.begin(), s.ptCornerOff.end() - 1);
        for (size_t c = 0; c < triangles.size(); ++c) {
            s.ptCorners[static_cast<size_t>(next[static_cast<size_t>(triangles[c])]++)] =
                static_cast<int32_t>(c);
        }
    }
    s.input.cornerSeams.assign(triangles.size(), 0);
    classifyCornerSeams(s.ptCornerOff, s.ptCorners, s.cornerVertex, seamAttribs, s.input.cornerSeams);
}

}  // namespace zv::geo::cleanup
