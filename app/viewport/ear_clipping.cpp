/*
 * Cuts a plane polygon with holes into triangles. clipRings turns the outer ring into a circular
 * node list running counter-clockwise, eliminateHoles joins clockwise hole lists to it over bridge
 * edges, and clip cuts off convex corners one by one, each as a triangle. When a full round finds
 * no corner to cut, clip retries after cleaning the ring, then after removing small
 * self-crossings, and at last splits the ring by a diagonal and clips both halves. Nodes live in
 * the caller's scratch and are reused, so node pointers hold only until the next clipRings call.
 */
#include "viewport/ear_clipping.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace zorvan3DView {

namespace triangulation {

namespace {

constexpr int kBlockSize = 256;

// Twice the signed area of p q r, negative for a counter-clockwise turn: (0,0), (1,0), (1,1) gives
// 0 * 0 - 1 * 1 = -1. In a counter-clockwise ring a negative value thus marks a convex corner, a
// positive one a reflex corner and 0 a straight one.
double area(const EarNode* p, const EarNode* q, const EarNode* r) {
    return (q->y - p->y) * (r->x - q->x) - (q->x - p->x) * (r->y - q->y);
}

bool equal(const EarNode* p, const EarNode* q) {
    return p->x == q->x && p->y == q->y;
}

// Expects a, b, c counter-clockwise; a point on an edge counts as inside.
bool inTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py) {
    return (cx - px) * (ay - py) >= (ax - px) * (cy - py) && (ax - px) * (by - py) >= (bx - px) * (ay - py) &&
           (bx - px) * (cy - py) >= (cx - px) * (by - py);
}

bool inTriangle(const EarNode* a, const EarNode* b, const EarNode* c, const EarNode* p) {
    return inTriangle(a->x, a->y, b->x, b->y, c->x, c->y, p->x, p->y);
}

bool onSegment(const EarNode* p, const EarNode* q, const EarNode* r) {
    return q->x <= std::max(p->x, r->x) && q->x >= std::min(p->x, r->x) && q->y <= std::max(p->y, r->y) &&
           q->y >= std::min(p->y, r->y);
}

int sign(double v) {
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Compares the sides on which the ends of each segment lie of the other. The final tests catch
// collinear ends within the other segment's box, so touching segments count as crossing.
bool crosses(const EarNode* p1, const EarNode* q1, const EarNode* p2, const EarNode* q2) {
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

// Tells whether the line from a towards b starts into the interior. At a convex corner b must lie
// between both edges; at a reflex or straight one, being on the inner side of either edge is
// enough.
bool locallyInside(const EarNode* a, const EarNode* b) {
    if (area(a->prev, a, a->next) < 0) {
        return area(a, b, a->next) >= 0 && area(a, a->prev, b) >= 0;
    }
    return area(a, b, a->prev) < 0 || area(a, a->next, b) < 0;
}

// Even-odd test of the midpoint of a and b: an edge that spans its height and passes to its right
// flips the result. Horizontal edges are skipped, which also avoids a division by zero.
bool middleInside(const EarNode* a, const EarNode* b) {
    const double mx = (a->x + b->x) * 0.5;
    const double my = (a->y + b->y) * 0.5;
    bool inside = false;
    const EarNode* p = a;
    do {
        const EarNode* n = p->next;
        if (n->y != p->y && (my < p->y) != (my < n->y) &&
            mx < (n->x - p->x) * (my - p->y) / (n->y - p->y) + p->x) {
            inside = !inside;
        }
        p = n;
    } while (p != a);
    return inside;
}

bool sectorContains(const EarNode* m, const EarNode* p) {
    return area(m->prev, m, p->prev) < 0 && area(p->next, m, m->next) < 0;
}

// n keeps its own links, so filter and cureLocalIntersections can still step on from a removed
// node.
void unlink(EarNode* n) {
    n->next->prev = n->prev;
    n->prev->next = n->next;
}

bool intersectsRing(const EarNode* a, const EarNode* b) {
    const EarNode* p = a;
    do {
        const EarNode* n = p->next;
        // Edges that meet an end of the diagonal would count as crossing it. They are recognised
        // by vertex index, not by node, because split makes copies of a vertex.
        if (p->index != a->index && n->index != a->index && p->index != b->index && n->index != b->index &&
            crosses(p, n, a, b)) {
            return true;
        }
        p = n;
    } while (p != a);
    return false;
}

bool validDiagonal(const EarNode* a, const EarNode* b) {
    if (a->next->index == b->index || a->prev->index == b->index || intersectsRing(a, b)) {
        return false;
    }
    if (locallyInside(a, b) && locallyInside(b, a) && middleInside(a, b) &&
        (area(a->prev, a, b->prev) != 0 || area(a, b->prev, b) != 0)) {
        return true;
    }
    // Coincident points may also be joined when both corners are reflex, which separates a ring
    // that touches itself there.
    return equal(a, b) && area(a->prev, a, a->next) > 0 && area(b->prev, b, b->next) > 0;
}

class EarClipper {
public:
    explicit EarClipper(TriangulationScratch& scratch) : s_(scratch) {}

    EarNode* createNode(int index, EarNode* after) {
        // Node 300 goes to block 1, slot 44. Blocks are held by pointer, so growing nodeBlocks
        // does not move existing nodes and their links stay valid.
        const int block = s_.nodeCount / kBlockSize;
        if (block == static_cast<int>(s_.nodeBlocks.size())) {
            s_.nodeBlocks.push_back(std::make_unique<EarNode[]>(kBlockSize));
        }
        EarNode* n = &s_.nodeBlocks[block][s_.nodeCount % kBlockSize];
        ++s_.nodeCount;
        n->index = index;
        n->x = s_.planePoints[2 * index];
        n->y = s_.planePoints[2 * index + 1];
        if (after == nullptr) {
            n->prev = n;
            n->next = n;
        } else {
            n->next = after->next;
            n->prev = after;
            after->next->prev = n;
            after->next = n;
        }
        return n;
    }

    // The ring as a node list, counter-clockwise when forward, else clockwise.
    EarNode* buildList(const std::vector<int>& ring, bool forward) {
        const size_t n = ring.size();
        if (n == 0) {
            return nullptr;
        }
        // The sum is twice the ring's area, positive when counter-clockwise: the unit square from
        // (0,0) over (1,0) gives 0 + 0 + 2 + 0 = 2.
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const int a = ring[i];
            const int b = ring[(i + 1) % n];
            sum += (s_.planePoints[2 * a] - s_.planePoints[2 * b]) *
                   (s_.planePoints[2 * a + 1] + s_.planePoints[2 * b + 1]);
        }
        EarNode* last = nullptr;
        if (forward == (sum > 0)) {
            for (size_t i = 0; i < n; ++i) {
                last = createNode(ring[i], last);
            }
        } else {
            for (size_t i = n; i-- > 0;) {
                last = createNode(ring[i], last);
            }
        }
        // A ring that ends on its first point again loses the repeat, which would form an edge of
        // no length.
        if (equal(last, last->next)) {
            EarNode* next = last->next;
            unlink(last);
            return next;
        }
        return last;
    }

    // Drops points that coincide with their successor or lie on a straight line. After a removal
    // it steps back and moves end there, since the previous corner may have become straight too.
    // Callers must go on from the returned node, as the one they passed may be gone.
    EarNode* filter(EarNode* start, EarNode* end = nullptr) {
        if (end == nullptr) {
            end = start;
        }
        EarNode* p = start;
        bool again = false;
        do {
            again = false;
            if (equal(p, p->next) || area(p->prev, p, p->next) == 0) {
                unlink(p);
                p = end = p->prev;
                if (p == p->next) {
                    break;
                }
                again = true;
            } else {
                p = p->next;
            }
        } while (again || p != end);
        return end;
    }

    // Links a to b, and a copy of b to a copy of a; returns the copy of b.
    EarNode* split(EarNode* a, EarNode* b) {
        // Within one ring the new edge cuts it in two; between two rings it joins them into one.
        // Either way the edge is walked once in each direction, hence the second pair of nodes: a
        // to b, and bp to b2 to a2 to an.
        EarNode* a2 = createNode(a->index, nullptr);
        EarNode* b2 = createNode(b->index, nullptr);
        EarNode* an = a->next;
        EarNode* bp = b->prev;
        a->next = b;
        b->prev = a;
        a2->next = an;
        an->prev = a2;
        b2->next = a2;
        a2->prev = b2;
        bp->next = b2;
        b2->prev = bp;
        return b2;
    }

    // Finds the outer vertex to join to h, the leftmost point of a hole, by casting a ray from h
    // to the left. Returns null when the ray meets no edge.
    EarNode* findBridge(EarNode* h, EarNode* outer) {
        if (equal(h, outer)) {
            return outer;
        }
        EarNode* p = outer;
        double qx = -std::numeric_limits<double>::infinity();
        EarNode* m = nullptr;
        do {
            EarNode* n = p->next;
            if (equal(h, n)) {
                return n;
            }
            // Only downward edges count, as a counter-clockwise ring has its interior on their
            // right. For h = (4,1) and the edge (2,4) to (0,0), x = 2 + (-3 * -2) / -4 = 0.5, and
            // m becomes the end further left, (0,0).
            if (h->y <= p->y && h->y >= n->y && n->y != p->y) {
                const double x = p->x + (h->y - p->y) * (n->x - p->x) / (n->y - p->y);
                if (x <= h->x && x > qx) {
                    qx = x;
                    m = p->x < n->x ? p : n;
                    if (x == h->x) {
                        return m;
                    }
                }
            }
            p = n;
        } while (p != outer);
        if (m == nullptr) {
            return nullptr;
        }
        const EarNode* stop = m;
        const double mx = m->x;
        const double my = m->y;
        double tanMin = std::numeric_limits<double>::infinity();
        // Other vertices inside the triangle of h, the hit point and m could block the view of m.
        // Swapping the two ends on the ray keeps the triangle counter-clockwise whether m lies
        // above or below h.
        const double t0x = h->y < my ? h->x : qx;
        const double t2x = h->y < my ? qx : h->x;
        p = m;
        do {
            if (h->x > p->x && p->x >= mx && inTriangle(t0x, h->y, mx, my, t2x, h->y, p->x, p->y)) {
                // The smallest slope against the ray wins, so no other candidate stands before the
                // chosen one; on a tie the vertex nearer to h is taken.
                const double tan = std::abs(h->y - p->y) / (h->x - p->x);
                if (locallyInside(p, h) &&
                    (tan < tanMin ||
                     (tan == tanMin && (p->x > m->x || (p->x == m->x && sectorContains(m, p)))))) {
                    m = p;
                    tanMin = tan;
                }
            }
            p = p->next;
        } while (p != stop);
        return m;
    }

    EarNode* eliminateHoles(int outerRing, int ringCount, EarNode* outer) {
        s_.holeQueue.clear();
        for (int r = 0; r < ringCount; ++r) {
            if (r == outerRing || s_.rings[r].size() < 3) {
                continue;
            }
            EarNode* list = buildList(s_.rings[r], false);
            EarNode* left = list;
            EarNode* p = list;
            do {
                if (p->x < left->x || (p->x == left->x && p->y < left->y)) {
                    left = p;
                }
                p = p->next;
            } while (p != list);
            s_.holeQueue.push_back(left);
        }
        // Going from left to right lets a hole bridge to the holes already joined on its left.
        std::sort(s_.holeQueue.begin(), s_.holeQueue.end(), [](const EarNode* a, const EarNode* b) {
            return a->x != b->x ? a->x < b->x : a->y < b->y;
        });
        for (EarNode* h : s_.holeQueue) {
            EarNode* bridge = findBridge(h, outer);
            if (bridge == nullptr) {
                continue;
            }
            EarNode* reverse = split(bridge, h);
            filter(reverse, reverse->next);
            // filter may remove the node outer pointed to, so the ring is held by its result from
            // here on.
            outer = filter(bridge, bridge->next);
        }
        return outer;
    }

    bool isEar(const EarNode* ear) const {
        const EarNode* a = ear->prev;
        const EarNode* c = ear->next;
        if (area(a, ear, c) >= 0) {
            return false;
        }
        // Only reflex or straight vertices are tested; a convex one inside the triangle does not
        // block the ear.
        for (const EarNode* p = c->next; p != a; p = p->next) {
            if (inTriangle(a, ear, c, p) && area(p->prev, p, p->next) >= 0) {
                return false;
            }
        }
        return true;
    }

    void addTriangle(const EarNode* a, const EarNode* b, const EarNode* c) {
        s_.triangleCorners.push_back(a->index);
        s_.triangleCorners.push_back(b->index);
        s_.triangleCorners.push_back(c->index);
    }

    // Where the edges before and after p to p->next cross each other, emits the triangle a, p, b
    // and removes both middle nodes, so that the ring runs straight from a to b.
    EarNode* cureLocalIntersections(EarNode* start) {
        EarNode* p = start;
        do {
            EarNode* a = p->prev;
            EarNode* b = p->next->next;
            if (!equal(a, b) && crosses(a, p, p->next, b) && locallyInside(a, b) && locallyInside(b, a)) {
                addTriangle(a, p, b);
                unlink(p);
                unlink(p->next);
                p = start = b;
            }
            p = p->next;
        } while (p != start);
        return filter(p);
    }

    // Cuts along the first valid diagonal and clips both halves from pass 0. If none exists, the
    // rest of the ring yields no triangles.
    void splitAndClip(EarNode* start) {
        EarNode* a = start;
        do {
            for (EarNode* b = a->next->next; b != a->prev; b = b->next) {
                if (a->index != b->index && validDiagonal(a, b)) {
                    EarNode* c = split(a, b);
                    a = filter(a, a->next);
                    c = filter(c, c->next);
                    clip(a, 0);
                    clip(c, 0);
                    return;
                }
            }
            a = a->next;
        } while (a != start);
    }

    // Runs until two nodes or fewer are left. A unit square 0 1 2 3 starts at 3 and yields 2 3 0,
    // then 0 1 2. The pass number tells which repairs have been tried.
    void clip(EarNode* ear, int pass) {
        EarNode* stop = ear;
        while (ear->prev != ear->next) {
            EarNode* a = ear->prev;
            EarNode* c = ear->next;
            if (isEar(ear)) {
                addTriangle(a, ear, c);
                unlink(ear);
                // A cut changes the ring, so stop moves along and a full new round is allowed
                // before the next repair.
                ear = stop = c->next;
                continue;
            }
            ear = c;
            if (ear == stop) {
                if (pass == 0) {
                    clip(filter(ear), 1);
                } else if (pass == 1) {
                    clip(cureLocalIntersections(filter(ear)), 2);
                } else {
                    splitAndClip(ear);
                }
                return;
            }
        }
    }

private:
    TriangulationScratch& s_;
};

}  // namespace

void clipRings(TriangulationScratch& scratch, int outer, int ringCount) {
    // Resetting the count hands out the existing blocks again without freeing them.
    scratch.nodeCount = 0;
    scratch.triangleCorners.clear();
    EarClipper clipper(scratch);
    EarNode* list = clipper.buildList(scratch.rings[outer], true);
    // Rings of one or two nodes enclose no area and give an empty result.
    if (list == nullptr || list->next == list->prev) {
        return;
    }
    if (ringCount > 1) {
        list = clipper.eliminateHoles(outer, ringCount, list);
    }
    clipper.clip(list, 0);
}

}  // namespace triangulation

}  // namespace zorvan3DView
