/*
 * Removes edges well below their target length by merging their two end points. collapseShort
 * scans the corners for candidates and tryCollapse decides each one: it picks the point to keep,
 * tests connectivity, the new edge lengths and the turning of triangles, and writes to the mesh
 * only once every test has passed, so a false return leaves the mesh as it was. Corner c stands
 * for the edge from point(c) to point(next(c)) in triangle c / 3. Collapsed triangles keep their
 * slots, with corner points and twins set to -1.
 */
#include <cmath>
#include <cstdint>

#include "core/cook_stop_work.h"
#include "geo/remesh/remesher_impl.h"

namespace zv::geo::remesh {
namespace {

constexpr int kMaxNeighbours = 64;

// Fixed storage for the points around one point. A 65th entry sets overflow instead of being
// written, and tryCollapse then gives up, since a truncated list could hide a shared neighbour.
struct Neighbours {
    int32_t points[kMaxNeighbours];
    int count = 0;
    bool overflow = false;

    void add(int p) {
        if (count == kMaxNeighbours) {
            overflow = true;
            return;
        }
        points[count++] = p;
    }
    bool contains(int p) const {
        for (int i = 0; i < count; ++i) {
            if (points[i] == p) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace

bool Remesher::Impl::tryCollapse(int c) {
    const int p = point(c);
    const int q = point(next(c));
    const bool e = (edge(c) & EdgeCrease) != 0;
    auto creases = [&](int x) {
        int count = 0;
        walkRing(x, kRingSteps, [&](int u) {
            count += (edge(u) & EdgeCrease) ? 1 : 0;
            return true;
        });
        return count;
    };
    const int cp = creases(p);
    const int cq = creases(q);
    const bool lockedP = (flags(p) & PointLocked) != 0;
    const bool lockedQ = (flags(q) & PointLocked) != 0;
    // A point may be removed if no crease meets it, or if exactly two do and the collapsing edge
    // is itself a crease, so the point slides along that line. One crease, or three and more, pin
    // it as an end or a junction.
    auto slides = [&](int count) {
        return count == 0 || (count == 2 && e);
    };

    int keep = -1;
    int removed = -1;
    if (lockedP && lockedQ) {
        return false;
    }
    if (lockedP || lockedQ) {
        if (!slides(lockedP ? cq : cp)) {
            return false;
        }
        keep = lockedP ? p : q;
        removed = lockedP ? q : p;
    } else if (slides(cp)) {
        keep = q;
        removed = p;
    } else if (slides(cq)) {
        keep = p;
        removed = q;
    } else {
        return false;
    }

    const int d = twin(c);
    if (d < 0) {
        return false;
    }
    // h1 runs from removed to keep and h2 runs back, whichever end c started at; o1 and o2 are the
    // third points of the two triangles that vanish.
    const int h1 = removed == p ? c : d;
    const int h2 = removed == p ? d : c;
    const int o1 = point(prev(h1));
    const int o2 = point(prev(h2));
    if (o1 == o2) {
        return false;
    }

    const size_t ks = static_cast<size_t>(keep);
    const size_t rs = static_cast<size_t>(removed);
    // Two unlocked, crease-free ends meet halfway. Otherwise keep stays where it is, so its own
    // ring needs no length or turning test below.
    const bool midpoint = cp <= 0 && cq <= 0 && !(flags(keep) & PointLocked);
    math::Vec3d merged = positions[ks];
    math::Vec3d mergedRef = hasReference ? refPositions[ks] : math::Vec3d{};
    double mergedSize = hasSizes ? pointSizes[ks] : options.targetSize;
    if (midpoint) {
        merged = (position(p) + position(q)) * 0.5;
        if (hasReference) {
            mergedRef = (refPositions[static_cast<size_t>(p)] + refPositions[static_cast<size_t>(q)]) * 0.5;
        }
        if (hasSizes) {
            mergedSize = (static_cast<double>(pointSizes[static_cast<size_t>(p)]) +
                          static_cast<double>(pointSizes[static_cast<size_t>(q)])) /
                         2;
        }
    }

    // o1 and o2 each lose an edge and keep ends with the sum minus 4, so these bounds leave all
    // three at 3 or more: 3 + 4 gives 3, but 3 + 3 would give 2.
    if (valence[static_cast<size_t>(o1)] < 4 || valence[static_cast<size_t>(o2)] < 4 ||
        valence[ks] + valence[rs] <= 6) {
        return false;
    }

    auto gather = [&](int x, Neighbours& list) {
        walkRing(x, kRingSteps, [&](int u) {
            list.add(point(next(u)));
            // On an open ring the last neighbour is the next point of no corner around x, so it is
            // taken from the incoming edge.
            if (twin(prev(u)) < 0) {
                list.add(point(prev(u)));
            }
            return true;
        });
    };
    Neighbours nr;
    Neighbours nk;
    gather(removed, nr);
    gather(keep, nk);
    if (nr.overflow || nk.overflow) {
        return false;
    }
    // The ends may share just o1 and o2. Another common neighbour would be joined to keep by two
    // separate edges after the merge.
    int shared = 0;
    for (int i = 0; i < nr.count; ++i) {
        const int g = nr.points[i];
        if (nk.contains(g)) {
            if (g != o1 && g != o2) {
                return false;
            }
            ++shared;
        }
    }
    if (shared != 2) {
        return false;
    }

    const math::Vec3d& from = hasReference ? mergedRef : merged;
    auto tooLong = [&](const Neighbours& list, int skip) {
        for (int i = 0; i < list.count; ++i) {
            const int g = list.points[i];
            if (g == skip) {
                continue;
            }
            const double l =
                hasSizes ? (pointSizes[static_cast<size_t>(g)] + mergedSize) / 2 : options.targetSize;
            // With sizes 2 and 4 the target is 3 and the limit 4: a collapse must not trade a
            // short edge for an overlong one.
            const double limit = 4.0 / 3.0 * l;
            if (math::lengthSquared(measured(g) - from) > limit * limit) {
                return true;
            }
        }
        return false;
    };
    if (tooLong(nr, keep) || (midpoint && tooLong(nk, removed))) {
        return false;
    }

    const int t1 = h1 / 3;
    const int t2 = h2 / 3;
    auto turns = [&](int x) {
        const math::Vec3d& o = position(x);
        bool bad = false;
        walkRing(x, kRingSteps, [&](int a) {
            if (a / 3 == t1 || a / 3 == t2) {
                return true;
            }
            const math::Vec3d& b = position(point(next(a)));
            const math::Vec3d& dd = position(point(prev(a)));
            const math::Vec3d n2 = math::cross(b - merged, dd - merged);
            const math::Vec3d n1 = math::cross(b - o, dd - o);
            const double l2 = math::lengthSquared(n2);
            // The new normal must stay within about 78 degrees of the old one (cosine above 0.2).
            // The negated test also rejects a zero or NaN area.
            if (!(l2 > 0) || math::dot(n2, n1) <= 0.2 * std::sqrt(l2) * math::length(n1)) {
                bad = true;
                return false;
            }
            return true;
        });
        return bad;
    };
    if (turns(removed) || (midpoint && turns(keep))) {
        return false;
    }

    // Relabels the ring of removed while the twins are still intact; the corners of t1 and t2 are
    // cleared further down.
    walkRing(removed, kRingSteps, [&](int u) {
        cornerPoints[static_cast<size_t>(u)] = keep;
        return true;
    });
    const int n1 = twin(next(h1));
    const int p1 = twin(prev(h1));
    const int n2 = twin(next(h2));
    // The two outer edges of a vanishing triangle become one: their twins are paired with each
    // other, and the flags are combined so that a crease on either survives.
    auto join = [&](int h) {
        const int x = twin(next(h));
        const int y = twin(prev(h));
        const uint8_t f = static_cast<uint8_t>(edge(next(h)) | edge(prev(h)));
        if (x >= 0) {
            twins[static_cast<size_t>(x)] = y;
            edgeFlags[static_cast<size_t>(x)] = f;
        }
        if (y >= 0) {
            twins[static_cast<size_t>(y)] = x;
            edgeFlags[static_cast<size_t>(y)] = f;
        }
    };
    join(h1);
    join(h2);
    for (int t : {t1, t2}) {
        for (int k = 3 * t; k < 3 * t + 3; ++k) {
            cornerPoints[static_cast<size_t>(k)] = -1;
            twins[static_cast<size_t>(k)] = -1;
        }
    }
    outCorner[ks] = p1;
    // Both choices are corners at o1: n1 starts there, and without it next(p1) does, in the
    // triangle across the other side.
    outCorner[static_cast<size_t>(o1)] = n1 >= 0 ? n1 : next(p1);
    outCorner[static_cast<size_t>(o2)] = n2;
    // Each end drops the other, and o1 and o2 were counted twice: 6 + 6 gives 8.
    valence[ks] += valence[rs] - 4;
    --valence[static_cast<size_t>(o1)];
    --valence[static_cast<size_t>(o2)];
    pointFlags[rs] |= PointRemoved;
    outCorner[rs] = -1;
    if (midpoint) {
        positions[ks] = merged;
        if (hasReference) {
            refPositions[ks] = mergedRef;
        }
        if (hasSizes) {
            pointSizes[ks] = static_cast<float>(mergedSize);
        }
        pointFlags[ks] |= PointMoved;
    }
    return true;
}

void Remesher::Impl::collapseShort() {
    const int triangles = cornerTotal() / 3;
    for (int t = 0; t < triangles; ++t) {
        checkStretch(options.stop, t);
        for (int c = 3 * t; c < 3 * t + 3; ++c) {
            // A triangle emptied by an earlier collapse has no points to read.
            if (point(3 * t) < 0) {
                break;
            }
            if (edge(c) & EdgeHard) {
                continue;
            }
            const int p = point(c);
            const int q = point(next(c));
            const double limit = 0.8 * target(p, q);
            if (lengthSquared(p, q) < limit * limit && tryCollapse(c)) {
                // The collapse has cleared this triangle, so its remaining corners are gone.
                break;
            }
        }
    }
}

}  // namespace zv::geo::remesh
