/*
 * Refines one face-varying channel by one level, keeping values apart where faces disagree about
 * them. The child's values lie in blocks: one per distinct parent value at each point, then one
 * per face except for Loop, then one or more per edge. Seams are marked first because they decide
 * the size of the edge block. Face averages must be finished before edge and vertex values, which
 * read them back from the child. Two per-corner tables record which child values each parent
 * corner uses, and writeCorners turns them into the child faces' corners last.
 */
#include "geo/subdivide/refine_fvar.h"

#include <algorithm>

#include "geo/subdivide/evaluate_points.h"
#include "geo/subdivide/parallel_range.h"
#include "geo/subdivide/refine.h"

namespace zv::geo::subdivide {

namespace {

constexpr int kRefineFvarGrain = 512;

// The state of a single refinement. It holds references, so the inputs must outlive it, and parent
// and child must be different objects because the parent's values are read while the child's are
// written.
struct Refinement {
    Refinement(const Level& level, const Incidence& inc, const Rules& rules, const FVarOptions& options,
               const FVar& parent, FVar& child)
        : level(level),
          inc(inc),
          rules(rules),
          options(options),
          parent(parent),
          child(child),
          t(parent.tupleSize) {}

    const Level& level;
    const Incidence& inc;
    const Rules& rules;
    const FVarOptions& options;
    const FVar& parent;
    FVar& child;
    int t = 0;
    // Index of the first face value, equal to the number of sibling values before it.
    int faceBlock = 0;
    // Index of the first edge value; equal to faceBlock for Loop, which has no face values.
    int edgeBlock = 0;
    // 1 for an edge across which the channel is not continuous, and for an edge without exactly
    // two faces.
    TrackedVector<uint8_t> seam;
    // Points + 1 entries: the child values of point p are siblingStart[p] up to siblingStart[p +
    // 1].
    TrackedVector<int> siblingStart;
    // Edges + 1 entries, counted from edgeBlock.
    TrackedVector<int> edgeValueStart;
    // Per parent corner: first a position among its point's distinct values, then, once
    // vertexValues has run, the index of a child value.
    UnfilledVector<int> cornerVertexValue;
    // Per parent corner, the child value on the edge that leaves this corner towards the next one.
    UnfilledVector<int> cornerEdgeValue;

    // The value of the first corner of face f at point x, -1 without one.
    int valueAt(int f, int x) const {
        for (int c = level.faceStart[f]; c < level.faceStart[f + 1]; ++c) {
            if (level.faceVerts[c] == x) {
                return parent.cornerValue[c];
            }
        }
        return -1;
    }
    const double* in(int value) const { return parent.values.data() + static_cast<size_t>(value) * t; }
    // Also used to read the face averages back, so it is valid as input only after faceValues.
    double* out(int value) const { return child.values.data() + static_cast<size_t>(value) * t; }
    int edgeFaceCount(int e) const { return inc.edgeFaceStart[e + 1] - inc.edgeFaceStart[e]; }
    // p must be an end of e; otherwise the first end is returned.
    int farEnd(int e, int p) const {
        const int a = level.edgeVerts[2 * static_cast<size_t>(e)];
        return a == p ? level.edgeVerts[2 * static_cast<size_t>(e) + 1] : a;
    }
};

void markSeams(Refinement& r) {
    const int edges = r.level.edgeCount();
    r.seam.assign(static_cast<size_t>(edges), 0);
    parallelRange(
        edges,
        [&](int begin, int end) {
            for (int e = begin; e < end; ++e) {
                // Boundary edges and edges of three or more faces count as seams, so an unmarked
                // edge is known to have exactly two faces.
                if (r.edgeFaceCount(e) != 2) {
                    r.seam[e] = 1;
                    continue;
                }
                const int f0 = r.inc.edgeFaces[r.inc.edgeFaceStart[e]];
                const int f1 = r.inc.edgeFaces[r.inc.edgeFaceStart[e] + 1];
                const int a = r.level.edgeVerts[2 * static_cast<size_t>(e)];
                const int b = r.level.edgeVerts[2 * static_cast<size_t>(e) + 1];
                // Value indices are compared, not the numbers behind them: 4 and 7 against 4 and 9
                // make a seam, even if entries 7 and 9 hold equal numbers.
                r.seam[e] =
                    r.valueAt(f0, a) != r.valueAt(f1, a) || r.valueAt(f0, b) != r.valueAt(f1, b) ? 1 : 0;
            }
        },
        kRefineFvarGrain);
}

// Counts the child's values, fixes where each block starts and sizes the arrays. It needs the seam
// marks.
void layOutValues(Refinement& r) {
    const int points = r.level.numPoints;
    const int edges = r.level.edgeCount();
    r.siblingStart.assign(static_cast<size_t>(points) + 1, 0);
    r.cornerVertexValue.resize(static_cast<size_t>(r.level.cornerCount()));
    // The distinct values at each point in order of first appearance; each
    // corner keeps the position of its own among them for now.
    parallelRange(
        points,
        [&](int begin, int end) {
            TrackedVector<int> siblings;
            for (int p = begin; p < end; ++p) {
                siblings.clear();
                for (int i = r.inc.pointFaceStart[p]; i < r.inc.pointFaceStart[p + 1]; ++i) {
                    const int corner = r.level.faceStart[r.inc.pointFaces[i]] + r.inc.pointFaceCorners[i];
                    const int v = r.parent.cornerValue[corner];
                    const auto at = std::find(siblings.begin(), siblings.end(), v);
                    r.cornerVertexValue[corner] = static_cast<int>(at - siblings.begin());
                    if (at == siblings.end()) {
                        siblings.push_back(v);
                    }
                }
                // Stored one slot ahead so that the running sum below turns counts into starts:
                // counts 1, 2, 1 become 0, 1, 3, 4.
                r.siblingStart[p + 1] = static_cast<int>(siblings.size());
            }
        },
        kRefineFvarGrain);
    for (int p = 0; p < points; ++p) {
        r.siblingStart[p + 1] += r.siblingStart[p];
    }
    r.edgeValueStart.assign(static_cast<size_t>(edges) + 1, 0);
    for (int e = 0; e < edges; ++e) {
        // A seam gives each of its faces a value of its own, a smooth edge one value for both: a
        // two-face seam followed by a smooth edge gives starts 0, 2, 3.
        r.edgeValueStart[e + 1] = r.edgeValueStart[e] + (r.seam[e] ? std::max(1, r.edgeFaceCount(e)) : 1);
    }
    const int siblings = r.siblingStart[points];
    r.faceBlock = siblings;
    // With 9 sibling values and 4 faces the edge block starts at 13, or at 9 for Loop.
    r.edgeBlock = siblings + (r.options.scheme == Scheme::Loop ? 0 : r.level.faceCount());
    const size_t total = static_cast<size_t>(r.edgeBlock) + static_cast<size_t>(r.edgeValueStart[edges]);
    // Every value and corner entry is written by the passes that follow.
    r.child.values.resize(total * static_cast<size_t>(r.t));
    r.cornerEdgeValue.resize(static_cast<size_t>(r.level.cornerCount()));
}

// Averages the corner values of each face into the face block, from which the edge and vertex
// passes read them.
void faceValues(const Refinement& r) {
    parallelRange(
        r.level.faceCount(),
        [&](int begin, int end) {
            for (int f = begin; f < end; ++f) {
                const int s = r.level.faceStart[f];
                const int n = r.level.faceStart[f + 1] - s;
                double* out = r.out(r.faceBlock + f);
                std::fill(out, out + r.t, 0.0);
                for (int c = s; c < s + n; ++c) {
                    const double* v = r.in(r.parent.cornerValue[c]);
                    for (int k = 0; k < r.t; ++k) {
                        out[k] += v[k];
                    }
                }
                for (int k = 0; k < r.t; ++k) {
                    out[k] /= n;
                }
            }
        },
        kRefineFvarGrain);
}

// Writes the single value of an edge that is no seam. Both faces hold the same values at its ends
// there, so reading them through the first face is enough.
void smoothEdgeValue(const Refinement& r, int e, int index) {
    const int row = r.inc.edgeFaceStart[e];
    const int f0 = r.inc.edgeFaces[row];
    const int f1 = r.inc.edgeFaces[row + 1];
    const double* a = r.in(r.valueAt(f0, r.level.edgeVerts[2 * static_cast<size_t>(e)]));
    const double* b = r.in(r.valueAt(f0, r.level.edgeVerts[2 * static_cast<size_t>(e) + 1]));
    const double* x0 = nullptr;
    const double* x1 = nullptr;
    double ends = 0.375;
    double sides = 0.125;
    if (r.options.scheme == Scheme::Loop) {
        // The edge runs from its corner to the next, so two corners on is the one opposite: an
        // edge from corner 1 to corner 2 gives (1 + 2) % 3 = 0.
        x0 = r.in(r.parent.cornerValue[r.level.faceStart[f0] + (r.inc.edgeFaceCorners[row] + 2) % 3]);
        x1 = r.in(r.parent.cornerValue[r.level.faceStart[f1] + (r.inc.edgeFaceCorners[row + 1] + 2) % 3]);
    } else {
        const EdgeWeights weights = catmullClarkEdgeWeights(r.level, r.inc, e, r.options.triangleWeights);
        ends = weights.ends;
        sides = weights.faces;
        x0 = r.out(r.faceBlock + f0);
        x1 = r.out(r.faceBlock + f1);
    }
    // Blends the smooth value towards the plain midpoint. With Loop weights, ends 1 and 3 and
    // sides 2 and 6, smooth is 1.5 + 1 = 2.5 and mid is 2; a blend of 0.25 gives 2.375.
    const double w = r.rules.edgeBlend[e];
    double* out = r.out(index);
    for (int k = 0; k < r.t; ++k) {
        const double mid = 0.5 * (a[k] + b[k]);
        const double smooth = ends * (a[k] + b[k]) + sides * (x0[k] + x1[k]);
        out[k] = w >= 1.0 ? mid : (w > 0.0 ? (1.0 - w) * smooth + w * mid : smooth);
    }
}

// Computes the edge block and records in cornerEdgeValue which of its values each face uses.
void edgeValues(Refinement& r) {
    parallelRange(
        r.level.edgeCount(),
        [&](int begin, int end) {
            for (int e = begin; e < end; ++e) {
                const int row = r.inc.edgeFaceStart[e];
                const int count = r.edgeFaceCount(e);
                const int first = r.edgeBlock + r.edgeValueStart[e];
                const bool seam = r.seam[e] != 0;
                // Not being a seam guarantees the two faces that smoothEdgeValue reads.
                if (!seam && !r.options.linear) {
                    for (int k = 0; k < count; ++k) {
                        r.cornerEdgeValue[r.level.faceStart[r.inc.edgeFaces[row + k]] +
                                          r.inc.edgeFaceCorners[row + k]] = first;
                    }
                    smoothEdgeValue(r, e, first);
                    continue;
                }
                const int a = r.level.edgeVerts[2 * static_cast<size_t>(e)];
                const int b = r.level.edgeVerts[2 * static_cast<size_t>(e) + 1];
                for (int k = 0; k < count; ++k) {
                    const int f = r.inc.edgeFaces[row + k];
                    // On a seam the k-th face gets the k-th value; otherwise the faces share the
                    // first.
                    const int index = first + (seam ? k : 0);
                    r.cornerEdgeValue[r.level.faceStart[f] + r.inc.edgeFaceCorners[row + k]] = index;
                    // A shared value is computed from the first face only, as the other face has
                    // the same end values.
                    if (!seam && k > 0) {
                        continue;
                    }
                    const double* va = r.in(r.valueAt(f, a));
                    const double* vb = r.in(r.valueAt(f, b));
                    double* out = r.out(index);
                    for (int c = 0; c < r.t; ++c) {
                        // The midpoint uses only this face's own values, so nothing leaks across a
                        // seam.
                        out[c] = 0.5 * (va[c] + vb[c]);
                    }
                }
            }
        },
        kRefineFvarGrain);
}

// Scratch of one point's vertex values.
struct PointScratch {
    // In the order of the point's pointFaces row, so the same position also finds the face's entry
    // in pointFaceCorners.
    TrackedVector<int> faces;
    // Per position in faces, a link towards the group's root while groups merge, and the root
    // itself once groupFaces is done.
    TrackedVector<int> group;
    // The point's distinct parent value indices, in the order layOutValues found them.
    TrackedVector<int> siblings;
    // The seam edges that touch the group in hand; refilled for each sibling.
    TrackedVector<int> seams;
    // Every face of the point is in one group.
    bool oneGroup = false;
};

// Finds the root of a group and shortens the path on the way: with links 3 to 2 to 1 to 0, a
// search from 3 relinks 3 to 1 before it goes on.
int findRoot(TrackedVector<int>& parent, int i) {
    while (parent[i] != i) {
        parent[i] = parent[parent[i]];
        i = parent[i];
    }
    return i;
}

// Returns the number of faces when f is absent, which callers must test before using it as a
// position.
int positionOf(const TrackedVector<int>& faces, int f) {
    return static_cast<int>(std::find(faces.begin(), faces.end(), f) - faces.begin());
}

// Groups the faces around p that meet across smooth two-face edges.
void groupFaces(const Refinement& r, int p, PointScratch& s) {
    s.faces.assign(r.inc.pointFaces.begin() + r.inc.pointFaceStart[p],
                   r.inc.pointFaces.begin() + r.inc.pointFaceStart[p + 1]);
    const int n = static_cast<int>(s.faces.size());
    s.group.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        s.group[i] = i;
    }
    for (int i = r.inc.pointEdgeStart[p]; i < r.inc.pointEdgeStart[p + 1]; ++i) {
        const int e = r.inc.pointEdges[i];
        if (r.edgeFaceCount(e) != 2 || r.seam[e]) {
            continue;
        }
        const int a = positionOf(s.faces, r.inc.edgeFaces[r.inc.edgeFaceStart[e]]);
        const int b = positionOf(s.faces, r.inc.edgeFaces[r.inc.edgeFaceStart[e] + 1]);
        if (a < n && b < n) {
            s.group[findRoot(s.group, a)] = findRoot(s.group, b);
        }
    }
    // Replaces each link with its root, so later code can compare group entries directly without
    // searching.
    s.oneGroup = true;
    for (int i = 0; i < n; ++i) {
        s.group[i] = findRoot(s.group, i);
        s.oneGroup = s.oneGroup && s.group[i] == s.group[0];
    }
}

// The face of edge e in group g, else the edge's first face.
int faceInGroup(const Refinement& r, const PointScratch& s, int e, int g) {
    // The faces of an edge at the point are faces of the point.
    if (s.oneGroup) {
        return r.inc.edgeFaces[r.inc.edgeFaceStart[e]];
    }
    for (int i = r.inc.edgeFaceStart[e]; i < r.inc.edgeFaceStart[e + 1]; ++i) {
        const int at = positionOf(s.faces, r.inc.edgeFaces[i]);
        if (at < static_cast<int>(s.faces.size()) && s.group[at] == g) {
            return r.inc.edgeFaces[i];
        }
    }
    return r.inc.edgeFaces[r.inc.edgeFaceStart[e]];
}

// Adds to out instead of setting it, so the caller has to clear out before the first term.
void addValue(const Refinement& r, double weight, int value, double* out) {
    const double* v = r.in(value);
    for (int k = 0; k < r.t; ++k) {
        out[k] += weight * v[k];
    }
}

// Adds one vertex rule, scaled by weight, for sibling x as seen from group g. Scaling allows two
// rules to be blended into the same output.
void addRule(const Refinement& r, const PointScratch& s, int p, int x, int g, uint8_t rule,
             const int* creases, double weight, double* out) {
    if (rule == kCornerRule) {
        addValue(r, weight, x, out);
        return;
    }
    // The far end may carry several values as well; the one on this group's side of the edge is
    // taken.
    const auto farValue = [&](int e) {
        return r.valueAt(faceInGroup(r, s, e, g), r.farEnd(e, p));
    };
    if (rule == kCreaseRule) {
        // The crease weights 0.75, 0.125 and 0.125 sum to 1, so a constant channel stays constant.
        addValue(r, weight * 0.75, x, out);
        addValue(r, weight * 0.125, farValue(creases[0]), out);
        addValue(r, weight * 0.125, farValue(creases[1]), out);
        return;
    }
    const int e0 = r.inc.pointEdgeStart[p];
    const int e1 = r.inc.pointEdgeStart[p + 1];
    const int n = e1 - e0;
    const bool loop = r.options.scheme == Scheme::Loop;
    // For quads with four edges and four faces beta is 1/16: the point keeps 0.5, and the far ends
    // and the face averages add 0.25 each. Loop uses only the far ends, with 1 - n * beta left for
    // the point.
    const double beta = loop ? loopBeta(n) : 1.0 / (static_cast<double>(n) * n);
    addValue(r, weight * (loop ? 1.0 - n * beta : static_cast<double>(n - 2) / n), x, out);
    for (int i = e0; i < e1; ++i) {
        addValue(r, weight * beta, farValue(r.inc.pointEdges[i]), out);
    }
    if (loop) {
        return;
    }
    for (const int f : s.faces) {
        const double* v = r.out(r.faceBlock + f);
        for (int k = 0; k < r.t; ++k) {
            out[k] += weight * beta * v[k];
        }
    }
}

// Tells whether a sibling keeps its value as a corner. k is the number of seam edges at its group,
// g the number of faces in the group, m the face count it is compared with and siblings the
// distinct values at the point. For m = 2, k = 2 and two siblings, a group of one face is a corner
// in modes 1 to 4, one of two faces only in mode 4, and one of three faces in modes 3 and 4.
bool modeMakesCorner(int mode, int k, int g, int m, int siblings) {
    const bool seamCorner = k >= 1 && g < m;
    switch (mode) {
        case 1:
            return seamCorner;
        case 2:
            return seamCorner || siblings >= 3;
        case 3:
            return seamCorner || siblings >= 3 || (k >= 1 && (k == 1 || g > m));
        case 4:
            return k >= 1;
        default:
            return false;
    }
}

// Computes the child value of one sibling x at point p. It finds the group of faces that carries x
// and the seams around it, then picks between keeping x, the point's own rule and a crease along
// the seams. groupFaces must have run for p.
void siblingValue(const Refinement& r, PointScratch& s, int p, int x, double* out) {
    const int corners = r.inc.pointFaceStart[p];
    const int n = static_cast<int>(s.faces.size());
    int first = 0;
    // Needs no bound, because x was taken from one of these corners.
    while (
        r.parent.cornerValue[r.level.faceStart[s.faces[first]] + r.inc.pointFaceCorners[corners + first]] !=
        x) {
        ++first;
    }
    const int g = s.group[first];
    int inGroup = 0;
    bool elsewhere = false;
    for (int i = 0; i < n; ++i) {
        const bool carries =
            r.parent.cornerValue[r.level.faceStart[s.faces[i]] + r.inc.pointFaceCorners[corners + i]] == x;
        inGroup += s.group[i] == g ? 1 : 0;
        // The same value in a second group has no single neighbourhood to be smoothed over, so it
        // is kept unchanged below.
        elsewhere = elsewhere || (carries && s.group[i] != g);
    }
    s.seams.clear();
    for (int i = r.inc.pointEdgeStart[p]; i < r.inc.pointEdgeStart[p + 1]; ++i) {
        const int e = r.inc.pointEdges[i];
        if (!r.seam[e]) {
            continue;
        }
        // With a single group each seam edge at the point touches it, so no search is needed.
        if (s.oneGroup) {
            s.seams.push_back(e);
            continue;
        }
        for (int j = r.inc.edgeFaceStart[e]; j < r.inc.edgeFaceStart[e + 1]; ++j) {
            const int at = positionOf(s.faces, r.inc.edgeFaces[j]);
            if (at < n && s.group[at] == g) {
                s.seams.push_back(e);
                // An edge with two faces in the group must still count once.
                break;
            }
        }
    }
    const int k = static_cast<int>(s.seams.size());
    const int m = r.options.scheme == Scheme::Loop ? 3 : 2;
    const int siblings = static_cast<int>(s.siblings.size());
    if (r.rules.pointSharpness[p] >= 10.0f || elsewhere ||
        modeMakesCorner(r.options.mode, k, inGroup, m, siblings)) {
        addValue(r, 1.0, x, out);
        return;
    }
    // Without a seam, or with only one edge that has other than two faces, the channel follows the
    // rule already chosen for the point itself.
    if (k == 0 || (k == 1 && r.edgeFaceCount(s.seams[0]) != 2)) {
        const PointRule& rule = r.rules.pointRules[p];
        if (rule.rule == rule.childRule) {
            addRule(r, s, p, x, g, rule.rule, rule.creaseEdges, 1.0, out);
        } else {
            // When the rule changes between parent and child, both are blended: a weight of 0.25
            // takes a quarter from the parent's rule and three quarters from the child's.
            const double w = rule.transitionWeight;
            addRule(r, s, p, x, g, rule.rule, rule.creaseEdges, w, out);
            addRule(r, s, p, x, g, rule.childRule, rule.childCreaseEdges, 1.0 - w, out);
        }
        return;
    }
    // From here on the seam acts as a crease: the value keeps 0.75 and two neighbours along the
    // seam give 0.125 each.
    addValue(r, 0.75, x, out);
    if (k == 1) {
        const int e = s.seams[0];
        const int row = r.inc.edgeFaceStart[e];
        // The seam ends at this point, so its far end supplies both neighbours, one from each
        // side. The test above has ensured that the edge has two faces.
        addValue(r, 0.125, r.valueAt(r.inc.edgeFaces[row], r.farEnd(e, p)), out);
        addValue(r, 0.125, r.valueAt(r.inc.edgeFaces[row + 1], r.farEnd(e, p)), out);
        return;
    }
    for (int i = 0; i < 2; ++i) {
        const int e = s.seams[i];
        addValue(r, 0.125, r.valueAt(faceInGroup(r, s, e, g), r.farEnd(e, p)), out);
    }
}

// Fills the sibling block. Each chunk touches only the values and corners of its own points, and
// keeps one scratch for them.
void vertexValues(Refinement& r) {
    parallelRange(
        r.level.numPoints,
        [&](int begin, int end) {
            PointScratch s;
            for (int p = begin; p < end; ++p) {
                s.siblings.resize(static_cast<size_t>(r.siblingStart[p + 1] - r.siblingStart[p]));
                for (int i = r.inc.pointFaceStart[p]; i < r.inc.pointFaceStart[p + 1]; ++i) {
                    const int corner = r.level.faceStart[r.inc.pointFaces[i]] + r.inc.pointFaceCorners[i];
                    s.siblings[r.cornerVertexValue[corner]] = r.parent.cornerValue[corner];
                    // Only after the position has served to store the sibling does it become an
                    // index: position 1 at a point starting at 5 becomes 6.
                    r.cornerVertexValue[corner] += r.siblingStart[p];
                }
                // Linear refinement copies each sibling unchanged and needs no groups.
                if (!r.options.linear) {
                    groupFaces(r, p, s);
                }
                for (size_t t = 0; t < s.siblings.size(); ++t) {
                    double* out = r.out(r.siblingStart[p] + static_cast<int>(t));
                    std::fill(out, out + r.t, 0.0);
                    if (r.options.linear) {
                        addValue(r, 1.0, s.siblings[t], out);
                    } else {
                        siblingValue(r, s, p, s.siblings[t], out);
                    }
                }
            }
        },
        kRefineFvarGrain);
}

// Assembles the child's corner values from the two per-corner tables. Their order has to match the
// child faces the topology refinement builds, since cornerValue is indexed by corner.
void writeCorners(const Refinement& r) {
    const Level& level = r.level;
    const int faces = level.faceCount();
    if (r.options.scheme == Scheme::Loop) {
        r.child.cornerValue.resize(12 * static_cast<size_t>(faces));
        parallelRange(
            faces,
            [&](int begin, int end) {
                for (int k = begin; k < end; ++k) {
                    const int s = level.faceStart[k];
                    const int* v = r.cornerVertexValue.data() + s;
                    const int* e = r.cornerEdgeValue.data() + s;
                    // Three triangles at the parent's corners, each holding its vertex at the slot
                    // of that corner, then the middle one made of edge values only.
                    const int values[12] = {v[0], e[0], e[2], e[0], v[1], e[1],
                                            e[2], e[1], v[2], e[1], e[2], e[0]};
                    std::copy(values, values + 12,
                              r.child.cornerValue.begin() + 12 * static_cast<ptrdiff_t>(k));
                }
            },
            kRefineFvarGrain);
        return;
    }
    r.child.cornerValue.resize(4 * static_cast<size_t>(level.cornerCount()));
    const bool legacy = r.options.legacyEdgeOrder;
    parallelRange(
        faces,
        [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                const int b = level.faceStart[i];
                const int n = level.faceStart[i + 1] - b;
                for (int j = 0; j < n; ++j) {
                    // For the quad with index 2 and start 8 among 6 faces, corner 1 gives child 9;
                    // with the legacy order it gives 6 + 6 + 1 = 13, and corner 3 gives child 2.
                    const int f = quadChildFace(i, b, j, n, faces, legacy);
                    const int d = quadRotation(j, n, legacy);
                    int* quad = r.child.cornerValue.data() + 4 * static_cast<size_t>(f);
                    // Around the child quad come the vertex, the edge leaving the corner, the face
                    // and the edge arriving at it. With d = 1 these land in slots 1, 2, 3 and 0.
                    quad[d] = r.cornerVertexValue[b + j];
                    quad[(d + 1) % 4] = r.cornerEdgeValue[b + j];
                    quad[(d + 2) % 4] = r.faceBlock + i;
                    quad[(d + 3) % 4] = r.cornerEdgeValue[b + (j + n - 1) % n];
                }
            }
        },
        kRefineFvarGrain);
}

}  // namespace

// Overwrites child with the refined channel. A lone quad with four distinct values has four
// sibling values, one face value and four boundary edge values, so the child holds 9 values and 16
// corners.
void refineFVar(const Level& level, const Incidence& incidence, const Rules& rules,
                const FVarOptions& options, const FVar& parent, FVar& child) {
    child.name = parent.name;
    child.tupleSize = parent.tupleSize;
    Refinement r(level, incidence, rules, options, parent, child);
    markSeams(r);
    layOutValues(r);
    // Loop reserves no face block; writing one would land in the edge values.
    if (options.scheme != Scheme::Loop) {
        faceValues(r);
    }
    edgeValues(r);
    vertexValues(r);
    writeCorners(r);
}

}  // namespace zv::geo::subdivide
