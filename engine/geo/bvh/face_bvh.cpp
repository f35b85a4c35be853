/*
 * Builds a box tree over triangles and four-sided faces and answers three queries on it: the first
 * hit along a segment, whether there is a hit at all, and the face closest to a point. build keeps
 * only the addresses of the caller's points and starts, so both must stay alive and unchanged
 * while queries run. A node with a count above 0 is a leaf over a run of faces_; otherwise its
 * left child is the next node and link is the right one. Segments are origin + t * delta with t
 * from 0 to 1, tested against boxes in float and against faces in double.
 */
#include "geo/bvh/face_bvh.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/cook_stop_work.h"
#include "core/math/bilinear.h"
#include "core/math/closest.h"

namespace zv::geo {

namespace {

using math::Vec3;

// Slots of the local traversal stacks. A popped inner node puts back at most two children, so each
// level down adds at most one entry.
constexpr int kStackSize = 128;
constexpr int kSerialFaces = 8192;
// Slack on u and v, so that rounding does not let a segment slip between two faces at their shared
// edge.
constexpr double kFaceTolerance = 1e-9;
// Slack of the box test, both relative and absolute: at tfar 1 the limit rises by (1 + 1) * 1e-5 =
// 2e-5. It makes float rounding lean towards visiting a node rather than dropping it.
constexpr float kBoxTolerance = 1e-5f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

Vec3<double> widen(const Vec3<float>& p) {
    return {p.x, p.y, p.z};
}

// A segment in single precision for the box tests.
struct Segment {
    float origin[3];
    float inverse[3];

    // The division is done in double and then narrowed. A zero component of d gives an infinite
    // inverse, which entry relies on.
    Segment(const Vec3<double>& o, const Vec3<double>& d) {
        for (int i = 0; i < 3; ++i) {
            origin[i] = static_cast<float>(o[i]);
            inverse[i] = static_cast<float>(1.0 / d[i]);
        }
    }

    // Entry distance into the box, +infinity when the box is missed before farLimit.
    double entry(const FaceBvh::Node& node, float farLimit) const {
        float tnear = 0.0f;
        float tfar = farLimit;
        for (int i = 0; i < 3; ++i) {
            // On an axis without movement these products are infinite. An origin inside the slab
            // gives one of each sign, which bounds nothing; an origin below the slab with an
            // inverse of +infinity gives +infinity twice, which raises tnear and makes a miss.
            const float a = (node.boxMin[i] - origin[i]) * inverse[i];
            const float b = (node.boxMax[i] - origin[i]) * inverse[i];
            // Not a number only when the segment runs in a box plane: the slab does not bound it.
            if (std::isnan(a) || std::isnan(b)) {
                continue;
            }
            tnear = std::max(tnear, std::min(a, b));
            tfar = std::min(tfar, std::max(a, b));
        }
        // A slab wholly behind the origin along an axis the segment does not
        // move on leaves tfar at -infinity, where the tolerance is not a number.
        if (tfar == -kInfinity || tnear > tfar + (std::fabs(tfar) + 1.0f) * kBoxTolerance) {
            return std::numeric_limits<double>::infinity();
        }
        // Lowered by the slack and held at 0 or above. Callers use it to order children and to
        // tell a miss, not as the distance of a hit.
        const double widened = static_cast<double>(tnear) - static_cast<double>(kBoxTolerance);
        if (widened == std::numeric_limits<double>::infinity()) {
            return widened;
        }
        return std::max(0.0, widened);
    }
};

}  // namespace

// Splits on the centroids, which sit beside their faces in build order; the
// boxes come from the leaves up (the union of the children's boxes is the
// box of the parent's points, and one float step outward commutes with it).
struct FaceBvh::Builder {
    // Nothing needs to be handed down from parent to child, since leaf, split and join find their
    // data in the tree itself.
    struct Range {};
    static constexpr int32_t kParallelItems = kSerialFaces + 1;

    FaceBvh& tree;

    void leaf(int32_t node, int32_t begin, int32_t end, Range) {
        Node& out = tree.nodes_[static_cast<std::size_t>(node)];
        for (int i = 0; i < 3; ++i) {
            // Starts inverted, so the first point sets both sides.
            out.boxMin[i] = kInfinity;
            out.boxMax[i] = -kInfinity;
        }
        const Points& points = *tree.points_;
        const Ints& starts = *tree.starts_;
        for (int pos = begin; pos < end; ++pos) {
            const int face = tree.items_[static_cast<std::size_t>(pos)].face;
            // Copying the ids in leaf order gives faces_ its final order, which is why a leaf can
            // name its faces by a start and a count.
            tree.faces_[static_cast<std::size_t>(pos)] = face;
            const int last = starts[static_cast<std::size_t>(face) + 1];
            for (int k = starts[static_cast<std::size_t>(face)]; k < last; ++k) {
                const Vec3<float>& p = points[static_cast<std::size_t>(k)];
                for (int i = 0; i < 3; ++i) {
                    out.boxMin[i] = std::min(out.boxMin[i], p[i]);
                    out.boxMax[i] = std::max(out.boxMax[i], p[i]);
                }
            }
        }
        for (int i = 0; i < 3; ++i) {
            // Moves each side out by one float, so even a flat face gets a box with some
            // thickness: points all at z = 1 give about 0.99999994 to 1.0000001.
            out.boxMin[i] = std::nextafterf(out.boxMin[i], -1e30f);
            out.boxMax[i] = std::nextafterf(out.boxMax[i], 1e30f);
        }
        out.link = begin;
        out.count = end - begin;
    }

    // Partitions the items around mid along the axis where the centroids spread widest. Spreads of
    // 2, 5 and 5 choose axis 1, as an equal spread does not replace an earlier axis.
    std::pair<Range, Range> split(int32_t begin, int32_t mid, int32_t end, Range) {
        float centreMin[3] = {kInfinity, kInfinity, kInfinity};
        float centreMax[3] = {-kInfinity, -kInfinity, -kInfinity};
        for (int pos = begin; pos < end; ++pos) {
            const Item& item = tree.items_[static_cast<std::size_t>(pos)];
            for (int i = 0; i < 3; ++i) {
                centreMin[i] = std::min(centreMin[i], item.centroid[i]);
                centreMax[i] = std::max(centreMax[i], item.centroid[i]);
            }
        }
        int axis = 0;
        for (int i = 1; i < 3; ++i) {
            if (centreMax[i] - centreMin[i] > centreMax[axis] - centreMin[axis]) {
                axis = i;
            }
        }
        std::nth_element(tree.items_.begin() + begin, tree.items_.begin() + mid, tree.items_.begin() + end,
                         [axis](const Item& a, const Item& b) {
                             // Equal centroids fall back to the face id, which makes the order
                             // total for distinct ids. The two halves then hold the same faces
                             // whatever order the items arrived in.
                             return a.centroid[axis] < b.centroid[axis] ||
                                    (a.centroid[axis] == b.centroid[axis] && a.face < b.face);
                         });
        return {};
    }

    void join(int32_t node, int32_t, int32_t, int32_t left, int32_t right) {
        // Reads the boxes of both children, so they must be complete before their parent is
        // joined.
        Node& out = tree.nodes_[static_cast<std::size_t>(node)];
        const Node& l = tree.nodes_[static_cast<std::size_t>(left)];
        const Node& r = tree.nodes_[static_cast<std::size_t>(right)];
        for (int i = 0; i < 3; ++i) {
            out.boxMin[i] = std::min(l.boxMin[i], r.boxMin[i]);
            out.boxMax[i] = std::max(l.boxMax[i], r.boxMax[i]);
        }
        // The zero count is how the queries recognise an inner node. The left child is not stored
        // because the preorder layout puts it at node + 1.
        out.count = 0;
        out.link = right;
    }
};

// Swapping with empty vectors releases their storage, which a vector's own clear would keep. With
// no nodes left, the queries return before they reach the null pointers.
void FaceBvh::clear() {
    points_ = nullptr;
    starts_ = nullptr;
    Ints().swap(faces_);
    TrackedVector<Node>().swap(nodes_);
    TrackedVector<Item>().swap(items_);
}

void FaceBvh::build(const Points& points, const Ints& starts, const Ints& faceIds) {
    points_ = &points;
    starts_ = &starts;
    // The argument may be the tree's own list, and a vector must not be assigned from its own
    // range.
    if (&faceIds != &faces_) {
        faces_.assign(faceIds.begin(), faceIds.end());
    }
    nodes_.clear();
    const int n = static_cast<int>(faces_.size());
    // The node list stays empty here, which is the state the queries test for before reading the
    // root.
    if (n == 0) {
        return;
    }
    nodes_.assign(static_cast<std::size_t>(bvhNodeCount(n)), Node{});
    items_.resize(static_cast<std::size_t>(n));
    const CookStop stop = CookStop::current();
    tbb::parallel_for(
        tbb::blocked_range<int>(0, n, 4096),
        [&](const tbb::blocked_range<int>& range) {
            for (int i = range.begin(); i < range.end(); ++i) {
                checkStretch(stop, i);
                // Face f owns the points from starts[f] up to, but not including, starts[f + 1],
                // so starts needs one entry more than there are faces: {0, 4, 7} describes a quad
                // and a triangle.
                const int face = faces_[static_cast<std::size_t>(i)];
                const int first = starts[static_cast<std::size_t>(face)];
                const int last = starts[static_cast<std::size_t>(face) + 1];
                Vec3<float> sum;
                for (int k = first; k < last; ++k) {
                    sum += points[static_cast<std::size_t>(k)];
                }
                // The average of the corners, used only to place the face among the others. It
                // divides by the point count, so a face must not be empty.
                const Vec3<float> c = sum * (1.0f / static_cast<float>(last - first));
                items_[static_cast<std::size_t>(i)] = Item{{c.x, c.y, c.z}, face};
            }
        },
        tbb::auto_partitioner());
    Builder builder{*this};
    spatial::buildTree<spatial::Layout::Preorder>(builder, n, {}, stop);
    // The centroids serve only the splits, and the ids have been copied to faces_ by now.
    TrackedVector<Item>().swap(items_);
}

// Writes t, u and v only when it returns true. Four points form a bilinear patch; with another
// count the first three are taken as a triangle, so a face needs at least three.
bool FaceBvh::hitFace(int face, const Vec3<double>& origin, const Vec3<double>& delta, double& t, double& u,
                      double& v) const {
    const Points& points = *points_;
    const int first = (*starts_)[static_cast<std::size_t>(face)];
    const int count = (*starts_)[static_cast<std::size_t>(face) + 1] - first;
    const auto point = [&](int k) {
        return widen(points[static_cast<std::size_t>(first + k)]);
    };
    if (count == 4) {
        double ts[2], us[2], vs[2];
        const int hits = math::intersectBilinear(point(0), point(1), point(2), point(3), origin, delta,
                                                 kFaceTolerance, ts, us, vs);
        bool found = false;
        for (int h = 0; h < hits; ++h) {
            // A segment can cross the patch twice, so the smaller t within the segment is kept. t
            // is compared only after found is set, because until then it still holds the caller's
            // value.
            if (ts[h] < 0.0 || ts[h] > 1.0 || (found && !(ts[h] < t))) {
                continue;
            }
            t = ts[h];
            u = us[h];
            v = vs[h];
            found = true;
        }
        return found;
    }
    const Vec3<double> a = point(0);
    const Vec3<double> e1 = point(1) - a;
    const Vec3<double> e2 = point(2) - a;
    // Solves origin + t * delta = a + u * e1 + v * e2 with cross products. For a at zero, unit
    // edges along x and y, origin (0.25, 0.25, 1) and delta (0, 0, -2), det is 2, u and v are both
    // 0.25 and t is 0.5.
    const Vec3<double> p = math::cross(delta, e2);
    const double det = math::dot(e1, p);
    // Zero means that the segment runs parallel to the plane or that the triangle has no area. The
    // sign is not tested, so a face can be hit from either side.
    if (det == 0.0 || !std::isfinite(det)) {
        return false;
    }
    const Vec3<double> s = origin - a;
    const double hu = math::dot(s, p) / det;
    if (hu < -kFaceTolerance || hu > 1.0 + kFaceTolerance) {
        return false;
    }
    const Vec3<double> q = math::cross(s, e1);
    const double hv = math::dot(delta, q) / det;
    if (hv < -kFaceTolerance || hu + hv > 1.0 + kFaceTolerance) {
        return false;
    }
    const double ht = math::dot(e2, q) / det;
    if (ht < 0.0 || ht > 1.0) {
        return false;
    }
    t = ht;
    // The tolerance may have let u or v lie slightly outside the triangle. v is clamped second
    // because its upper limit depends on the clamped u.
    u = std::clamp(hu, 0.0, 1.0);
    v = std::clamp(hv, 0.0, 1.0 - u);
    return true;
}

// Returns a squared distance, which nearest compares with its squared limit.
double FaceBvh::closest(const Points& points, const Ints& starts, int face, const Vec3<double>& p, double& u,
                        double& v) {
    const int first = starts[static_cast<std::size_t>(face)];
    const int count = starts[static_cast<std::size_t>(face) + 1] - first;
    const auto point = [&](int k) {
        return widen(points[static_cast<std::size_t>(first + k)]);
    };
    if (count == 4) {
        return math::closestOnBilinear(point(0), point(1), point(2), point(3), p, u, v);
    }
    const Vec3<double> a = point(0);
    const Vec3<double> b = point(1);
    const Vec3<double> c = point(2);
    double wa = 0.0, wb = 0.0, wc = 0.0;
    math::closestOnTriangle(p, a, b, c, wa, wb, wc);
    // The weights of the second and third corners, matching the u and v that hitFace gives for a
    // triangle.
    u = wb;
    v = wc;
    return math::lengthSquared(a * wa + b * wb + c * wc - p);
}

int FaceBvh::intersect(const Vec3<double>& origin, const Vec3<double>& delta, double& t, double& u,
                       double& v) const {
    if (nodes_.empty()) {
        return -1;
    }
    const Segment segment(origin, delta);
    double best = std::numeric_limits<double>::infinity();
    int result = -1;
    int stack[kStackSize];
    int size = 0;
    stack[size++] = 0;
    while (size > 0) {
        const int held = size;
        const Node& node = nodes_[static_cast<std::size_t>(stack[--size])];
        // Taken afresh at each pop, so a box pushed before a closer hit was found can be rejected
        // now. The box slack still admits boxes entered exactly at best, where a tie may have to
        // be settled.
        const auto farLimit = static_cast<float>(std::min(1.0, best));
        if (segment.entry(node, farLimit) == std::numeric_limits<double>::infinity()) {
            continue;
        }
        if (node.count > 0) {
            for (int k = node.link; k < node.link + node.count; ++k) {
                const int face = faces_[static_cast<std::size_t>(k)];
                double ht = 0.0, hu = 0.0, hv = 0.0;
                // At equal t the lower face id wins, so a segment through a shared edge does not
                // report a face that depends on the visiting order.
                if (hitFace(face, origin, delta, ht, hu, hv) &&
                    (ht < best || (ht == best && face < result))) {
                    u = hu;
                    v = hv;
                    best = ht;
                    result = face;
                }
            }
            continue;
        }
        if (held > kStackSize - 1) {
            continue;
        }
        const int left = static_cast<int>(&node - nodes_.data()) + 1;
        const int right = node.link;
        const auto childLimit = static_cast<float>(std::min(1.0, best));
        const double dl = segment.entry(nodes_[static_cast<std::size_t>(left)], childLimit);
        const double dr = segment.entry(nodes_[static_cast<std::size_t>(right)], childLimit);
        const auto push = [&](int child, double distance) {
            if (std::isfinite(distance)) {
                stack[size++] = child;
            }
        };
        // The nearer child is pushed last and therefore popped first, so a hit in it can shorten
        // the segment before the other is looked at. A missed child has an infinite distance and
        // is not pushed.
        if (dr < dl) {
            push(left, dl);
            push(right, dr);
        } else {
            push(right, dr);
            push(left, dl);
        }
    }
    // On a miss t keeps the caller's value, as do u and v, which are written only along with a
    // hit.
    if (result >= 0) {
        t = best;
    }
    return result;
}

// Returns at the first hit it meets, not the nearest one. It therefore keeps no best distance,
// tests boxes against the whole segment and visits the left child first without comparing
// distances.
bool FaceBvh::occluded(const Vec3<double>& origin, const Vec3<double>& delta) const {
    if (nodes_.empty()) {
        return false;
    }
    const Segment segment(origin, delta);
    int stack[kStackSize];
    int size = 0;
    stack[size++] = 0;
    while (size > 0) {
        const int held = size;
        const int index = stack[--size];
        const Node& node = nodes_[static_cast<std::size_t>(index)];
        if (segment.entry(node, 1.0f) == std::numeric_limits<double>::infinity()) {
            continue;
        }
        if (node.count > 0) {
            for (int k = node.link; k < node.link + node.count; ++k) {
                double t = 0.0, u = 0.0, v = 0.0;
                if (hitFace(faces_[static_cast<std::size_t>(k)], origin, delta, t, u, v)) {
                    return true;
                }
            }
            continue;
        }
        if (held > kStackSize - 1) {
            continue;
        }
        stack[size++] = node.link;
        stack[size++] = index + 1;
    }
    return false;
}

int FaceBvh::nearest(const Vec3<double>& p, double maxDistance, double& u, double& v) const {
    if (nodes_.empty()) {
        return -1;
    }
    // Kept squared to match closest: a maxDistance of 2 gives a limit of 4.
    double best = maxDistance * maxDistance;
    int result = -1;
    // The walk gets best through a callback, so it sees the tighter bound after each closer face.
    spatial::walkNearestFirst(
        [&](int32_t index, int32_t& left, int32_t& right) {
            // left and right name children only when the result is true; in a leaf, link is a
            // position in faces_.
            const Node& node = nodes_[static_cast<std::size_t>(index)];
            left = index + 1;
            right = node.link;
            return node.count == 0;
        },
        [&](int32_t index) {
            return spatial::boxDistance2(nodes_[static_cast<std::size_t>(index)].boxMin,
                                         nodes_[static_cast<std::size_t>(index)].boxMax, p);
        },
        [&] { return best; },
        [&](int32_t index) {
            const Node& node = nodes_[static_cast<std::size_t>(index)];
            for (int k = node.link; k < node.link + node.count; ++k) {
                const int face = faces_[static_cast<std::size_t>(k)];
                double fu = 0.0, fv = 0.0;
                const double d = closest(*points_, *starts_, face, p, fu, fv);
                // A face exactly at the limit is accepted while nothing has been found, and after
                // that an equal distance needs a lower id. With a limit of 4, face 7 at d = 4 is
                // taken and face 3 at d = 4 then replaces it.
                if (d < best || (d == best && (result == -1 || face < result))) {
                    u = fu;
                    v = fv;
                    best = d;
                    result = face;
                }
            }
        });
    return result;
}

}  // namespace zv::geo
