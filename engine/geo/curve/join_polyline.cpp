#include "geo/curve/join_polyline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

namespace zv::geo::curve {
namespace {

using Position = std::array<double, 4>;

// The key group of entry i's own points is 4·i + 1.
constexpr int64_t kFirstGroup = 1;

// One polygon of the chain as an order-2 piece: closed ones repeat their
// first vertex.
struct Piece {
    int64_t start = 0;
    int32_t vertexCount = 0;
    int32_t size = 0;
    bool reversed = false;

    int64_t vertex(int32_t j) const {
        const int32_t along = reversed ? size - 1 - j : j;
        return start + along % vertexCount;
    }
    int64_t front() const { return vertex(0); }
    int64_t back() const { return vertex(size - 1); }
};

Piece pieceOf(const Detail& in, int32_t p, bool reversed) {
    const PrimitiveInfo info = in.primitiveInfo(p);
    return {info.start, info.vertexCount, info.vertexCount + (info.closed ? 1 : 0), reversed};
}

// The position of vertex v's point, weight 1.
Position positionOf(const Detail& in, const PageAttribute<float>& positions, int64_t v) {
    const int64_t p = in.vertexPoint.get(v, 0);
    return {static_cast<double>(positions.get(p, 0)), static_cast<double>(positions.get(p, 1)),
            static_cast<double>(positions.get(p, 2)), 1.0};
}

double distance(const Position& p, const Position& q) {
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]));
}

// A piece with the positions of its ends.
struct EndedPiece {
    Piece piece;
    Position front;
    Position back;

    void reverse() {
        piece.reversed = !piece.reversed;
        std::swap(front, back);
    }
};

EndedPiece endedPieceOf(const Detail& in, const PageAttribute<float>& positions, int32_t p, bool reversed) {
    EndedPiece e{pieceOf(in, p, reversed), {}, {}};
    e.front = positionOf(in, positions, e.piece.front());
    e.back = positionOf(in, positions, e.piece.back());
    return e;
}

// The closest-end rule of the general joining on the first piece, the end
// of the joined run and piece b.
void orientClosestEnds(EndedPiece& first, const Position& aLast, EndedPiece& b, int32_t entry) {
    const double lastFirst = distance(aLast, b.front);
    const double lastLast = distance(aLast, b.back);
    if (entry >= 2) {
        if (lastFirst > lastLast) {
            b.reverse();
        }
        return;
    }
    const double firstFirst = distance(first.front, b.front);
    const double firstLast = distance(first.front, b.back);
    const double m = std::min({lastFirst, lastLast, firstFirst, firstLast});
    if (lastFirst == m) {
        return;
    }
    if (lastLast == m) {
        b.reverse();
    } else if (firstFirst == m) {
        first.reverse();
    } else {
        first.reverse();
        b.reverse();
    }
}

// The source of a point blended from vertices u (weight a) and v (weight b),
// as the general joining's sources reduce to it.
ElementSource blendedSource(int64_t u, double a, int64_t v, double b) {
    ElementSource s;
    s.indices[0] = s.indices[1] = s.indices[2] = s.indices[3] = -1;
    if (u == v) {
        s.indices[0] = u;
        s.weights[0] = static_cast<float>(a + b);
        s.count = 1;
        return s;
    }
    const bool swap = std::fabs(a) < std::fabs(b);
    s.indices[0] = swap ? v : u;
    s.weights[0] = static_cast<float>(swap ? b : a);
    s.indices[1] = swap ? u : v;
    s.weights[1] = static_cast<float>(swap ? a : b);
    s.count = 2;
    return s;
}

// Appends the control points of e with keys of group, from its j-th on.
void appendPiece(const Detail& in, const PageAttribute<float>& positions, const EndedPiece& e, int32_t from,
                 int64_t group, TrackedVector<JoinControlPoint>& out) {
    const Piece& piece = e.piece;
    for (int32_t j = from; j < piece.size; ++j) {
        const int64_t v = piece.vertex(j);
        const Position p = j == 0 ? e.front : (j == piece.size - 1 ? e.back : positionOf(in, positions, v));
        out.push_back({p, joinKey(group, j), singleSource(v)});
    }
}

}  // namespace

bool joinsAsPolyline(const Detail& in, std::span<const int32_t> primitives, const JoinSettings& settings) {
    if (settings.loop || (settings.blending() && settings.tolerance < 1.0)) {
        return false;
    }
    if (!in.hasCurveData()) {
        return true;
    }
    return std::all_of(primitives.begin(), primitives.end(),
                       [&](int32_t p) { return in.primitiveKind(p) == 0; });
}

void appendPolylineChain(const Detail& in, std::span<const int32_t> primitives,
                         std::span<const uint8_t> reversed, const JoinSettings& settings,
                         TrackedVector<JoinControlPoint>& controlPoints, JoinOutputPrim& record) {
    const PageAttribute<float>& positions = std::get<PageAttribute<float>>(in.P()->values);
    const bool blend = settings.blending();
    EndedPiece first = endedPieceOf(in, positions, primitives[0], reversed[0] != 0);
    const auto entries = static_cast<int32_t>(primitives.size());
    // The first piece is written once the second has oriented it.
    int64_t last = first.piece.back();
    Position lastPosition = first.back;
    for (int32_t i = 1; i < entries; ++i) {
        const auto e = static_cast<std::size_t>(i);
        EndedPiece b = endedPieceOf(in, positions, primitives[e], reversed[e] != 0);
        if (settings.closestEnds()) {
            orientClosestEnds(first, lastPosition, b, i);
        }
        if (i == 1) {
            appendPiece(in, positions, first, 0, kFirstGroup, controlPoints);
            last = first.piece.back();
        }
        const int64_t group = 4 * static_cast<int64_t>(i) + kFirstGroup;
        if (blend) {
            JoinControlPoint& joint = controlPoints.back();
            const Position p = joint.position;
            for (std::size_t c = 0; c < 4; ++c) {
                joint.position[c] = settings.bias * p[c] + (1.0 - settings.bias) * b.front[c];
            }
            joint.source = blendedSource(last, settings.bias, b.piece.front(), 1.0 - settings.bias);
            appendPiece(in, positions, b, 1, group, controlPoints);
        } else {
            appendPiece(in, positions, b, 0, group, controlPoints);
        }
        last = b.piece.back();
        lastPosition = b.back;
    }
    if (entries == 1) {
        appendPiece(in, positions, first, 0, kFirstGroup, controlPoints);
    }
    record.closed = 0;
    record.joined = 1;
    record.kind = 0;
    record.order = 2;
}

}  // namespace zv::geo::curve
