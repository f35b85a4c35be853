/*
 * Grows one curve out of a chain of primitives, joint by joint. joinChain settles the common kind
 * and order and makes the first piece; each further piece is then built, turned, keyed and shifted
 * so that its knots begin where the joined curve ends, and is appended by blending the two end
 * points into one or by bridging the gap. Either way the knot count stays the point count plus the
 * order. Closing the loop comes last, because it needs the ends of the finished curve. The curves
 * in work are scratch space, refilled by each call.
 */
#include "geo/curve/join_chain.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "geo/curve/basis_of.h"

namespace zv::geo::curve {
namespace {

using Vec = std::array<double, 3>;

// The codes sort the new points of one entry: those made at its start, its own, those made at its
// end, then those of the wrap. Own points of entry 2 have group 4 * 2 + 1 = 9.
constexpr int64_t kOwnCode = 1;
constexpr int64_t kStartCode = 0;
constexpr int64_t kEndCode = 2;
constexpr int64_t kWrapCode = 3;

int64_t keyGroup(int64_t entry, int64_t code) {
    return 4 * entry + code;
}

// A zero weight divides by 1, so such a point is measured at its stored position instead of at
// infinity.
double divisor(double w) {
    return w != 0.0 ? w : 1.0;
}

Vec euclidean(const BlendedCV& cv) {
    const double w = divisor(cv.position[3]);
    return {cv.position[0] / w, cv.position[1] / w, cv.position[2] / w};
}

double distance(const BlendedCV& a, const BlendedCV& b) {
    const Vec p = euclidean(a);
    const Vec q = euclidean(b);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]));
}

// a - b scaled to length 1; zero when a equals b.
Vec unit(const Vec& a, const Vec& b) {
    const Vec d{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    if (length == 0.0) {
        return {0, 0, 0};
    }
    return {d[0] / length, d[1] / length, d[2] / length};
}

// Overwrites all tags in the present order of the points, so it has to run after the piece has its
// final direction and before new points are added.
void setKeys(WorkCurve& c, int64_t group) {
    for (std::size_t j = 0; j < c.cvs.size(); ++j) {
        c.cvs[j].tag = joinKey(group, static_cast<int64_t>(j));
    }
}

// Keys the points that have none, counting from 0 in the range [first, end).
void keyNewPoints(WorkCurve& c, std::size_t first, int64_t group) {
    int64_t number = 0;
    for (std::size_t j = first; j < c.cvs.size(); ++j) {
        if (c.cvs[j].tag == -1) {
            c.cvs[j].tag = joinKey(group, number++);
        }
    }
}

// The value insertKnot works with: u kept to the domain, NaN at its start.
double clampedKnot(const WorkCurve& c, double u) {
    const double lo = c.knots[static_cast<std::size_t>(c.order - 1)];
    const double hi = c.knots[c.cvs.size()];
    if (!(u >= lo)) {
        return lo;
    }
    return std::min(u, hi);
}

bool usable(const WorkCurve& c) {
    return !c.cvs.empty() && c.knots.size() == c.cvs.size() + static_cast<std::size_t>(c.order);
}

// Inserts u once, or in a Bezier chain until order - 1 knots equal it.
void refine(WorkCurve& c, double u, bool bezier) {
    if (!usable(c)) {
        return;
    }
    u = clampedKnot(c, u);
    if (!bezier) {
        c.insertKnot(u);
        return;
    }
    // The number of passes is bounded, so the loop ends even if an insertion leaves the knots as
    // they were.
    for (int32_t pass = 0; pass < c.order; ++pass) {
        if (std::count(c.knots.begin(), c.knots.end(), u) >= c.order - 1) {
            return;
        }
        c.insertKnot(u);
    }
}

// refine(c, u) near the end of c on a copy of its last order + 1 control
// points when that gives the same curve: all copies of u and the span of u
// lie inside the copy. Returns the first control point that may have changed.
std::size_t refineTail(WorkCurve& c, double u, bool bezier, WorkCurve& window) {
    const auto k = static_cast<std::size_t>(c.order);
    const std::size_t n = c.cvs.size();
    const std::size_t w = k + 1;
    // Short curves are refined whole. For order 4 and 20 points, the window is the last 5 points
    // with the last 9 knots, and 15 is returned.
    if (!usable(c) || n <= 2 * w) {
        refine(c, u, bezier);
        return 0;
    }
    u = clampedKnot(c, u);
    const std::size_t first = n - w;
    // A copy of u before the window would be missed by the multiplicity count, and a u below the
    // window's domain would be clamped to another value; both cases refine the whole curve.
    if (!(c.knots[first - 1] < u && c.knots[first + k - 1] <= u)) {
        refine(c, u, bezier);
        return 0;
    }
    window.order = c.order;
    window.knots.assign(c.knots.begin() + static_cast<std::ptrdiff_t>(first), c.knots.end());
    window.cvs.assign(c.cvs.begin() + static_cast<std::ptrdiff_t>(first), c.cvs.end());
    refine(window, u, bezier);
    c.knots.resize(first);
    c.knots.insert(c.knots.end(), window.knots.begin(), window.knots.end());
    c.cvs.resize(first);
    c.cvs.insert(c.cvs.end(), window.cvs.begin(), window.cvs.end());
    return first;
}

// The last knot value below the end one (the end one when there is none).
double previousKnot(const WorkCurve& c) {
    const double end = c.knots.back();
    for (std::size_t i = c.knots.size(); i-- > 0;) {
        if (c.knots[i] < end) {
            return c.knots[i];
        }
    }
    return end;
}

// The first knot value above the first one (the first one when there is none).
double nextKnot(const WorkCurve& c) {
    const double start = c.knots.front();
    for (const double t : c.knots) {
        if (t > start) {
            return t;
        }
    }
    return start;
}

// A tolerance of 0.25 with the last knots at 2 and 3 gives 2.75: the smaller the tolerance, the
// closer to the end.
double nearEnd(const WorkCurve& c, double tolerance) {
    const double end = c.knots.back();
    return end - (end - previousKnot(c)) * tolerance;
}

double nearStart(const WorkCurve& c, double tolerance) {
    const double start = c.knots.front();
    return start + (nextKnot(c) - start) * tolerance;
}

// Turns pieces so that the end of a and the start of b are the closest pair of ends. From the
// second joint on, a already holds joined pieces whose keys and joints are fixed, so only b may
// turn. On a tie the earlier test wins, which prefers leaving both as they are.
void orientClosestEnds(WorkCurve& a, WorkCurve& b, int32_t entry) {
    const BlendedCV& aFirst = a.cvs.front();
    const BlendedCV& aLast = a.cvs.back();
    const BlendedCV& bFirst = b.cvs.front();
    const BlendedCV& bLast = b.cvs.back();
    const double lastFirst = distance(aLast, bFirst);
    const double lastLast = distance(aLast, bLast);
    if (entry >= 2) {
        if (lastFirst > lastLast) {
            reversePiece(b);
        }
        return;
    }
    const double firstFirst = distance(aFirst, bFirst);
    const double firstLast = distance(aFirst, bLast);
    const double m = std::min({lastFirst, lastLast, firstFirst, firstLast});
    if (lastFirst == m) {
        return;
    }
    if (lastLast == m) {
        reversePiece(b);
    } else if (firstFirst == m) {
        reversePiece(a);
    } else {
        reversePiece(a);
        reversePiece(b);
    }
}

// Replaces the last point of a and the first of b by one weighted point, bias counting for a. b
// must already be shifted to start at a's last knot. With k knots dropped from each side and k - 1
// put between them, na + nb - 1 points get na + nb - 1 + k knots.
void blendJoint(WorkCurve& a, WorkCurve& b, int32_t entry, const JoinSettings& s, const ChainSummary& chain,
                WorkCurve& window) {
    const auto k = static_cast<std::size_t>(a.order);
    // Extra knots near the joint shorten the spans that the moved end points belong to. At
    // tolerance 1 the existing end spans are used as they are. The new points are keyed to the end
    // of the previous entry and the start of this one.
    if (s.tolerance < 1.0) {
        const std::size_t changed = refineTail(a, nearEnd(a, s.tolerance), chain.bezier, window);
        keyNewPoints(a, changed, keyGroup(entry - 1, kEndCode));
        refine(b, nearStart(b, s.tolerance), chain.bezier);
        keyNewPoints(b, 0, keyGroup(entry, kStartCode));
    }
    BlendedCV joint = blendCV(a.cvs.back(), b.cvs.front(), s.bias, 1.0 - s.bias);
    joint.tag = a.cvs.back().tag;

    const double tEnd = a.knots.back();
    a.knots.resize(a.knots.size() - k);
    // tF is the last knot a keeps, and tX the first knot of b beyond the joint.
    const double tF = a.knots.back();
    double tX = tEnd;
    for (std::size_t i = k; i < b.knots.size(); ++i) {
        if (b.knots[i] > tEnd) {
            tX = b.knots[i];
            break;
        }
    }
    // Full multiplicity makes the curve pass through the joint point. Otherwise the knots are
    // spread evenly for a smoother passage: k = 4, tF = 2 and tX = 6 give 3, 4, 5.
    for (std::size_t j = 1; j < k; ++j) {
        a.knots.push_back(
            chain.fullMultiplicity ? tEnd : tF + static_cast<double>(j) * (tX - tF) / static_cast<double>(k));
    }
    a.knots.insert(a.knots.end(), b.knots.begin() + static_cast<std::ptrdiff_t>(k), b.knots.end());
    a.cvs.back() = joint;
    a.cvs.insert(a.cvs.end(), b.cvs.begin() + 1, b.cvs.end());
}

// Moves the bridge points off the straight line onto the end tangents.
void bendBridge(WorkCurve& a, std::size_t firstBridge, const WorkCurve& b, double tolerance) {
    // Reads the last two points of a before the bridge, so a needs at least two there. A b with a
    // single point has no direction, and its side of the bridge collapses onto its start.
    const int32_t k = a.order;
    const BlendedCV aLast = a.cvs[firstBridge - 1];
    const Vec aEnd = euclidean(aLast);
    const Vec aDir = unit(aEnd, euclidean(a.cvs[firstBridge - 2]));
    const BlendedCV& bFirst = b.cvs.front();
    const Vec bStart = euclidean(bFirst);
    const Vec bDir = b.cvs.size() > 1 ? unit(euclidean(b.cvs[1]), bStart) : Vec{0, 0, 0};
    // At most half the gap: ends 4 apart with tolerance 0.5 move the bridge points 1 along the
    // tangent.
    const double length = 0.5 * tolerance * distance(aLast, bFirst);
    // For order 5 the three bridge points split into two on a's side and one on b's. Those on the
    // same side share one position.
    const int32_t onA = (k - 1) / 2;
    for (int32_t j = 0; j < k - 2; ++j) {
        const bool aSide = j < onA;
        const BlendedCV& end = aSide ? aLast : bFirst;
        const Vec& from = aSide ? aEnd : bStart;
        const Vec& dir = aSide ? aDir : bDir;
        const double sign = aSide ? 1.0 : -1.0;
        BlendedCV& cv = a.cvs[firstBridge + static_cast<std::size_t>(j)];
        // Copying the end point brings its weight and sources along but also its tag, so the
        // bridge point's own key is put back.
        const int64_t key = cv.tag;
        cv = end;
        cv.tag = key;
        const double w = end.position[3];
        for (std::size_t c = 0; c < 3; ++c) {
            // Positions are stored multiplied by the weight, so the moved point is scaled again.
            // The minus sign on b's side leads out of b, back towards a.
            cv.position[c] = (from[c] + sign * length * dir[c]) * w;
        }
    }
}

// Keeps both end points and adds k - 2 points between them over a knot interval of length 1. One
// knot of a and k of b are dropped and k - 1 are added, so the na + nb + k - 2 points have k more
// knots than points. For order 2 the bridge is just the straight segment between the ends.
void bridgeJoint(WorkCurve& a, const WorkCurve& b, int32_t entry, const JoinSettings& s) {
    const int32_t k = a.order;
    const double tEnd = a.knots.back();
    a.knots.pop_back();
    const std::size_t firstBridge = a.cvs.size();
    // A copy, because push_back may move the points of a.
    const BlendedCV aLast = a.cvs.back();
    for (int32_t j = 1; j <= k - 2; ++j) {
        const double t = static_cast<double>(j) / static_cast<double>(k - 1);
        BlendedCV cv = blendCV(aLast, b.cvs.front(), 1.0 - t, t);
        cv.tag = joinKey(keyGroup(entry, kStartCode), j - 1);
        a.cvs.push_back(cv);
    }
    a.knots.insert(a.knots.end(), static_cast<std::size_t>(k - 1), tEnd + 1.0);
    const double shift = tEnd + 1.0 - b.knots.front();
    for (std::size_t i = static_cast<std::size_t>(k); i < b.knots.size(); ++i) {
        a.knots.push_back(b.knots[i] + shift);
    }
    if (k >= 3 && s.tolerance > 0.0) {
        bendBridge(a, firstBridge, b, s.tolerance);
    }
    a.cvs.insert(a.cvs.end(), b.cvs.begin(), b.cvs.end());
}

// Closes the finished curve on itself with the same two methods as the joints, but with both ends
// in a. Its new points are keyed in the wrap group of the last entry, so they sort after the
// others there.
void wrap(WorkCurve& a, int32_t entries, const JoinSettings& s, const ChainSummary& chain,
          WorkCurve& window) {
    const int64_t group = keyGroup(entries - 1, kWrapCode);
    const int32_t k = a.order;
    if (s.blending()) {
        if (s.tolerance < 1.0) {
            const std::size_t changed = refineTail(a, nearEnd(a, s.tolerance), chain.bezier, window);
            keyNewPoints(a, changed, group);
            refine(a, nearStart(a, s.tolerance), chain.bezier);
            for (BlendedCV& cv : a.cvs) {
                if (cv.tag == -1) {
                    cv.tag = joinKey(group, 1);
                }
            }
        }
        BlendedCV joint = blendCV(a.cvs.back(), a.cvs.front(), s.bias, 1.0 - s.bias);
        joint.tag = a.cvs.back().tag;
        a.cvs.back() = joint;
        // A closed polygon returns to its first point by itself, so the joint is kept only at the
        // end. Dropping one knot with the point keeps the counts in step.
        if (k == 2) {
            a.cvs.erase(a.cvs.begin());
            a.knots.erase(a.knots.begin());
        } else {
            a.cvs.front() = joint;
            // A closed Bezier curve repeats its first point implicitly: with
            // it stored at both ends no whole number of segments fits.
            if (chain.bezier) {
                a.cvs.pop_back();
            }
        }
        return;
    }
    // At order 2 no points are needed between the ends; the closed flag alone adds the last
    // segment.
    if (k < 3) {
        return;
    }
    // Both ends are copied, since the push_back calls below may move the points.
    const BlendedCV last = a.cvs.back();
    const BlendedCV first = a.cvs.front();
    for (int32_t j = 1; j <= k - 2; ++j) {
        const double t = static_cast<double>(j) / static_cast<double>(k - 1);
        a.cvs.push_back(blendCV(last, first, 1.0 - t, t));
    }
    const double tLast = a.knots.back();
    a.knots.pop_back();
    a.knots.insert(a.knots.end(), static_cast<std::size_t>(k), tLast + 1.0);
}

// What makeSourceCV reads of primitive p: its points' positions, weighted
// by a numeric "Pw" on curves, with input vertex numbers as sources.
SourceCurve pieceSource(const Detail& in, int32_t p) {
    SourceCurve source;
    source.detail = &in;
    source.positions = &std::get<PageAttribute<float>>(in.P()->values);
    source.kind = in.primitiveKind(p);
    // Polygons ignore "Pw", and so do curves when it holds strings. P has to hold float pages, or
    // std::get throws.
    source.pw = source.kind != 0 ? in.findAttribute(AttributeOwner::Point, "Pw") : nullptr;
    if (source.pw && source.pw->storage == Storage::String) {
        source.pw = nullptr;
    }
    return source;
}

// In place, last segment first: point s moves to s·(order - 1), which no
// later segment reads.
void elevate(WorkCurve& c, int32_t order) {
    // Needs at least two points. Three points raised to order 4 have step 3: they land at 0, 3 and
    // 6 of 7 points, and with t0 = 0 the knots become 0 four times, 1 three times and 2 four
    // times. The old knot spacing is given up for one unit per segment.
    const std::size_t d = c.cvs.size();
    const auto step = static_cast<std::size_t>(order - 1);
    const double t0 = c.knots.front();
    c.cvs.resize((d - 1) * step + 1);
    c.cvs[(d - 1) * step] = c.cvs[d - 1];
    for (std::size_t s = d - 1; s-- > 0;) {
        const BlendedCV p = c.cvs[s];
        const BlendedCV& q = c.cvs[(s + 1) * step];
        for (std::size_t j = 1; j < step; ++j) {
            const double t = static_cast<double>(j) / static_cast<double>(step);
            c.cvs[s * step + j] = blendCV(p, q, 1.0 - t, t);
        }
        c.cvs[s * step] = p;
    }
    c.knots.assign(static_cast<std::size_t>(order), t0);
    for (std::size_t s = 1; s + 1 < d; ++s) {
        c.knots.insert(c.knots.end(), step, t0 + static_cast<double>(s));
    }
    c.knots.insert(c.knots.end(), static_cast<std::size_t>(order), t0 + static_cast<double>(d - 1));
    c.order = order;
}

}  // namespace

// Polygons and order-2 curves never conflict, as they can be raised: orders 2, 4 and 2 give 4,
// while 3 and 4 fail. One NURBS entry makes the whole chain NURBS. Chains without one always use
// full multiplicity at the joints, whatever the setting.
bool summarizeChain(const Detail& in, std::span<const int32_t> primitives, bool knotMultiplicity,
                    ChainSummary& out) {
    out = ChainSummary{};
    bool nurbs = false;
    bool bezier = false;
    int32_t order = 0;
    if (in.hasCurveData()) {
        for (const int32_t p : primitives) {
            const int32_t kind = in.primitiveKind(p);
            if (kind == 0) {
                continue;
            }
            nurbs = nurbs || kind == 1;
            bezier = bezier || kind != 1;
            const int32_t k = in.primitiveOrder(p);
            if (k > 2 && order > 2 && k != order) {
                return false;
            }
            order = std::max(order, k);
        }
    }
    out.kind = nurbs ? 1 : (bezier ? 2 : 0);
    out.order = std::max(order, 2);
    out.bezier = bezier && !nurbs;
    out.fullMultiplicity = knotMultiplicity || !nurbs;
    return true;
}

BlendedCV makePieceControlPoint(const Detail& in, int32_t p, int64_t v) {
    return makeSourceCV(pieceSource(in, p), static_cast<int32_t>(v));
}

void makeJoinPiece(const Detail& in, int32_t p, int32_t chainOrder, WorkCurve& out, Basis& basis) {
    const PrimitiveInfo info = in.primitiveInfo(p);
    const SourceCurve source = pieceSource(in, p);
    const auto vertex = [&](int64_t j) {
        // The index wraps round because a closed curve can have more control points than vertices:
        // with 5 vertices, control point 5 is vertex 0 again.
        return makeSourceCV(source, static_cast<int32_t>(info.start + j % info.vertexCount));
    };
    out.cvs.clear();
    out.knots.clear();
    if (source.kind != 0 && basisOf(in, p, basis)) {
        out.order = basis.order;
        out.knots.assign(basis.knots.begin(), basis.knots.end());
        for (int64_t j = 0; j < basis.count; ++j) {
            out.cvs.push_back(vertex(j));
        }
    } else {
        // A curve without a usable basis is also taken as a polyline. A closed triangle gives m =
        // 4 points and the knots 0, 0, 1, 2, 3, 3.
        const int32_t m = info.vertexCount + (info.closed ? 1 : 0);
        out.order = 2;
        out.knots.push_back(0.0);
        for (int32_t j = 0; j < m; ++j) {
            out.cvs.push_back(vertex(j));
            out.knots.push_back(static_cast<double>(j));
        }
        out.knots.push_back(static_cast<double>(m - 1));
    }
    // A single point has no segment to raise and stays at order 2.
    if (out.order == 2 && chainOrder > 2 && out.cvs.size() >= 2) {
        elevate(out, chainOrder);
    }
}

void reversePiece(WorkCurve& piece) {
    std::reverse(piece.cvs.begin(), piece.cvs.end());
    if (piece.knots.empty()) {
        return;
    }
    // Mirroring about the sum keeps the first and last knot values, and reversing first keeps the
    // knots ascending: 0 0 1 3 3 becomes 0 0 2 3 3.
    const double sum = piece.knots.front() + piece.knots.back();
    std::reverse(piece.knots.begin(), piece.knots.end());
    for (double& t : piece.knots) {
        t = sum - t;
    }
}

// The chain must hold at least one primitive, and reversed one flag for each. An order conflict is
// found before work or record is touched.
bool joinChain(const Detail& in, std::span<const int32_t> primitives, std::span<const uint8_t> reversed,
               const JoinSettings& settings, JoinWork& work, JoinOutputPrim& record) {
    ChainSummary chain;
    if (!summarizeChain(in, primitives, settings.knotMultiplicity, chain)) {
        return false;
    }
    WorkCurve& a = work.joined;
    WorkCurve& b = work.piece;
    makeJoinPiece(in, primitives[0], chain.order, a, work.basis);
    if (reversed[0] != 0) {
        reversePiece(a);
    }
    const auto entries = static_cast<int32_t>(primitives.size());
    if (entries == 1) {
        setKeys(a, keyGroup(0, kOwnCode));
    }
    for (int32_t i = 1; i < entries; ++i) {
        makeJoinPiece(in, primitives[static_cast<std::size_t>(i)], chain.order, b, work.basis);
        if (reversed[static_cast<std::size_t>(i)] != 0) {
            reversePiece(b);
        }
        if (settings.closestEnds()) {
            orientClosestEnds(a, b, i);
        }
        // The first piece is keyed only now, because orientClosestEnds may just have turned it and
        // its numbers have to follow the final direction.
        if (i == 1) {
            setKeys(a, keyGroup(0, kOwnCode));
        }
        setKeys(b, keyGroup(i, kOwnCode));
        // blendJoint compares knots of both curves, so b has to continue a's parameter range.
        const double shift = a.knots.back() - b.knots.front();
        for (double& t : b.knots) {
            t += shift;
        }
        if (settings.blending()) {
            blendJoint(a, b, i, settings, chain, work.window);
        } else {
            bridgeJoint(a, b, i, settings);
        }
    }
    record.closed = 0;
    if (settings.loop && a.cvs.size() >= 2) {
        wrap(a, entries, settings, chain, work.window);
        record.closed = 1;
    }
    record.joined = 1;
    record.kind = chain.kind;
    record.order = chain.order;
    return true;
}

}  // namespace zv::geo::curve
