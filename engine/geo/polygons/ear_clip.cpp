/*
 * Cuts one planar ring into corner triples by clipping ears off a linked ring of nodes held in an
 * array. run links the corners counter-clockwise, and clipAll then works through a stack of rings.
 * clip cuts ears until two nodes remain; a full round without an ear sends the ring on to dropping
 * degenerate corners, then to cutting crossings, then to a split. A grid of reflex corners can
 * serve the first ring's ear tests until its first rescue, and an empty cells_ is what makes them
 * scan. earClip finally turns the collected triples counter-clockwise.
 */
#include "geo/polygons/ear_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/cook_stop_work.h"

namespace zv::geo::polygons {
namespace {

int sign(double v) {
    return (v > 0) - (v < 0);
}

// A doubly linked ring of corner nodes; nodes are never freed, and a node
// keeps its links when it is unlinked. Every test and every walk along the
// ring counts its steps towards a look at the stop.
class EarClipper {
public:
    EarClipper(const TrackedVector<double>& ring, TrackedVector<int>& corners, bool indexed,
               const CookStop& stop)
        : ring_(ring), corners_(corners), indexed_(indexed), steps_(stop, kStepsPerLook) {
        nodes_.reserve(ring.size() / 2 + 16);
    }

    void run() {
        const int n = static_cast<int>(ring_.size() / 2);
        // Adds up twice the signed area, positive for a counter-clockwise ring: (0,0), (1,0),
        // (1,1), (0,1) gives 0 + 0 + 2 + 0 = 2. The turn tests rely on that direction, so any
        // other ring is linked from its last corner backwards.
        double s = 0;
        for (int i = 0; i < n; ++i) {
            const int j = (i + 1) % n;
            s += (x(i) - x(j)) * (y(i) + y(j));
        }
        int last = -1;
        for (int k = 0; k < n; ++k) {
            const int i = s > 0 ? k : n - 1 - k;
            last = create(i, last);
        }
        steps_.add(2 * static_cast<int64_t>(n));
        if (last < 0) {
            return;
        }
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
            // The links of n come first: link(after, n) overwrites next(after), which still has to
            // name the old successor here.
            link(n, next(after));
            link(after, n);
        }
        return n;
    }

    int copy(int n) {
        // Taken by value, since push_back may move the array while the source is still being read.
        const Node source = at(n);
        const int c = static_cast<int>(nodes_.size());
        nodes_.push_back({source.index, source.x, source.y, c, c});
        return c;
    }

    void link(int from, int to) {
        at(from).next = to;
        at(to).prev = from;
    }

    // Joins the neighbours and leaves n's own links alone; filter and cutLocalCrossings step on
    // from a node they have just unlinked.
    void unlink(int n) {
        at(next(n)).prev = prev(n);
        at(prev(n)).next = next(n);
    }

    // Twice the triangle's area, negative for a left turn: (0,0), (1,0), (1,1) gives 0 * 0 - 1 * 1
    // = -1. In the counter-clockwise ring a convex corner is therefore below zero and a reflex one
    // above.
    double area(int p, int q, int r) {
        const Node& a = at(p);
        const Node& b = at(q);
        const Node& c = at(r);
        return (b.y - a.y) * (c.x - b.x) - (b.x - a.x) * (c.y - b.y);
    }

    bool equal(int p, int q) { return at(p).x == at(q).x && at(p).y == at(q).y; }

    bool inTriangle(int ia, int ib, int ic, int ip) {
        const Node& a = at(ia);
        const Node& b = at(ib);
        const Node& c = at(ic);
        const Node& p = at(ip);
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

    // The signs need to differ, not to be opposite, so an end lying on the other segment's line
    // can pass as well. The box tests settle collinear overlap, where all four signs are zero.
    bool crosses(int p1, int q1, int p2, int q2) {
        const int o1 = sign(area(p1, q1, p2));
        const int o2 = sign(area(p1, q1, q2));
        const int o3 = sign(area(p2, q2, p1));
        const int o4 = sign(area(p2, q2, q1));
        if (o1 != o2 && o3 != o4) {
            return true;
        }
        return (o1 == 0 && onSegment(p1, p2, q1)) || (o2 == 0 && onSegment(p1, q2, q1)) ||
               (o3 == 0 && onSegment(p2, p1, q2)) || (o4 == 0 && onSegment(p2, q1, q2));
    }

    // Whether the line from a towards b starts inside the ring, judged by a's two edges alone. A
    // convex corner needs b between both edges, a reflex one needs it on the inner side of either.
    // With a at (0,0), prev (0,1) and next (1,0), b = (1,1) passes, while (-1,1) gives -1 in the
    // second test.
    bool locallyInside(int a, int b) {
        if (area(prev(a), a, next(a)) < 0) {
            return area(a, b, next(a)) >= 0 && area(a, prev(a), b) >= 0;
        }
        return area(a, b, prev(a)) < 0 || area(a, next(a), b) < 0;
    }

    // Even-odd test on the diagonal's midpoint: an edge passing to its right flips the answer. An
    // edge counts its lower end but not its upper, so a corner at exactly this height is not
    // miscounted.
    bool middleInside(int a, int b) {
        const double mx = (at(a).x + at(b).x) * 0.5;
        const double my = (at(a).y + at(b).y) * 0.5;
        bool inside = false;
        int64_t walked = 0;
        int p = a;
        do {
            const Node& u = at(p);
            const Node& v = at(u.next);
            if (v.y != u.y && (my < u.y) != (my < v.y) && mx < (v.x - u.x) * (my - u.y) / (v.y - u.y) + u.x) {
                inside = !inside;
            }
            p = u.next;
            ++walked;
        } while (p != a);
        steps_.add(walked);
        return inside;
    }

    bool ear(int node) {
        const int a = prev(node);
        const int c = next(node);
        if (area(a, node, c) >= 0) {
            steps_.add(1);
            return false;
        }
        // Both ways have to agree on what blocks an ear: a corner in the closed triangle whose
        // area is zero or above.
        if (!cells_.empty()) {
            return !reflexInside(a, node, c);
        }
        int64_t walked = 1;
        bool clear = true;
        for (int p = next(c); p != a; p = next(p)) {
            ++walked;
            if (inTriangle(a, node, c, p) && area(prev(p), p, next(p)) >= 0) {
                clear = false;
                break;
            }
        }
        steps_.add(walked);
        return clear;
    }

    void emit(int a, int b, int c) {
        corners_.insert(corners_.end(), {at(a).index, at(b).index, at(c).index});
    }

    // Drops repeated and collinear corners from start on; returns end.
    int filter(int start, int end) {
        int p = start;
        bool again = false;
        int64_t walked = 0;
        do {
            ++walked;
            again = false;
            if (equal(p, next(p)) || area(prev(p), p, next(p)) == 0) {
                unlink(p);
                // Dropping p changes the turn at its predecessor, so the walk steps back there and
                // moves end along, which forces another full round. In (0,0), (1,0), (2,0), (2,2)
                // the corner (1,0) goes, and (0,0) is then tested against (2,0).
                p = end = prev(p);
                if (p == next(p)) {
                    break;
                }
                again = true;
            } else {
                p = next(p);
            }
        } while (again || p != end);
        steps_.add(walked);
        return end;
    }

    // Cuts a corner off where two edges around it cross each other.
    int cutLocalCrossings(int start) {
        int p = start;
        int64_t walked = 0;
        do {
            ++walked;
            const int a = prev(p);
            const int b = next(next(p));
            // When a -> p crosses next(p) -> b, both middle nodes go and one triangle (a, p, b)
            // stands for them. Two corners for one triangle leaves the total below n - 2.
            if (!equal(a, b) && crosses(a, p, next(p), b) && locallyInside(a, b) && locallyInside(b, a)) {
                emit(a, p, b);
                unlink(p);
                unlink(next(p));
                p = start = b;
            }
            p = next(p);
        } while (p != start);
        steps_.add(walked);
        return filter(p, p);
    }

    bool validDiagonal(int a, int b) {
        // Compared by corner index, since the copies made by an earlier split are other nodes at
        // the same corner.
        if (at(next(a)).index == at(b).index || at(prev(a)).index == at(b).index) {
            return false;
        }
        const int ia = at(a).index;
        const int ib = at(b).index;
        int64_t walked = 0;
        int p = a;
        do {
            ++walked;
            const int q = next(p);
            const int ip = at(p).index;
            const int iq = at(q).index;
            if (ip != ia && iq != ia && ip != ib && iq != ib && crosses(p, q, a, b)) {
                steps_.add(walked);
                return false;
            }
            p = q;
        } while (p != a);
        steps_.add(walked);
        // When both areas are zero, as with prev(a), a, prev(b) and b on one line, the diagonal
        // would cut off nothing.
        if (locallyInside(a, b) && locallyInside(b, a) && middleInside(a, b) &&
            (area(prev(a), a, prev(b)) != 0 || area(a, prev(b), b) != 0)) {
            return true;
        }
        // Two corners at the same place may be joined by a diagonal of no length if both are
        // reflex; a ring that touches itself comes apart there.
        return equal(a, b) && area(prev(a), a, next(a)) > 0 && area(prev(b), b, next(b)) > 0;
    }

    // Splits the ring along a -> b into two rings; returns b's copy.
    int splitRing(int a, int b) {
        const int a2 = copy(a);
        const int b2 = copy(b);
        // Read before relinking, because link(a, b) overwrites next(a) and prev(b). With nodes 0
        // to 5, a = 0 and b = 3, the rings become 0, 3, 4, 5 and 3', 0', 1, 2: two nodes more in
        // all, so together they still allow n - 2 triangles.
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
        // When no pair qualifies nothing is pushed, and the corners left in this ring stay uncut.
        int a = start;
        do {
            for (int b = next(next(a)); b != prev(a); b = next(b)) {
                steps_.add(1);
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

    bool reflex(int p) { return area(prev(p), p, next(p)) >= 0; }

    // The first ring's reflex (or flat) corners by grid cell: only they can
    // stop a triangle from being an ear. A corner's turn changes only when an
    // ear next to it is cut, so the corners next to each cut are listed when
    // they turn reflex. Corners that cannot be placed leave the ring unindexed.
    void index(int start) {
        double lo[2] = {at(start).x, at(start).y};
        double hi[2] = {lo[0], lo[1]};
        int count = 0;
        int p = start;
        do {
            const Node& q = at(p);
            if (!std::isfinite(q.x) || !std::isfinite(q.y)) {
                return;
            }
            lo[0] = std::min(lo[0], q.x);
            lo[1] = std::min(lo[1], q.y);
            hi[0] = std::max(hi[0], q.x);
            hi[1] = std::max(hi[1], q.y);
            ++count;
            p = next(p);
        } while (p != start);
        steps_.add(count);
        if (count < kIndexedRing || !std::isfinite(hi[0] - lo[0]) || !std::isfinite(hi[1] - lo[1])) {
            return;
        }
        side_ = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(count))));
        origin_[0] = lo[0];
        origin_[1] = lo[1];
        for (int k = 0; k < 2; ++k) {
            const double extent = hi[k] - lo[k];
            // A ring without extent along an axis gets scale 0, which puts its corners in cell 0
            // there instead of dividing by zero.
            scale_[k] = extent > 0 ? side_ / extent : 0;
        }
        cells_.assign(static_cast<size_t>(side_) * static_cast<size_t>(side_), -1);
        // Sized by the nodes present now. A split adds nodes, but clip empties cells_ before it
        // can split, so no later node number reaches these arrays.
        nextInCell_.assign(nodes_.size(), -1);
        listed_.assign(nodes_.size(), 0);
        cut_.assign(nodes_.size(), 0);
        p = start;
        do {
            if (reflex(p)) {
                list(p);
            }
            p = next(p);
        } while (p != start);
        steps_.add(count);
    }

    // Never decreases as v grows, so the cells between a box's two sides cover those of the
    // corners inside it. The cap at side_ comes before the cast to keep the value within int; the
    // clamp then moves the highest corner, which scales to side_, into the last cell.
    int cellOf(double v, int k) const {
        return std::clamp(
            static_cast<int>(std::min((v - origin_[k]) * scale_[k], static_cast<double>(side_))), 0,
            side_ - 1);
    }

    void list(int p) {
        // Listing a node twice could make its chain lead back to itself, and the lookup would not
        // end.
        if (listed_[static_cast<size_t>(p)]) {
            return;
        }
        listed_[static_cast<size_t>(p)] = 1;
        const size_t cell = static_cast<size_t>(cellOf(at(p).y, 1)) * static_cast<size_t>(side_) +
                            static_cast<size_t>(cellOf(at(p).x, 0));
        nextInCell_[static_cast<size_t>(p)] = cells_[cell];
        cells_[cell] = p;
    }

    // Whether a reflex corner of the ring other than a, b and c lies in their triangle.
    bool reflexInside(int a, int b, int c) {
        const double x0 = std::min({at(a).x, at(b).x, at(c).x});
        const double x1 = std::max({at(a).x, at(b).x, at(c).x});
        const double y0 = std::min({at(a).y, at(b).y, at(c).y});
        const double y1 = std::max({at(a).y, at(b).y, at(c).y});
        const int i0 = cellOf(x0, 0);
        const int i1 = cellOf(x1, 0);
        int64_t walked = 1;
        for (int j = cellOf(y0, 1); j <= cellOf(y1, 1); ++j) {
            for (int i = i0; i <= i1; ++i) {
                for (int p =
                         cells_[static_cast<size_t>(j) * static_cast<size_t>(side_) + static_cast<size_t>(i)];
                     p >= 0; p = nextInCell_[static_cast<size_t>(p)]) {
                    ++walked;
                    // Chains are not shortened when a corner is cut or turns convex, so both are
                    // checked here; a cut node's links are out of date.
                    if (!cut_[static_cast<size_t>(p)] && p != a && p != b && p != c &&
                        inTriangle(a, b, c, p) && reflex(p)) {
                        steps_.add(walked);
                        return true;
                    }
                }
            }
        }
        steps_.add(walked);
        return false;
    }

    // Ear clipping passes on a ring; a pass that finds no ear hands the ring
    // to the next rescue pass.
    void clip(int node, int pass) {
        int stop = node;
        while (prev(node) != next(node)) {
            const int a = prev(node);
            const int c = next(node);
            if (ear(node)) {
                emit(a, node, c);
                unlink(node);
                if (!cells_.empty()) {
                    cut_[static_cast<size_t>(node)] = 1;
                    // Done after unlink, so that the turns at a and c are taken with their new
                    // neighbours.
                    for (int q : {a, c}) {
                        if (reflex(q)) {
                            list(q);
                        }
                    }
                }
                // Moving stop along demands a fresh full round without an ear before the pass
                // gives up, since the cut may have opened ears behind it.
                node = stop = next(c);
                continue;
            }
            node = c;
            if (node == stop) {
                // Rescue passes change the ring in other ways: they scan it.
                cells_.clear();
                // The pass number tells what was tried: 0 leads to filtering, 1 to cutting
                // crossings, 2 to a split, whose rings start again at 0.
                if (pass == 0) {
                    work_.push_back({filter(node, node), 1});
                } else if (pass == 1) {
                    work_.push_back({cutLocalCrossings(filter(node, node)), 2});
                } else {
                    split(node);
                }
                return;
            }
        }
    }

    // The passes as a stack of rings, in the order nested calls would take them.
    void clipAll(int node) {
        if (indexed_) {
            index(node);
        }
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

    // Rings below this many corners are scanned.
    static constexpr int kIndexedRing = 32;

    const TrackedVector<double>& ring_;
    TrackedVector<int>& corners_;
    TrackedVector<Node> nodes_;
    TrackedVector<Work> work_;
    bool indexed_;
    StopCounter steps_;
    // The grid of the first ring's reflex corners, side_ x side_ cells over
    // its bounding box; empty when the ear tests scan the ring.
    int side_ = 0;
    double origin_[2] = {0, 0};
    double scale_[2] = {0, 0};
    // Newest listed node of each cell, -1 for none; nextInCell_ leads on from there by node
    // number.
    TrackedVector<int> cells_;
    TrackedVector<int> nextInCell_;
    TrackedVector<uint8_t> listed_;
    TrackedVector<uint8_t> cut_;
};

}  // namespace

int earClip(const TrackedVector<double>& ring, TrackedVector<int>& triangles, bool indexed) {
    TrackedVector<int> corners;
    EarClipper(ring, corners, indexed, CookStop::current()).run();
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
        // A triangle cut at a crossing can come out either way round, so its turn is taken from
        // the ring; here left is positive, unlike in area.
        const double cross = (px(b) - px(a)) * (py(c) - py(a)) - (py(b) - py(a)) * (px(c) - px(a));
        if (cross < 0) {
            triangles.insert(triangles.end(), {a, c, b});
        } else {
            triangles.insert(triangles.end(), {a, b, c});
        }
    }
    return static_cast<int>(corners.size() / 3);
}

}  // namespace zv::geo::polygons
