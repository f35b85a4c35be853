#include "geo/extrude/curve_layout.h"

#include <string>

#include "core/element_source.h"
#include "core/interpolation.h"
#include "core/valid_name.h"
#include "geo/extrude/output_reset.h"

namespace zv::geo::extrude {

namespace {

constexpr int64_t kPointLimit = (int64_t{1} << 29) - 1;

bool kept(const CurveSettings& cs, const CookScratch& s, int64_t prim) {
    return cs.outputBack || s.selectedMask[static_cast<size_t>(prim)] == 0;
}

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
            counts.sideQuads += (n - 1) * d;
            if (d >= 2) {
                counts.ringPoints += n * (d - 1);
            }
        }
    }
    return counts.points() <= kPointLimit && counts.vertices() <= kPointLimit &&
           counts.primitives() <= kPointLimit;
}

void writeCurveTopology(Detail& output, const Detail& input, const CurveSettings& cs, CookScratch& s,
                        const TrackedVector<int32_t>& ringFirst, const CurveExtrudeCounts& counts) {
    retireStaleOutputData(output, input);
    output.setPointCount(counts.points());
    output.setVertexAndPrimitiveCounts(counts.vertices(), counts.primitives());
    s.vertexSrc.assign(static_cast<size_t>(counts.vertices()), 0);
    s.primSrc.assign(static_cast<size_t>(counts.primitives()), 0);
    int64_t prim = 0;
    int64_t vertex = 0;
    for (int64_t p = 0; p < input.primitiveCount(); ++p) {
        if (!kept(cs, s, p)) {
            continue;
        }
        const PrimitiveInfo info = input.primitiveInfo(p);
        output.setPrimitive(prim, vertex, info.vertexCount, info.closed);
        s.primSrc[static_cast<size_t>(prim)] = static_cast<int32_t>(p);
        for (int32_t j = 0; j < info.vertexCount; ++j) {
            output.setVertexPoint(vertex + j, input.vertexPoint.get(info.start + j, 0));
            s.vertexSrc[static_cast<size_t>(vertex + j)] = static_cast<int32_t>(info.start + j);
        }
        ++prim;
        vertex += info.vertexCount;
    }
    if (!cs.outputSide) {
        return;
    }
    const int64_t frontBase = counts.sourcePoints;
    const int64_t ringBase = counts.sourcePoints + counts.frontPoints;
    for (size_t ci = 0; ci < s.clusters.size(); ++ci) {
        const Cluster& c = s.clusters[ci];
        const int64_t f = c.firstPoint;
        const int64_t n = c.pointCount;
        const int64_t d = c.divisions;
        if (d < 1 || n < 2) {
            continue;
        }
        const auto gridPoint = [&](int64_t k, int64_t r) -> int64_t {
            if (r == 0) {
                return s.frontSrcPoints[static_cast<size_t>(f + k)];
            }
            if (r == d) {
                return frontBase + f + k;
            }
            return ringBase + ringFirst[ci] + n * (r - 1) + k;
        };
        for (int64_t r = 0; r < d; ++r) {
            for (int64_t k = 0; k + 1 < n; ++k) {
                output.setPrimitive(prim, vertex, 4, true);
                s.primSrc[static_cast<size_t>(prim)] = s.curvePrims[ci];
                output.setVertexPoint(vertex, gridPoint(k, r));
                output.setVertexPoint(vertex + 1, gridPoint(k + 1, r));
                output.setVertexPoint(vertex + 2, gridPoint(k + 1, r + 1));
                output.setVertexPoint(vertex + 3, gridPoint(k, r + 1));
                const int32_t a = s.frontSrcVertices[static_cast<size_t>(f + k)];
                const int32_t b = s.frontSrcVertices[static_cast<size_t>(f + k + 1)];
                const auto at = static_cast<size_t>(vertex);
                s.vertexSrc[at] = a;
                s.vertexSrc[at + 1] = b;
                s.vertexSrc[at + 2] = b;
                s.vertexSrc[at + 3] = a;
                ++prim;
                vertex += 4;
            }
        }
    }
}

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
    Attribute* P = output.P();
    const int64_t base = counts.sourcePoints;
    for (int64_t i = 0; i < counts.frontPoints; ++i) {
        const Vec3d& f = s.frontPositions[static_cast<size_t>(i)];
        for (int k = 0; k < 3; ++k) {
            P->setFromDouble(base + i, k, static_cast<float>(f[k]));
        }
    }
    const int64_t ringBase = base + counts.frontPoints;
    for (int64_t i = 0; i < counts.ringPoints; ++i) {
        for (int k = 0; k < 3; ++k) {
            P->setFromDouble(ringBase + i, k, s.ringPositions[static_cast<size_t>(3 * i + k)]);
        }
    }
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
        if (!strings->get(source->nameId(), name) || !isValidName(name) || output.edgeGroups.find(name)) {
            continue;
        }
        EdgeGroup* group = output.edgeGroups.create(name, source->internal());
        source->forEachEdge([&](int64_t a, int64_t b) { group->add(a, b); });
        if (!copyFronts) {
            continue;
        }
        for (const Cluster& c : s.clusters) {
            for (int32_t k = 0; k + 1 < c.pointCount; ++k) {
                const auto i = static_cast<size_t>(c.firstPoint + k);
                if (source->contains(s.frontSrcPoints[i], s.frontSrcPoints[i + 1])) {
                    group->add(counts.sourcePoints + static_cast<int64_t>(i),
                               counts.sourcePoints + static_cast<int64_t>(i) + 1);
                }
            }
        }
    }
}

}  // namespace zv::geo::extrude
