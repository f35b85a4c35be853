/*
 * Chooses the attributes to smooth and runs one linear solve per attribute, staging values through
 * the shared Scratch. Point targets go first over one point graph; vertex targets follow, each
 * over a graph of its own clusters. Both kinds fill the same graph, flags and system buffers, so
 * the point loop has to end before the vertex loop starts. Within a pass the order is graph,
 * flags, system, solve, write back. Normals come last, since they depend on the final positions.
 */
#include "geo/smooth/smooth.h"

#include <algorithm>

#include "core/name_pattern.h"
#include "geo/smooth/graph.h"
#include "geo/smooth/solver.h"
#include "geo/smooth/staging.h"

namespace zv::geo::smooth {

namespace {

// A pattern whose first significant character is "^" excludes from all.
TrackedString attributePattern(const TrackedString& text) {
    const size_t first = text.find_first_not_of(" \t,");
    // "^Cd" becomes "* ^Cd", so names are first all taken and then removed; "Cd ^N" starts with a
    // name and stays as it is.
    if (first != TrackedString::npos && text[first] == '^') {
        return "* " + text;
    }
    return text;
}

// A float or double attribute "N" of at least three components, or null.
Attribute* normalAttribute(Detail& d, AttributeOwner owner) {
    Attribute* n = d.findAttribute(owner, "N");
    const bool floating = n && (n->storage == Storage::Float || n->storage == Storage::Double);
    return floating && n->tupleSize >= 3 ? n : nullptr;
}

// Marks in active the points of the selected primitives grown by one ring
// of primitives; every point when all primitives are selected.
void markAffectedPoints(const Detail& d, bool allPrimitives, Scratch& s) {
    const int64_t points = d.pointCount();
    const int64_t prims = d.primitiveCount();
    // This reuses the solver's active flags as a point mask, so it may run only after the last
    // solve.
    s.active.assign(points, allPrimitives ? 1 : 0);
    if (allPrimitives) {
        return;
    }
    // The seeds stay apart from the result so that growth stops after one ring. In a strip of
    // primitives 0, 1, 2 with 0 selected, 1 touches a seed and is marked, while 2 shares points
    // only with 1 and is not; testing against active would let the mark run on.
    TrackedVector<uint8_t> seed(points, 0);
    for (int64_t p = 0; p < prims; ++p) {
        if (s.primitiveGroup.contains(p)) {
            const int64_t start = d.primStart.get(p, 0);
            for (int64_t v = start; v < start + d.primVertexCount.get(p, 0); ++v) {
                seed[d.vertexPoint.get(v, 0)] = 1;
            }
        }
    }
    for (int64_t p = 0; p < prims; ++p) {
        const int64_t start = d.primStart.get(p, 0);
        const int64_t end = start + d.primVertexCount.get(p, 0);
        bool touches = false;
        for (int64_t v = start; v < end && !touches; ++v) {
            touches = seed[d.vertexPoint.get(v, 0)] != 0;
        }
        for (int64_t v = start; touches && v < end; ++v) {
            s.active[d.vertexPoint.get(v, 0)] = 1;
        }
    }
}

void updateNormals(Detail& d, bool allPrimitives, Scratch& s) {
    Attribute* pointN = normalAttribute(d, AttributeOwner::Point);
    Attribute* vertexN = normalAttribute(d, AttributeOwner::Vertex);
    if (!pointN && !vertexN) {
        return;
    }
    markAffectedPoints(d, allPrimitives, s);
    // Both branches compute into s.normals, so the point normals are written out before the vertex
    // normals replace them.
    if (pointN) {
        normals::computePointNormals(d, normals::kWeightAngle, s.normals, s.normalScratch);
        writePointNormals(*pointN, d.pointCount(), s);
    }
    if (vertexN) {
        normals::computeVertexNormals(d, normals::kWeightAngle, 60.0, s.normals, s.normalScratch);
        writeVertexNormals(*vertexN, d.vertexCount(), s);
    }
}

}  // namespace

TrackedVector<Target> smoothTargets(const Detail& d, const TrackedString& text, bool all) {
    const TrackedString pattern = attributePattern(text);
    TrackedVector<Target> targets;
    bool hasP = false;
    for (const AttributeOwner owner : {AttributeOwner::Vertex, AttributeOwner::Point}) {
        for (const auto& a : d.attributes(owner).live) {
            if (a->storage != Storage::Float && a->storage != Storage::Double) {
                continue;
            }
            TrackedString name;
            if (!d.strings()->get(a->nameId, name)) {
                continue;
            }
            if (!all && !matchAttribPattern(pattern, name, true)) {
                continue;
            }
            // Only the point-owned "P" is held back; a vertex attribute of that name keeps its
            // place.
            if (owner == AttributeOwner::Point && name == "P") {
                hasP = true;
                continue;
            }
            targets.push_back({owner, std::move(name)});
        }
    }
    if (hasP) {
        targets.push_back({AttributeOwner::Point, TrackedString("P")});
    }
    return targets;
}

void smoothAttributes(Detail& out, const TrackedVector<Target>& targets, const SmoothSettings& settings,
                      Scratch& s) {
    const bool useWeights = settings.weights != nullptr;
    if (useWeights) {
        readPointWeights(*settings.weights, out.pointCount(), s);
    }
    const int method = settings.method;
    const int quality = settings.filterQuality;
    const int boundary = settings.boundary;
    const double strength = settings.strength;
    const bool allPrimitives = settings.allPrimitives;
    // Looking at the last target is enough because smoothTargets puts the point "P" there; a list
    // in another order would miss it.
    const bool smoothedP =
        !targets.empty() && targets.back().owner == AttributeOwner::Point && targets.back().name == "P";
    // Runs after the graph and flags of a pass are in place. Weights are copied anew for each
    // graph, as points and clusters number their unknowns differently.
    auto setup = [&] {
        if (useWeights) {
            copyWeights(s);
        } else {
            s.weights.clear();
        }
        setupSystem(s, method, quality, strength, useWeights, settings.stop);
    };
    readPositions(out, s);
    bool pointGraph = false;
    for (const Target& t : targets) {
        Attribute* a = out.findAttribute(AttributeOwner::Point, t.name);
        if (t.owner != AttributeOwner::Point || !a || a->tupleSize <= 0) {
            continue;
        }
        // The system depends on positions, groups and weights but not on the attribute's values,
        // so the first point target builds it and the rest reuse it.
        if (!pointGraph) {
            buildPointGraph(s, out, method, settings.stop);
            setPointFlags(s, out, allPrimitives, boundary);
            setup();
            pointGraph = true;
        }
        readPointValues(*a, s);
        solve(s, static_cast<int>(a->tupleSize), quality, strength, method != 2, settings.stop);
        writePointValues(*a, s);
    }
    bool positionsRead = false;
    bool vertexLists = false;
    for (const Target& t : targets) {
        Attribute* a = out.findAttribute(AttributeOwner::Vertex, t.name);
        if (t.owner != AttributeOwner::Vertex || !a || a->tupleSize <= 0) {
            continue;
        }
        // Non-uniform weights come from positions, which the point loop has just changed. One new
        // read is enough, as vertex targets do not move points.
        if (method != 0 && smoothedP && !positionsRead) {
            readPositions(out, s);
            positionsRead = true;
        }
        if (!vertexLists) {
            buildPointVertexLists(out, s);
            vertexLists = true;
        }
        // Clusters are made from this attribute's own values, so graph, flags and system are
        // rebuilt for each vertex target.
        clusterVertices(out, *a, s, settings.stop);
        buildClusterGraph(s, out, method, settings.stop);
        setClusterFlags(s, out, allPrimitives, boundary);
        setup();
        solve(s, static_cast<int>(a->tupleSize), quality, strength, method != 2, settings.stop);
        writeVertexValues(*a, s);
    }
    // A target "N" of either owner turns the update off, so that smoothed normals are not
    // overwritten by computed ones.
    const bool smoothedN =
        std::any_of(targets.begin(), targets.end(), [](const Target& t) { return t.name == "N"; });
    if (smoothedP && !smoothedN && settings.updateNormals) {
        updateNormals(out, allPrimitives, s);
    }
}

}  // namespace zv::geo::smooth
