/*
 * Turns a chain plan into a guide, a detail with points along Z at the centre, start and end of
 * the placements and one open primitive per curve record, and later reads that guide back into one
 * template point per kept placement. The pivots are the link between the two halves: for each
 * placement they hold the numbers of its three guide points. buildPivotGuide therefore has to run
 * first, and the guide's points must keep their numbering until buildPivotTemplatePoints reads
 * them with the same plan. In between the guide may be deformed, in which case orientation is
 * rebuilt from the moved start and end points.
 */
#include "geo/deform/chain_pivots.h"

#include <algorithm>
#include <cmath>

#include "core/math/vec3.h"
#include "core/memory_tracker.h"
#include "core/page_attribute.h"
#include "core/type_info.h"
#include "geo/deform/chain_page_writes.h"
#include "geo/deform/chain_pieces.h"

namespace zv::geo::deform {

namespace {

using V3 = math::Vec3<float>;

// One guide point: the placement it belongs to and which part of it, -1 the start, 0 the centre
// and 1 the end.
struct Entry {
    int32_t placement;
    int32_t side;
};

// Answers the zero vector for zero or NaN input rather than dividing by zero, so degenerate
// directions carry on as zeros through the cross products.
V3 normalised(const V3& v) {
    const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (!(squared > 0.0f)) {
        return {0.0f, 0.0f, 0.0f};
    }
    const float length = std::sqrt(squared);
    return {v[0] / length, v[1] / length, v[2] / length};
}

V3 pivotCross(const V3& a, const V3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float length(const V3& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Components first..first+2 of a float attribute, 0 when absent or not float.
V3 read3(const Attribute* a, int64_t element, int64_t first) {
    // The last component read is first + 2, so the third row of a matrix, first = 6, needs a tuple
    // size of 9.
    if (!a || (a->storage != Storage::Float && a->storage != Storage::Double) || a->tupleSize < first + 3) {
        return {0.0f, 0.0f, 0.0f};
    }
    return {static_cast<float>(a->getAsDouble(element, first)),
            static_cast<float>(a->getAsDouble(element, first + 1)),
            static_cast<float>(a->getAsDouble(element, first + 2))};
}

// The frame of one template point. The rows are side, up and forward and make up the 3x3
// "transform"; at, forward and upward go to the position, "N" and "up".
struct Frame {
    V3 at;
    V3 forward;
    V3 upward;
    V3 rows[3];
};

void put3(float* v, const V3& value) {
    v[0] = value[0];
    v[1] = value[1];
    v[2] = value[2];
}

}  // namespace

// Guide points are numbered in three runs: centres of regular placements, then their start and end
// pairs, then three points per end cap. With placements 0 and 1 regular, 2 removed and 3 an end
// cap, the centres are points 0 and 1, the pairs 2, 3 and 4, 5, and the cap takes 6, 7, 8.
// Placement 2 keeps -1 in all three pivots.
void buildPivotGuide(const ChainPlan& plan, Detail& guide, ChainPivots& pivots) {
    const size_t count = plan.placements.size();
    pivots.centre.assign(count, -1);
    pivots.start.assign(count, -1);
    pivots.end.assign(count, -1);
    // End caps sit in the same placement list as the rest, so they are flagged to keep the first
    // two runs from adding them a second time.
    TrackedVector<uint8_t> cap(count, 0);
    for (const int32_t c : plan.endCaps) {
        if (c >= 0 && static_cast<size_t>(c) < count) {
            cap[static_cast<size_t>(c)] = 1;
        }
    }
    TrackedVector<Entry> entries;
    entries.reserve(3 * count);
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
    // Vertices are grouped by curve, unlike the points, which run over all curves. With placement
    // 0 on one curve and 1 on the next, the points are centres 0 and 1 and pairs 2, 3 and 4, 5, so
    // the curves get vertices 0, 2, 3 and 1, 4, 5.
    TrackedVector<int32_t> vertices;
    vertices.reserve(3 * count);
    TrackedVector<int32_t> counts;
    counts.reserve(plan.curves.size());
    TrackedVector<int32_t> recordOf(count, 0);
    for (size_t r = 0; r < plan.curves.size(); ++r) {
        const size_t first = vertices.size();
        const ChainCurve& curve = plan.curves[r];
        for (const int32_t i : curve.placements) {
            // Set for removed placements too, though they add no vertices; the record is what
            // later leads from a placement to its curve's scale.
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
        // End caps are not in the curve's own placement list, so they are appended here; -1 means
        // the curve has none.
        const int32_t endCap = r < plan.endCaps.size() ? plan.endCaps[r] : -1;
        if (endCap >= 0) {
            const auto i = static_cast<size_t>(endCap);
            recordOf[i] = static_cast<int32_t>(r);
            vertices.push_back(pivots.centre[i]);
            vertices.push_back(pivots.start[i]);
            vertices.push_back(pivots.end[i]);
        }
        // A curve without pieces still gets a count, 0, so that primitive r stays matched to curve
        // record r.
        counts.push_back(static_cast<int32_t>(vertices.size() - first));
    }
    guide.setPointCount(static_cast<int64_t>(entries.size()));
    guide.setVertexAndPrimitiveCounts(static_cast<int64_t>(vertices.size()),
                                      static_cast<int64_t>(counts.size()));
    int64_t start = 0;
    for (size_t r = 0; r < counts.size(); ++r) {
        // Each primitive takes the next run of vertices, so start is the sum of the counts before
        // it: counts 3 and 6 start at 0 and 3.
        guide.setPrimitive(static_cast<int64_t>(r), start, counts[r], false);
        start += counts[r];
    }
    parallelForPages(static_cast<int64_t>(vertices.size()), [&](int64_t first, int64_t last) {
        writeEach(guide.vertexPoint, first, last,
                  [&](int64_t v, long long* point) { point[0] = vertices[static_cast<size_t>(v)]; });
    });
    Attribute* curveNum = findOrCreateIntAttribute(guide, AttributeOwner::Primitive, "__curve_num_chain");
    for (size_t r = 0; r < plan.curves.size(); ++r) {
        curveNum->setFromDouble(static_cast<int64_t>(r), 0, plan.curves[r].curve);
    }
    auto& N = floatValues(findOrCreateFloatAttribute(guide, AttributeOwner::Point, "N", 3, kTypeInfoNormal));
    auto& up =
        floatValues(findOrCreateFloatAttribute(guide, AttributeOwner::Point, "up", 3, kTypeInfoVector));
    auto& transform = floatValues(
        findOrCreateFloatAttribute(guide, AttributeOwner::Point, "transform", 9, kTypeInfoMatrix3));
    const auto placement = [&](int64_t e) -> const ChainPlacement& {
        return plan.placements[static_cast<size_t>(entries[static_cast<size_t>(e)].placement)];
    };
    parallelForPages(static_cast<int64_t>(entries.size()), [&](int64_t first, int64_t last) {
        writeEach(guide.positions(), first, last, [&](int64_t e, float* v) {
            const ChainPlacement& p = placement(e);
            const int32_t side = entries[static_cast<size_t>(e)].side;
            v[0] = 0.0f;
            v[1] = 0.0f;
            // The guide lies straight on the Z axis, with z the length from the start of the
            // curve.
            v[2] = side < 0 ? p.start : side > 0 ? p.end : p.centre;
        });
        writeEach(N, first, last, [](int64_t, float* v) {
            v[0] = 0.0f;
            v[1] = 0.0f;
            v[2] = 1.0f;
        });
        writeEach(up, first, last, [&](int64_t e, float* v) {
            // Turns the up vector about Z by index times the rotation. Index 0 gives (0, 1, 0);
            // index 1 with a quarter turn gives about (-1, 0, 0). The angle depends on the
            // placement alone, so its three points agree.
            const float a = static_cast<float>(placement(e).index) * plan.rotation;
            v[0] = -std::sin(a);
            v[1] = std::cos(a);
            v[2] = 0.0f;
        });
        writeEach(transform, first, last, [&](int64_t e, float* v) {
            const auto i = static_cast<size_t>(entries[static_cast<size_t>(e)].placement);
            const float s = plan.curves.empty() ? 0.0f : plan.curves[static_cast<size_t>(recordOf[i])].scale;
            for (int c = 0; c < 9; ++c) {
                // Components 0, 4 and 8 are the diagonal of the 3x3 matrix, which makes this a
                // uniform scale by the curve's scale.
                v[c] = c % 4 == 0 ? s : 0.0f;
            }
        });
    });
}

// Point k stands for plan.kept[k], so the points come in the kept order. Each kept placement must
// have its pivots set, which rules out removed pieces, whose pivots are -1.
void buildPivotTemplatePoints(const ChainPlan& plan, const ChainPivots& pivots, const Detail& guide,
                              bool deformed, std::string_view uposName, Detail& points) {
    const Attribute* gN = guide.findAttribute(AttributeOwner::Point, "N");
    const Attribute* gUp = guide.findAttribute(AttributeOwner::Point, "up");
    const Attribute* gTransform = guide.findAttribute(AttributeOwner::Point, "transform");
    const Attribute* gUpos = guide.findAttribute(AttributeOwner::Point, "__curveu");
    const auto count = static_cast<int64_t>(plan.kept.size());
    points.setPointCount(count);
    auto& cls = intValues(findOrCreateIntAttribute(points, AttributeOwner::Point, "__class"));
    auto& chunk = floatValues(
        findOrCreateFloatAttribute(points, AttributeOwner::Point, "__chunklen", 1, kTypeInfoNone));
    auto& index = intValues(findOrCreateIntAttribute(points, AttributeOwner::Point, "__index"));
    auto& curveNum = intValues(findOrCreateIntAttribute(points, AttributeOwner::Point, "__curve_num_chain"));
    auto& N = floatValues(findOrCreateFloatAttribute(points, AttributeOwner::Point, "N", 3, kTypeInfoNormal));
    auto& up =
        floatValues(findOrCreateFloatAttribute(points, AttributeOwner::Point, "up", 3, kTypeInfoVector));
    auto& transform = floatValues(
        findOrCreateFloatAttribute(points, AttributeOwner::Point, "transform", 9, kTypeInfoMatrix3));
    // The name is given by the caller, so the attribute is made just when the guide was deformed
    // and a name is set.
    Attribute* upos =
        deformed && !uposName.empty()
            ? findOrCreateFloatAttribute(points, AttributeOwner::Point, uposName, 1, kTypeInfoNone)
            : nullptr;
    const Attribute* gP = guide.P();
    const auto kept = [&](int64_t k) -> const ChainKept& {
        return plan.kept[static_cast<size_t>(k)];
    };
    const auto placement = [&](int64_t k) -> const ChainPlacement& {
        return plan.placements[static_cast<size_t>(kept(k).placement)];
    };
    const auto frameOf = [&](int64_t k) {
        const auto i = static_cast<size_t>(kept(k).placement);
        const int64_t g = pivots.centre[i];
        Frame f;
        if (deformed) {
            // The piece is placed on the chord between its moved start and end, not at the moved
            // centre point. Start (0, 0, 0) and end (2, 0, 0) give the position (1, 0, 0) and
            // forward (1, 0, 0). If the two coincide, forward is zero and so are all the rows.
            const V3 s = read3(gP, pivots.start[i], 0);
            const V3 e = read3(gP, pivots.end[i], 0);
            f.at = {(s[0] + e[0]) / 2.0f, (s[1] + e[1]) / 2.0f, (s[2] + e[2]) / 2.0f};
            f.forward = normalised({e[0] - s[0], e[1] - s[1], e[2] - s[2]});
            // The guide's up need not be perpendicular to the chord after deforming, so it serves
            // to find the side, and up is then rebuilt from forward and side.
            const V3 u = normalised(read3(gUp, g, 0));
            const V3 side = normalised(pivotCross(u, f.forward));
            f.upward = normalised(pivotCross(f.forward, side));
            const V3 scaled[3] = {side, f.upward, f.forward};
            for (int r = 0; r < 3; ++r) {
                // Directions come from the chord, but size comes from the guide: row r of its
                // transform starts at component 3 * r, and the length of that row scales the new
                // one.
                const float l = length(read3(gTransform, g, 3 * r));
                f.rows[r] = {l * scaled[r][0], l * scaled[r][1], l * scaled[r][2]};
            }
        } else {
            f.at = read3(gP, g, 0);
            f.forward = read3(gN, g, 0);
            f.upward = read3(gUp, g, 0);
            // Without deformation the guide's own axes are used as they are. Up (0, 1, 0) and
            // forward (0, 0, 1) give side (1, 0, 0), the identity.
            f.rows[0] = normalised(pivotCross(normalised(f.upward), normalised(f.forward)));
            f.rows[1] = f.upward;
            f.rows[2] = f.forward;
        }
        return f;
    };
    parallelForPages(count, [&](int64_t first, int64_t last) {
        // The buffer holds the frames of one block of at most kPageSize points, so each frame is
        // computed once although four attributes are written from it. Entries are indexed from the
        // block's start b, and each block overwrites the last.
        TrackedVector<Frame> frames(static_cast<size_t>(std::min(last - first, kPageSize)));
        for (int64_t b = first; b < last; b += kPageSize) {
            const int64_t e = std::min(b + kPageSize, last);
            for (int64_t k = b; k < e; ++k) {
                frames[static_cast<size_t>(k - b)] = frameOf(k);
            }
            const auto frame = [&](int64_t k) -> const Frame& {
                return frames[static_cast<size_t>(k - b)];
            };
            writeEach(points.positions(), b, e, [&](int64_t k, float* v) { put3(v, frame(k).at); });
            writeEach(N, b, e, [&](int64_t k, float* v) { put3(v, frame(k).forward); });
            writeEach(up, b, e, [&](int64_t k, float* v) { put3(v, frame(k).upward); });
            writeEach(transform, b, e, [&](int64_t k, float* v) {
                for (int r = 0; r < 3; ++r) {
                    put3(v + 3 * r, frame(k).rows[r]);
                }
            });
            writeEach(cls, b, e, [&](int64_t k, int* v) { v[0] = placement(k).cls; });
            writeEach(chunk, b, e, [&](int64_t k, float* v) { v[0] = placement(k).width; });
            writeEach(index, b, e, [&](int64_t k, int* v) { v[0] = placement(k).index; });
            writeEach(curveNum, b, e, [&](int64_t k, int* v) {
                // Two steps: the kept entry holds the index of a curve record, and the record
                // holds the curve number that is written.
                v[0] = plan.curves[static_cast<size_t>(kept(k).curve)].curve;
            });
        }
    });
    // One value at a time: the name may be one of the attributes above.
    for (int64_t k = 0; upos && gUpos && k < count; ++k) {
        // Sampled at the centre pivot, although the position is the middle of start and end.
        // Nothing is written when the guide has no "__curveu".
        upos->setFromDouble(k, 0,
                            gUpos->getAsDouble(pivots.centre[static_cast<size_t>(kept(k).placement)], 0));
    }
}

}  // namespace zv::geo::deform
