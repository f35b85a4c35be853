/*
 * Turns the placed fronts and rings into an output mesh: counts it, writes its topology, then
 * carries over attributes, groups and positions. Points are laid out as source points, front
 * points, ring points; primitives as kept primitives, then side quads, with vertices in the same
 * order. The planning step makes the selection mask and the counts that the others rely on, and
 * the topology step records the source vertex and primitive of each new element, which the
 * transfer reads. So plan, topology, transfer and point placement have to run in that order.
 */
#include "geo/extrude/curve_layout.h"

#include <algorithm>
#include <string>
#include <variant>

#include "core/cook_stop_work.h"
#include "core/element_source.h"
#include "core/interpolation.h"
#include "core/page_attribute.h"
#include "core/valid_name.h"
#include "geo/extrude/output_reset.h"

namespace zv::geo::extrude {

namespace {

constexpr int64_t kPointLimit = (int64_t{1} << 29) - 1;

// Decides both the counting and the writing of primitives, so the mask must not change between the
// two. Primitives that were not selected stay in any case.
bool kept(const CurveSettings& cs, const CookScratch& s, int64_t prim) {
    return cs.outputBack || s.selectedMask[static_cast<size_t>(prim)] == 0;
}

// With 10 source, 4 front and 8 ring points, i = 12 reads front entry 2 and i = 15 reads ring
// entry 1.
int64_t sourcePointOf(const CookScratch& s, const CurveExtrudeCounts& counts, int64_t i) {
    if (i < counts.sourcePoints) {
        return i;
    }
    const int64_t f = i - counts.sourcePoints;
    if (f < counts.frontPoints) {
        return s.frontSrcPoints[static_cast<size_t>(f)];
    }
    return s.ringSrcPoints[static_cast<size_t>(f - counts.frontPoints)];
}

// The side quads of every curve, page-parallel: curve after curve, row
// after row, segment after segment, each quad's corners on its two rows.
class SideQuads {
public:
    SideQuads(const CookScratch& s, const TrackedVector<int32_t>& ringFirst, const CurveExtrudeCounts& counts)
        : s_(s), ringFirst_(ringFirst), counts_(counts) {
        quadStart_.reserve(s.clusters.size() + 1);
        int64_t q = 0;
        for (const Cluster& c : s.clusters) {
            // One start per curve, plus the total at the end. A curve without quads has the same
            // start as the next one.
            quadStart_.push_back(q);
            if (c.divisions >= 1 && c.pointCount >= 2) {
                q += int64_t{c.pointCount - 1} * c.divisions;
            }
        }
        quadStart_.push_back(q);
    }

    // The curve of quad q, searched from hint on (quads ascend in a page).
    size_t curveOf(int64_t q, size_t hint) const {
        if (hint + 1 < quadStart_.size() && quadStart_[hint] <= q && q < quadStart_[hint + 1]) {
            return hint;
        }
        // The last curve that starts at or before q, which passes over empty ones: with starts 0,
        // 6, 6, 10, q = 6 finds curve 2.
        const auto it = std::upper_bound(quadStart_.begin(), quadStart_.end(), q);
        return static_cast<size_t>(it - quadStart_.begin()) - 1;
    }

    // The point and the source vertex of corner `corner` of quad q of curve ci.
    void corner(size_t ci, int64_t q, int32_t corner, int64_t& point, int32_t& srcVertex) const {
        const Cluster& c = s_.clusters[ci];
        const int64_t n = c.pointCount;
        const int64_t d = c.divisions;
        const int64_t local = q - quadStart_[ci];
        // Corners 0 and 1 lie on the quad's first row, 2 and 3 on the next, and 1 and 2 one column
        // further, so the corners go round the quad. With n = 3 and d = 2, local quad 3 is at row
        // 1, column 1, and its corner 2 lands on row 2, the front, at column 2.
        const int64_t r = local / (n - 1) + (corner >= 2 ? 1 : 0);
        const int64_t k = local % (n - 1) + (corner == 1 || corner == 2 ? 1 : 0);
        const auto column = static_cast<size_t>(c.firstPoint + k);
        // Taken by column alone: all rows of a column share one source vertex.
        srcVertex = s_.frontSrcVertices[column];
        if (r == 0) {
            point = s_.frontSrcPoints[column];
        } else if (r == d) {
            point = counts_.sourcePoints + c.firstPoint + k;
        } else {
            // Rows 1 to d - 1 are the rings, stored row after row without the source row, hence r
            // - 1.
            point = counts_.sourcePoints + counts_.frontPoints + ringFirst_[ci] + n * (r - 1) + k;
        }
    }

    int32_t curvePrim(size_t ci) const { return s_.curvePrims[ci]; }

private:
    const CookScratch& s_;
    const TrackedVector<int32_t>& ringFirst_;
    const CurveExtrudeCounts& counts_;
    TrackedVector<int64_t> quadStart_;
};

void writeSideQuads(Detail& output, CookScratch& s, const TrackedVector<int32_t>& ringFirst,
                    const CurveExtrudeCounts& counts) {
    const int64_t kp = counts.keptPrims;
    const int64_t kv = counts.keptVertices;
    const int64_t q = counts.sideQuads;
    if (q <= 0) {
        return;
    }
    const SideQuads quads(s, ringFirst, counts);
    output.primVertexCount.fillRange(kp, kp + q, 4);
    output.primClosed.fillRange(kp, kp + q, 1);
    // fillRange leaves the data ids to its caller.
    output.primVertexCount.renewDataId();
    output.primClosed.renewDataId();
    parallelForPages(kp + q, [&](int64_t first, int64_t last) {
        size_t hint = 0;
        // The page that holds the border has kept primitives ahead of the quads, and the clamp to
        // kp leaves them as written.
        output.primStart.writePageRange(std::max(first, kp), last,
                                        [&](int64_t b, int64_t e, long long* values) {
                                            for (int64_t p = b; p < e; ++p) {
                                                // Four vertices per quad: with kv = 4, quad 2 starts
                                                // at vertex 12.
                                                values[p & kPageMask] = kv + 4 * (p - kp);
                                                hint = quads.curveOf(p - kp, hint);
                                                s.primSrc[static_cast<size_t>(p)] = quads.curvePrim(hint);
                                            }
                                        });
    });
    parallelForPages(kv + 4 * q, [&](int64_t first, int64_t last) {
        size_t hint = 0;
        output.vertexPoint.writePageRange(
            std::max(first, kv), last, [&](int64_t b, int64_t e, long long* values) {
                for (int64_t v = b; v < e; ++v) {
                    const int64_t local = v - kv;
                    hint = quads.curveOf(local / 4, hint);
                    int64_t point = 0;
                    int32_t srcVertex = 0;
                    // local / 4 is the quad and local % 4 its corner: the vertex 6 past kv is
                    // corner 2 of quad 1.
                    quads.corner(hint, local / 4, static_cast<int32_t>(local % 4), point, srcVertex);
                    values[v & kPageMask] = point;
                    s.vertexSrc[static_cast<size_t>(v)] = srcVertex;
                }
            });
    });
}

}  // namespace

bool planCurveOutput(const Detail& input, const CurveSettings& cs, CookScratch& s,
                     CurveExtrudeCounts& counts) {
    const int64_t prims = input.primitiveCount();
    s.selectedMask.assign(static_cast<size_t>(prims), 0);
    for (const int32_t p : s.curvePrims) {
        s.selectedMask[static_cast<size_t>(p)] = 1;
    }
    counts = {};
    counts.sourcePoints = input.pointCount();
    // The sides need the front points as their last row even when the front itself is not asked
    // for.
    counts.frontPoints = cs.outputFront || cs.outputSide ? static_cast<int64_t>(s.frontSrcPoints.size()) : 0;
    for (int64_t p = 0; p < prims; ++p) {
        if (kept(cs, s, p)) {
            ++counts.keptPrims;
            counts.keptVertices += input.primitiveInfo(p).vertexCount;
        }
    }
    if (cs.outputSide) {
        for (const Cluster& c : s.clusters) {
            const int64_t n = c.pointCount;
            const int64_t d = c.divisions;
            // A curve of 4 points in 3 divisions gives 9 quads and, on the 2 rows between base and
            // front, 8 ring points.
            counts.sideQuads += (n - 1) * d;
            if (d >= 2) {
                counts.ringPoints += n * (d - 1);
            }
        }
    }
    // The sums are 64-bit, and passing the limit keeps the ring offsets within the 32 bits they
    // are stored in later.
    return counts.points() <= kPointLimit && counts.vertices() <= kPointLimit &&
           counts.primitives() <= kPointLimit;
}

void writeCurveTopology(Detail& output, const Detail& input, const CurveSettings& cs, CookScratch& s,
                        const TrackedVector<int32_t>& ringFirst, const CurveExtrudeCounts& counts) {
    retireStaleOutputData(output, input);
    output.setPointCount(counts.points());
    output.setVertexAndPrimitiveCounts(counts.vertices(), counts.primitives());
    // Both source lists get their full size here, since the side quads are written into them by
    // index from parallel workers.
    s.vertexSrc.assign(static_cast<size_t>(counts.vertices()), 0);
    s.primSrc.assign(static_cast<size_t>(counts.primitives()), 0);
    // Kept primitives close up: if primitive 1 of 0, 1, 2 is dropped, 2 becomes output primitive 1
    // and primSrc[1] is 2.
    int64_t prim = 0;
    int64_t vertex = 0;
    StopCounter counter(cs.stop, kStopStretch);
    for (int64_t p = 0; p < input.primitiveCount(); ++p) {
        counter.add(1);
        if (!kept(cs, s, p)) {
            continue;
        }
        const PrimitiveInfo info = input.primitiveInfo(p);
        counter.add(info.vertexCount);
        output.setPrimitive(prim, vertex, info.vertexCount, info.closed);
        s.primSrc[static_cast<size_t>(prim)] = static_cast<int32_t>(p);
        for (int32_t j = 0; j < info.vertexCount; ++j) {
            output.setVertexPoint(vertex + j, input.vertexPoint.get(info.start + j, 0));
            s.vertexSrc[static_cast<size_t>(vertex + j)] = static_cast<int32_t>(info.start + j);
        }
        ++prim;
        vertex += info.vertexCount;
    }
    if (cs.outputSide) {
        writeSideQuads(output, s, ringFirst, counts);
    }
}

// Needs vertexSrc and primSrc as writeCurveTopology left them. Each output element names a single
// source element, so no values are blended between elements.
void transferCurveAttributesAndGroups(Detail& output, const Detail& input, const CookScratch& s,
                                      const CurveExtrudeCounts& counts) {
    const auto pointSource = [&](int64_t i) {
        return singleSource(sourcePointOf(s, counts, i));
    };
    const auto vertexSource = [&](int64_t i) {
        return singleSource(s.vertexSrc[static_cast<size_t>(i)]);
    };
    const auto primSource = [&](int64_t i) {
        return singleSource(s.primSrc[static_cast<size_t>(i)]);
    };
    interpolateAttributes(output, input, AttributeOwner::Point, counts.points(), pointSource);
    interpolateAttributes(output, input, AttributeOwner::Vertex, counts.vertices(), vertexSource);
    interpolateAttributes(output, input, AttributeOwner::Primitive, counts.primitives(), primSource);
    interpolateAttributes(output, input, AttributeOwner::Detail, 1, [](int64_t) { return singleSource(0); });

    // A source that names no element, for the parts that inherit no group: ring points, and the
    // vertices and primitives of the side quads. Front points do take the groups of their source
    // points.
    const ElementSource none{{-1, -1, -1, -1}, {}, 0, -1};
    const int64_t frontEnd = counts.sourcePoints + counts.frontPoints;
    interpolateGroups(output, input, AttributeOwner::Point, counts.points(),
                      [&](int64_t i) { return i < frontEnd ? pointSource(i) : none; });
    interpolateGroups(output, input, AttributeOwner::Vertex, counts.vertices(),
                      [&](int64_t i) { return i < counts.keptVertices ? vertexSource(i) : none; });
    interpolateGroups(output, input, AttributeOwner::Primitive, counts.primitives(),
                      [&](int64_t i) { return i < counts.keptPrims ? primSource(i) : none; });
}

void placeCurvePoints(Detail& output, const CookScratch& s, const CurveExtrudeCounts& counts) {
    const int64_t base = counts.sourcePoints;
    const int64_t ringBase = base + counts.frontPoints;
    const int64_t end = ringBase + counts.ringPoints;
    // Writing starts at the first front point, so the source points' positions are left alone. P
    // has to be stored as float, since std::get throws on any other alternative.
    auto& P = std::get<PageAttribute<float>>(output.P()->values);
    parallelForPages(end, [&](int64_t first, int64_t last) {
        P.writePageRange(std::max(first, base), last, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                float* out = values + 3 * (i & kPageMask);
                if (i < ringBase) {
                    const Vec3d& f = s.frontPositions[static_cast<size_t>(i - base)];
                    out[0] = static_cast<float>(f.x);
                    out[1] = static_cast<float>(f.y);
                    out[2] = static_cast<float>(f.z);
                } else {
                    // ringPositions is a flat xyz list: ring point 2 takes entries 6 to 8.
                    const auto at = static_cast<size_t>(3 * (i - ringBase));
                    out[0] = s.ringPositions[at];
                    out[1] = s.ringPositions[at + 1];
                    out[2] = s.ringPositions[at + 2];
                }
            }
        });
    });
}

void copyCurveEdgeGroups(Detail& output, const Detail& input, const CurveSettings& cs, const CookScratch& s,
                         const CurveExtrudeCounts& counts) {
    const StringsTable* strings = input.edgeGroups.strings;
    if (!strings) {
        return;
    }
    const bool copyFronts = cs.copyEdgeGroups && (cs.outputFront || cs.outputSide);
    std::string name;
    for (const TrackedPtr<EdgeGroup>& source : input.edgeGroups.live) {
        // A group whose name is already in the output is left as it is, not merged with the source
        // group.
        if (!strings->get(source->nameId(), name) || !isValidName(name) || output.edgeGroups.find(name)) {
            continue;
        }
        EdgeGroup* group = output.edgeGroups.create(name, source->internal());
        StopCounter counter(cs.stop, kRecordsPerLook);
        source->forEachEdge([&](int64_t a, int64_t b) {
            counter.add(1);
            group->add(a, b);
        });
        if (!copyFronts) {
            continue;
        }
        for (const Cluster& c : s.clusters) {
            counter.add(c.pointCount);
            // Stopping one short keeps the last point of a curve from being joined to the first of
            // the next in the shared list.
            for (int32_t k = 0; k + 1 < c.pointCount; ++k) {
                const auto i = static_cast<size_t>(c.firstPoint + k);
                if (source->contains(s.frontSrcPoints[i], s.frontSrcPoints[i + 1])) {
                    // Front entry i is output point sourcePoints + i: with 10 source points,
                    // entries 3 and 4 give the edge 13-14.
                    group->add(counts.sourcePoints + static_cast<int64_t>(i),
                               counts.sourcePoints + static_cast<int64_t>(i) + 1);
                }
            }
        }
    }
}

}  // namespace zv::geo::extrude
