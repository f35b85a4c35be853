/*
 * Triangulates one polygon, given as flat x, y pairs, by cutting ears off a linked ring of its
 * corners. The ring is first wound counterclockwise, since the turn tests depend on that. When a
 * lap finds no ear, the ring goes back on a work stack for a stronger rescue: dropping flat
 * corners, then cutting local crossings, then splitting in two. The clipper collects corner
 * numbers, and earClip turns the triangles counterclockwise before appending them.
 */
#include "geo/meshbool/ear_clip.h"

#include <algorithm>

namespace zv::geo::meshbool {
namespace {

int sign(double v) {
    return (v > 0) - (v < 0);
}

// A doubly linked ring of corner nodes; nodes are never freed, and a node
// keeps its links when it is unlinked.
class EarClipper {
public:
    EarClipper(const TrackedVector<double>& ring, TrackedVector<int>& corners)
        : ring_(ring), corners_(corners) {
        nodes_.reserve(ring.size() / 2 + 16);
    }

    void run() {
        const int n = static_cast<int>(ring_.size() / 2);
        double s = 0;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            // Sums to twice the signed area, positive for a counterclockwise ring: the unit square
            // (0,0), (1,0), (1,1), (0,1) gives 2. Other rings are linked backwards below.
            s += (x(i) - x(j)) * (y(i) + y(j));
        }
        int last = -1;
        for (int k = 0; k < n; ++k) {
            const int i = s > 0 ? k : n - 1 - k;
            last = create(i, last);
        }
        if (last < 0) {
            return;
        }
        // A closing corner that repeats the first position is dropped. A single corner is its own
        // neighbour and leaves at the next test, as do two corners.
        if (equal(last, next(last))) {
            const int successor = next(last);
            unlink(last);
            last = successor;
        }
        if (next(last) == prev(last)) {
            return;
        }
        clipAll(last);
    }

private:
    struct Node {
        int index;
        double x;
        double y;
        int prev;
        int next;
    };

    double x(int corner) const { return ring_[2 * static_cast<size_t>(corner)]; }
    double y(int corner) const { return ring_[2 * static_cast<size_t>(corner) + 1]; }
    Node& at(int n) { return nodes_[static_cast<size_t>(n)]; }
    int next(int n) { return at(n).next; }
    int prev(int n) { return at(n).prev; }

    // A node of corner i after node after (a ring of its own when after < 0).
    int create(int i, int after) {
        const int n = static_cast<int>(nodes_.size());
        nodes_.push_back({i, x(i), y(i), n, n});
        if (after >= 0) {
            // The new node must take over after's old successor before after is pointed at the new
            // node.
            link(n, next(after));
            link(after, n);
        }
        return n;
    }

    int copy(int n) {
        // Copied by value, because the push can move the nodes and leave a reference dangling.
        const Node source = at(n);
        const int c = static_cast<int>(nodes_.size());
        nodes_.push_back({source.index, source.x, source.y, c, c});
        return c;
    }

    void link(int from, int to) {
        at(from).next = to;
        at(to).prev = from;
    }

    void unlink(int n) {
        // The links of n itself stay as they are; filter and cutLocalCrossings step on from a node
        // they have just unlinked.
        at(next(n)).prev = prev(n);
        at(prev(n)).next = next(n);
    }

    double area(int p, int q, int r) {
        const Node& a = at(p);
        const Node& b = at(q);
        const Node& c = at(r);
        // Negative for a left turn, so a convex corner of the counterclockwise ring is below 0, a
        // reflex one above, and a straight one exactly 0: (0,0), (1,0), (1,1) gives -1.
        return (b.y - a.y) * (c.x - b.x) - (b.x - a.x) * (c.y - b.y);
    }

    bool equal(int p, int q) { return at(p).x == at(q).x && at(p).y == at(q).y; }

    bool inTriangle(int ia, int ib, int ic, int ip) {
        const Node& a = at(ia);
        const Node& b = at(ib);
        const Node& c = at(ic);
        const Node& p = at(ip);
        // Expects a counterclockwise triangle; points on its edges or corners count as inside.
        return (c.x - p.x) * (a.y - p.y) >= (a.x - p.x) * (c.y - p.y) &&
               (a.x - p.x) * (b.y - p.y) >= (b.x - p.x) * (a.y - p.y) &&
               (b.x - p.x) * (c.y - p.y) >= (c.x - p.x) * (b.y - p.y);
    }

    // q in the closed bounding box of p and r.
    bool onSegment(int p, int q, int r) {
        const Node& a = at(p);
        const Node& b = at(q);
        const Node& c = at(r);
        return std::min(a.x, c.x) <= b.x && b.x <= std::max(a.x, c.x) && std::min(a.y, c.y) <= b.y &&
               b.y <= std::max(a.y, c.y);
    }

    bool crosses(int p1, int q1, int p2, int q2) {
        const int o1 = sign(area(p1, q1, p2));
        const int o2 = sign(area(p1, q1, q2));
        const int o3 = sign(area(p2, q2, p1));
        const int o4 = sign(area(p2, q2, q1));
        if (o1 != o2 && o3 != o4) {
            return true;
        }
        // A zero sign means three collinear points, and just then does the bounding box test in
        // onSegment decide whether the segments touch.
        return (o1 == 0 && onSegment(p1, p2, q1)) || (o2 == 0 && onSegment(p1, q2, q1)) ||
               (o3 == 0 && onSegment(p2, p1, q2)) || (o4 == 0 && onSegment(p2, q1, q2));
    }

    bool locallyInside(int a, int b) {
        // At a convex corner b must lie within both edges; at a reflex one it is enough not to lie
        // in the outer wedge.
        if (area(prev(a), a, next(a)) < 0) {
            return area(a, b, next(a)) >= 0 && area(a, prev(a), b) >= 0;
        }
        return area(a, b, prev(a)) < 0 || area(a, next(a), b) < 0;
    }

    bool middleInside(int a, int b) {
        const double mx = (at(a).x + at(b).x) * 0.5;
        const double my = (at(a).y + at(b).y) * 0.5;
        bool inside = false;
        int p = a;
        do {
            const Node& u = at(p);
            const Node& v = at(u.next);
            // Even-odd count of edges to the right of the midpoint. The strict comparison on both
            // ends makes a ring corner at exactly that height count once where the ring passes
            // through it.
            if (v.y != u.y && (my < u.y) != (my < v.y) && mx < (v.x - u.x) * (my - u.y) / (v.y - u.y) + u.x) {
                inside = !inside;
            }
            p = u.next;
        } while (p != a);
        return inside;
    }

    bool ear(int node) {
        const int a = prev(node);
        const int c = next(node);
        if (area(a, node, c) >= 0) {
            return false;
        }
        for (int p = next(c); p != a; p = next(p)) {
            // Convex corners are passed over: if the ring enters the triangle, a reflex or
            // straight corner of it shows up there as well.
            if (inTriangle(a, node, c, p) && area(prev(p), p, next(p)) >= 0) {
                return false;
            }
        }
        return true;
    }

    void emit(int a, int b, int c) {
        corners_.insert(corners_.end(), {at(a).index, at(b).index, at(c).index});
    }

    // Drops repeated and collinear corners from start on; returns end.
    int filter(int start, int end) {
        int p = start;
        bool again = false;
        do {
            again = false;
            // After a removal the walk steps back and moves end there, since the neighbour may now
            // be flat too, and a new lap follows. With end = next(start), only start is tested
            // unless it is removed.
            if (equal(p, next(p)) || area(prev(p), p, next(p)) == 0) {
                unlink(p);
                p = end = prev(p);
                if (p == next(p)) {
                    break;
                }
                again = true;
            } else {
                p = next(p);
            }
        } while (again || p != end);
        return end;
    }

    // Cuts a corner off where two edges around it cross each other.
    int cutLocalCrossings(int start) {
        int p = start;
        do {
            const int a = prev(p);
            const int b = next(next(p));
            if (!equal(a, b) && crosses(a, p, next(p), b) && locallyInside(a, b) && locallyInside(b, a)) {
                // Two corners leave for this one triangle, so a polygon of n corners can yield
                // fewer than n - 2.
                emit(a, p, b);
                unlink(p);
                unlink(next(p));
                p = start = b;
            }
            p = next(p);
        } while (p != start);
        return filter(p, p);
    }

    bool validDiagonal(int a, int b) {
        // Compared by index, not node, because splitRing leaves the same corner in two rings or
        // twice in one.
        if (at(next(a)).index == at(b).index || at(prev(a)).index == at(b).index) {
            return false;
        }
        const int ia = at(a).index;
        const int ib = at(b).index;
        int p = a;
        do {
            const int q = next(p);
            const int ip = at(p).index;
            const int iq = at(q).index;
            if (ip != ia && iq != ia && ip != ib && iq != ib && crosses(p, q, a, b)) {
                return false;
            }
            p = q;
        } while (p != a);
        if (locallyInside(a, b) && locallyInside(b, a) && middleInside(a, b) &&
            (area(prev(a), a, prev(b)) != 0 || area(a, prev(b), b) != 0)) {
            return true;
        }
        // Allows a cut of zero length between two reflex corners at the same position.
        return equal(a, b) && area(prev(a), a, next(a)) > 0 && area(prev(b), b, next(b)) > 0;
    }

    // Splits the ring along a -> b into two rings; returns b's copy.
    int splitRing(int a, int b) {
        const int a2 = copy(a);
        const int b2 = copy(b);
        // Both old neighbours are read before any relinking. Cutting ring 0 to 5 from 0 to 3 gives
        // 0, 3, 4, 5 and, with the copies, 3, 0, 1, 2.
        const int an = next(a);
        const int bp = prev(b);
        link(a, b);
        link(a2, an);
        link(b2, a2);
        link(bp, b2);
        return b2;
    }

    // Splits along the first valid diagonal; the two rings go on the stack.
    void split(int start) {
        int a = start;
        do {
            for (int b = next(next(a)); b != prev(a); b = next(b)) {
                if (at(a).index != at(b).index && validDiagonal(a, b)) {
                    const int c = splitRing(a, b);
                    const int first = filter(a, next(a));
                    const int second = filter(c, next(c));
                    work_.push_back({second, 0});
                    work_.push_back({first, 0});
                    return;
                }
            }
            a = next(a);
        } while (a != start);
    }

    // Ear clipping passes on a ring; a pass that finds no ear hands the ring
    // to the next rescue pass.
    void clip(int node, int pass) {
        // Marks where a lap without an ear ends; it moves with each ear cut. The unit square
        // enters at corner 3, emits 2, 3, 0, skips to corner 1, emits 0, 1, 2, and stops with two
        // nodes left.
        int stop = node;
        while (prev(node) != next(node)) {
            const int a = prev(node);
            const int c = next(node);
            if (ear(node)) {
                emit(a, node, c);
                unlink(node);
                node = stop = next(c);
                continue;
            }
            node = c;
            if (node == stop) {
                if (pass == 0) {
                    work_.push_back({filter(node, node), 1});
                } else if (pass == 1) {
                    work_.push_back({cutLocalCrossings(filter(node, node)), 2});
                } else {
                    // The halves start over at pass 0. Without a valid diagonal nothing is pushed,
                    // and what is left of this ring yields no triangles.
                    split(node);
                }
                return;
            }
        }
    }

    // The passes as a stack of rings, in the order nested calls would take them.
    void clipAll(int node) {
        work_.push_back({node, 0});
        while (!work_.empty()) {
            const auto [ring, pass] = work_.back();
            work_.pop_back();
            clip(ring, pass);
        }
    }

    struct Work {
        int node;
        int pass;
    };

    const TrackedVector<double>& ring_;
    TrackedVector<int>& corners_;
    TrackedVector<Node> nodes_;
    TrackedVector<Work> work_;
};

}  // namespace

int earClip(const TrackedVector<double>& ring, TrackedVector<int>& triangles) {
    TrackedVector<int> corners;
    EarClipper(ring, corners).run();
    if (corners.size() < 3) {
        return 0;
    }
    auto px = [&](int c) {
        return ring[2 * static_cast<size_t>(c)];
    };
    auto py = [&](int c) {
        return ring[2 * static_cast<size_t>(c) + 1];
    };
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        const int a = corners[i];
        const int b = corners[i + 1];
        const int c = corners[i + 2];
        const double cross = (px(b) - px(a)) * (py(c) - py(a)) - (py(b) - py(a)) * (px(c) - px(a));
        // The cut in cutLocalCrossings emits its corners without testing their turn, so the
        // winding is settled here. Zero-area triangles keep their order.
        if (cross < 0) {
            triangles.insert(triangles.end(), {a, c, b});
        } else {
            triangles.insert(triangles.end(), {a, b, c});
        }
    }
    // Counts this ring's triangles alone; triangles may hold others from before.
    return static_cast<int>(corners.size() / 3);
}

}  // namespace zv::geo::meshbool
