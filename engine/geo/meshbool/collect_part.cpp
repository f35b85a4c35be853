/*
 * Turns one part of a finished Boolean into output records. collectPart fills a PartContext and
 * runs recoverPolygons on it, then an Assembly takes the recovered polygons of one operand side
 * after the other, dropping or reversing them as the part demands. The steps share pointSlot_,
 * which maps a result vertex to the output point made for it, so neighbouring polygons meet in one
 * point. Seams are looked up in that table and so have to come after both sides.
 */
#include "geo/meshbool/collect_part.h"

#include "core/cook_stop_work.h"
#include "core/detail.h"
#include "geo/meshbool/recovery.h"

namespace zv::geo::meshbool {
namespace {

int nextHalfedge(int h) {
    return h % 3 == 2 ? h - 2 : h + 1;
}

// The part in which a side's polygons face away from their source.
Part otherMinus(int side) {
    return side == 0 ? Part::BMinusA : Part::AMinusB;
}
Part minusOther(int side) {
    return side == 0 ? Part::AMinusB : Part::BMinusA;
}

// Whether a side's polygon (front or back copy) belongs in the part.
bool kept(const PartContext& c, int side, bool back, Part part) {
    const bool surface = c.mesh(side).surface;
    // A surface's front copy passes whatever the part is; its back copy drops out of Intersect and
    // of this side's own difference.
    if (surface) {
        return !back || (part != Part::Intersect && part != minusOther(side));
    }
    if (c.mesh(1 - side).surface) {
        return part == Part::Union || part == minusOther(side);
    }
    return true;
}

class Assembly {
public:
    Assembly(const PartContext& c, int partIndex, Part part, const Options& options, Result& result)
        : c_(c),
          r_(*c.result),
          index_(partIndex),
          part_(part),
          unique_(options.uniqueSeams),
          result_(result) {
        const size_t vertices = static_cast<size_t>(r_.vertexCount());
        pointSlot_.assign(unique_ ? 2 * vertices : vertices, -1);
    }

    void side(int side) {
        // Pass 0 takes the unchanged polygons and pass 1 the rest, so a side's unchanged ones come
        // first in the output.
        for (int pass = 0; pass < 2; ++pass) {
            for (const PieceChunk& chunk : c_.chunks) {
                c_.stop.check();
                for (const PiecePolygon& polygon : chunk.polygons) {
                    if ((polygon.unchanged != 0) == (pass == 0)) {
                        polygonOf(side, chunk, polygon);
                    }
                }
            }
        }
    }

    void seams(int side) {
        for (int h = 0; h < static_cast<int>(r_.startVertex.size()); ++h) {
            checkStretch(c_.stop, h);
            const int t = h / 3;
            const int paired = r_.pairedHalfedge[static_cast<size_t>(h)];
            if (paired < 0) {
                continue;
            }
            const int across = paired / 3;
            if (c_.triSide[static_cast<size_t>(t)] != side ||
                c_.triSide[static_cast<size_t>(across)] != 1 - side ||
                !kept(c_, side, c_.backCopy(t), part_)) {
                continue;
            }
            const int start = r_.startVertex[static_cast<size_t>(h)];
            // Starting at a removable vertex would list part of a run that the halfedge from the
            // run's kept start already spans.
            if (removable(start)) {
                continue;
            }
            int g = nextHalfedge(h);
            while (removable(r_.startVertex[static_cast<size_t>(g)])) {
                const int gAcross = r_.pairedHalfedge[static_cast<size_t>(g)];
                if (gAcross < 0) {
                    break;
                }
                // If g lies on the seam, the walk moves to its far end. Otherwise it crosses to
                // the neighbouring triangle, where the halfedge after the pair starts at the same
                // vertex, and so turns about that vertex.
                g = c_.triSide[static_cast<size_t>(gAcross / 3)] == 1 - side ? nextHalfedge(g)
                                                                             : nextHalfedge(gAcross);
            }
            const int from = pointSlot_[slot(start, side)];
            const int to = pointSlot_[slot(r_.startVertex[static_cast<size_t>(g)], side)];
            // A slot still at -1 means no corner was emitted there, so the edge has no point to
            // name.
            if (from >= 0 && to >= 0) {
                result_.seams.emplace_back(from, to);
            }
        }
    }

private:
    bool removable(int v) const { return !c_.removable.empty() && c_.removable[static_cast<size_t>(v)]; }
    // With unique seams and 100 vertices, vertex 7 has slot 7 on side 0 and slot 107 on side 1,
    // hence two points; otherwise both sides share slot 7.
    size_t slot(int v, int side) const {
        return static_cast<size_t>(v) + (side == 1 && unique_ ? static_cast<size_t>(r_.vertexCount()) : 0);
    }

    void polygonOf(int side, const PieceChunk& chunk, const PiecePolygon& polygon) {
        // Keys run through A's front, A's back, B's front and B's back copies. With nA = 4 and nB
        // = 3, key 12 is on B with local 4, which is a back copy of primitive 4 - 3 = 1.
        const bool onB = polygon.key >= 2 * c_.nA;
        if (onB != (side == 1)) {
            return;
        }
        const int prims = side == 0 ? c_.nA : c_.nB;
        const int local = onB ? polygon.key - 2 * c_.nA : polygon.key;
        const bool back = local >= prims;
        if (!kept(c_, side, back, part_)) {
            return;
        }
        // The two causes of turning cancel: a back copy in the part that turns this side ends up
        // unreversed.
        const bool reversed = (part_ == otherMinus(side)) != back;
        const int* corners = &chunk.corners[static_cast<size_t>(polygon.firstCorner)];
        int remaining = polygon.cornerCount;
        if (!c_.removable.empty()) {
            int count = 0;
            for (int i = 0; i < polygon.cornerCount; ++i) {
                count += removable(r_.startVertex[static_cast<size_t>(corners[i])]) ? 0 : 1;
            }
            // With fewer than three corners left there would be no polygon, so it then keeps them
            // all, removable ones included.
            if (count >= 3) {
                remaining = count;
            }
        }
        const bool dropRemovable = remaining != polygon.cornerCount;
        result_.polygons.push_back({static_cast<int>(result_.corners.size()), remaining,
                                    back ? local - prims : local, static_cast<uint8_t>(side),
                                    static_cast<int8_t>(index_), 1, static_cast<uint8_t>(reversed)});
        const Detail& d = *c_.mesh(side).geo;
        for (int i = 0; i < polygon.cornerCount; ++i) {
            checkStretch(c_.stop, i);
            const int h = corners[i];
            const int v = r_.startVertex[static_cast<size_t>(h)];
            if (dropRemovable && removable(v)) {
                continue;
            }
            int& point = pointSlot_[slot(v, side)];
            if (point < 0) {
                point = static_cast<int>(result_.points.size());
                Result::Point p{};
                for (int x = 0; x < 3; ++x) {
                    p.position[x] = static_cast<float>(r_.positions[3 * static_cast<size_t>(v) + x]);
                }
                result_.points.push_back(p);
            }
            const Sources sources = c_.cornerSources(h);
            // Fetched again by index, since the push above can move the points.
            Result::Point& p = result_.points[static_cast<size_t>(point)];
            // The first corner with sources on this side settles the point's sources and reversed
            // bit. They are stored as point numbers here, while the corner record keeps vertex
            // numbers.
            if (p.sources[side].count == 0) {
                p.sources[side] = sources;
                for (int k = 0; k < sources.count; ++k) {
                    p.sources[side].index[k] = static_cast<int>(d.vertexPoint.get(sources.index[k], 0));
                }
                if (reversed) {
                    p.reversedMask = static_cast<uint8_t>(p.reversedMask | (1 << side));
                }
            }
            result_.corners.push_back(
                {point, static_cast<uint8_t>(side), static_cast<uint8_t>(reversed), sources});
        }
    }

    const PartContext& c_;
    const ResultMesh& r_;
    int index_;
    Part part_;
    bool unique_;
    Result& result_;
    TrackedVector<int> pointSlot_;
};

}  // namespace

void collectPart(const Mesh& a, const Mesh& b, const ResultMesh& mesh, int partIndex, Part part,
                 const Options& options, Result& result) {
    PartContext c;
    c.a = &a;
    c.b = &b;
    c.result = &mesh;
    c.mode = options.detriangulate;
    c.removeInline = options.removeInlinePoints;
    c.stop = options.stop;
    recoverPolygons(c);
    size_t polygons = 0;
    size_t corners = 0;
    for (const PieceChunk& chunk : c.chunks) {
        polygons += chunk.polygons.size();
        corners += chunk.corners.size();
    }
    result.polygons.reserve(result.polygons.size() + polygons);
    result.corners.reserve(result.corners.size() + corners);
    result.points.reserve(result.points.size() + static_cast<size_t>(mesh.vertexCount()));
    Assembly assembly(c, partIndex, part, options, result);
    // The side taken first gets the lower polygon and point numbers: B for Union and BMinusA, A
    // otherwise.
    const int first = part == Part::Union || part == Part::BMinusA ? 1 : 0;
    assembly.side(first);
    assembly.side(1 - first);
    options.stop.check();
    // A solid A cut by a surface B has no polygons in Intersect or BMinusA, so its seam halfedges
    // would fail kept; the seams are read from B's side instead.
    const int seamSide =
        !a.surface && b.surface && (part == Part::Intersect || part == Part::BMinusA) ? 1 : 0;
    assembly.seams(seamSide);
    // With separate points per side, the seam is listed a second time over B's points.
    if (seamSide == 0 && options.uniqueSeams) {
        assembly.seams(1);
    }
}

}  // namespace zv::geo::meshbool
