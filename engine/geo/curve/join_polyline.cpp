#include "geo/curve/join_polyline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "core/cook_stop_work.h"
#include "geo/curve/join_pages.h"

namespace zv::geo::curve {
namespace {

using Position = std::array<double, 4>;

// A polygon of a chain joined as a polyline: its vertices (closed ones
// repeat the first), its direction and the positions of its ends.
struct JoinPolylinePiece {
    int64_t start = 0;
    int32_t vertexCount = 0;
    int32_t size = 0;
    bool reversed = false;
    Position front{};
    Position back{};
};

// The key group of entry i's own points is 4·i + 1.
int64_t ownGroup(std::size_t entry) {
    return 4 * static_cast<int64_t>(entry) + 1;
}

int64_t vertexOf(const JoinPolylinePiece& piece, int32_t j) {
    const int32_t along = piece.reversed ? piece.size - 1 - j : j;
    return piece.start + along % piece.vertexCount;
}

// The position of vertex v's point, weight 1.
Position positionOf(const Detail& in, const PageAttribute<float>& positions, int64_t v) {
    const int64_t p = in.vertexPoint.get(v, 0);
    return {static_cast<double>(positions.get(p, 0)), static_cast<double>(positions.get(p, 1)),
            static_cast<double>(positions.get(p, 2)), 1.0};
}

// Fills piece in place: built elsewhere and copied, its mixed-width fields
// would be read back before their stores complete.
void readPiece(const Detail& in, const PageAttribute<float>& positions, int32_t p, bool reversed,
               JoinPolylinePiece& piece) {
    const PrimitiveInfo info = in.primitiveInfo(p);
    piece.start = info.start;
    piece.vertexCount = info.vertexCount;
    piece.size = info.vertexCount + (info.closed ? 1 : 0);
    piece.reversed = reversed;
    piece.front = positionOf(in, positions, vertexOf(piece, 0));
    piece.back = positionOf(in, positions, vertexOf(piece, piece.size - 1));
}

void turn(JoinPolylinePiece& piece) {
    piece.reversed = !piece.reversed;
    std::swap(piece.front, piece.back);
}

double squaredDistance(const Position& p, const Position& q) {
    return (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
}

double distance(const Position& p, const Position& q) {
    return std::sqrt(squaredDistance(p, q));
}

// Whether piece b turns after a run ending at aLast: from the third entry on
// the closest-end rule of the general joining turns b alone.
// Squared distances order as the distances do, except that two of them may
// round to one distance: only then are the roots needed.
uint8_t turnsAfter(const Position& aLast, const JoinPolylinePiece& b) {
    const double front = squaredDistance(aLast, b.front);
    const double back = squaredDistance(aLast, b.back);
    return front > back && std::sqrt(front) > std::sqrt(back) ? 1 : 0;
}

// The second entry's closest-end rule, which may turn the first piece too:
// the turns of both as bits that hold whichever way the piece before turned.
void turnFirstTwo(const JoinPolylinePiece& first, const JoinPolylinePiece& b, uint8_t& firstTurns,
                  uint8_t& bTurns) {
    const double lastFirst = distance(first.back, b.front);
    const double lastLast = distance(first.back, b.back);
    const double firstFirst = distance(first.front, b.front);
    const double firstLast = distance(first.front, b.back);
    const double m = std::min({lastFirst, lastLast, firstFirst, firstLast});
    const bool turnFirst = lastFirst != m && lastLast != m;
    const bool turnB = lastFirst != m && (lastLast == m || firstFirst != m);
    firstTurns = turnFirst ? 3 : 0;
    bTurns = turnB ? 3 : 0;
}

uint8_t nextTurn(uint8_t turns, uint8_t turnedBefore) {
    return static_cast<uint8_t>((turns >> turnedBefore) & 1);
}

// Writes a control point in place, its source vertex u with weight a and,
// when count is 2, v with weight b.
void store(JoinControlPoint& cv, const Position& position, int64_t key, int32_t count, int64_t u, float a,
           int64_t v, float b) {
    cv.position = position;
    cv.key = key;
    ElementSource& s = cv.source;
    s.indices[0] = u;
    s.indices[1] = count == 2 ? v : -1;
    s.indices[2] = s.indices[3] = -1;
    s.weights[0] = a;
    s.weights[1] = count == 2 ? b : 0.0f;
    s.weights[2] = s.weights[3] = 0.0f;
    s.count = count;
    s.copySlot = -1;
}

// A point blended from vertices u (weight a) and v (weight b), its sources
// as the general joining's reduce to them.
void storeBlended(JoinControlPoint& cv, const Position& position, int64_t key, int64_t u, double a, int64_t v,
                  double b) {
    if (u == v) {
        store(cv, position, key, 1, u, static_cast<float>(a + b), -1, 0.0f);
        return;
    }
    const bool swap = std::fabs(a) < std::fabs(b);
    store(cv, position, key, 2, swap ? v : u, static_cast<float>(swap ? b : a), swap ? u : v,
          static_cast<float>(swap ? a : b));
}

// The pieces of a chain as its primitives give them, before any turn.
struct PieceReader {
    const Detail& in;
    const PageAttribute<float>& positions;
    std::span<const int32_t> primitives;
    std::span<const uint8_t> reversed;

    void operator()(int64_t i, JoinPolylinePiece& piece) const {
        const auto k = static_cast<std::size_t>(i);
        readPiece(in, positions, primitives[k], reversed[k] != 0, piece);
    }
};

// The turns of the pieces and, per page, the turn of its last piece for
// either turn before it and its pieces' sizes; a page reads the piece before
// it again rather than wait for its neighbour.
void turnPieces(const PieceReader& pieceAt, const JoinSettings& settings, JoinPolylineWork& work) {
    const auto n = static_cast<int64_t>(pieceAt.primitives.size());
    resizeLooking(work.turns, pieceAt.primitives.size(), CookStop::current());
    work.pages.resize(pageCount(n));
    const bool closest = settings.closestEnds();
    forEachPage(n, [&](std::size_t page, int64_t b, int64_t e) {
        std::array<JoinPolylinePiece, 2> pair;
        if (b > 0) {
            pieceAt(b - 1, pair[static_cast<std::size_t>(b + 1) & 1]);
        }
        JoinPolylinePage& out = work.pages[page];
        out.size = 0;
        for (int64_t i = b; i < e; ++i) {
            const JoinPolylinePiece& before = pair[static_cast<std::size_t>(i + 1) & 1];
            JoinPolylinePiece& piece = pair[static_cast<std::size_t>(i) & 1];
            pieceAt(i, piece);
            uint8_t& turns = work.turns[static_cast<std::size_t>(i)];
            turns = 0;
            if (closest && i >= 2) {
                const uint8_t afterKept = turnsAfter(before.back, piece);
                const uint8_t afterTurned = turnsAfter(before.front, piece);
                turns = static_cast<uint8_t>(afterKept | afterTurned << 1);
            } else if (closest && i == 1) {
                turnFirstTwo(before, piece, work.turns[0], turns);
            }
            out.size += piece.size;
        }
        out.lastTurned = {0, 1};
        for (int64_t i = b; i < e; ++i) {
            const uint8_t turns = work.turns[static_cast<std::size_t>(i)];
            out.lastTurned = {nextTurn(turns, out.lastTurned[0]), nextTurn(turns, out.lastTurned[1])};
        }
    });
}

// Chains the pages: each one's turn before it and first control point; the
// end of the control points.
int64_t chainPages(const JoinSettings& settings, int64_t first, JoinPolylineWork& work) {
    uint8_t turn = 0;
    int64_t sizes = 0;
    int64_t pieces = 0;
    for (JoinPolylinePage& page : work.pages) {
        page.turnedBefore = turn;
        page.firstControlPoint = first + sizes - (settings.blending() ? pieces : 0);
        turn = page.lastTurned[turn];
        sizes += page.size;
        pieces += kPageSize;
    }
    const auto n = static_cast<int64_t>(work.turns.size());
    return first + sizes - (settings.blending() && n > 0 ? n - 1 : 0);
}

// Writes piece i from its first control point on: a blended joint is written
// by the piece after it, in place of the last point before it.
void writePiece(const Detail& in, const PageAttribute<float>& positions, const JoinSettings& settings,
                const JoinPolylinePiece* before, const JoinPolylinePiece& piece, std::size_t i, bool last,
                std::size_t firstControlPoint, JoinControlPoints& out) {
    const bool blended = settings.blending();
    const int32_t end = blended && !last ? piece.size - 1 : piece.size;
    int32_t j = 0;
    if (before && blended) {
        const double a = settings.bias;
        const double b = 1.0 - settings.bias;
        Position p;
        for (std::size_t c = 0; c < 4; ++c) {
            p[c] = a * before->back[c] + b * piece.front[c];
        }
        storeBlended(out[firstControlPoint], p, joinKey(ownGroup(i - 1), before->size - 1),
                     vertexOf(*before, before->size - 1), a, vertexOf(piece, 0), b);
        j = 1;
    }
    for (; j < end; ++j) {
        const int64_t v = vertexOf(piece, j);
        JoinControlPoint& cv = out[firstControlPoint + static_cast<std::size_t>(j)];
        const int64_t key = joinKey(ownGroup(i), j);
        if (j == 0) {
            store(cv, piece.front, key, 1, v, 1.0f, -1, 0.0f);
        } else if (j == piece.size - 1) {
            store(cv, piece.back, key, 1, v, 1.0f, -1, 0.0f);
        } else {
            store(cv, positionOf(in, positions, v), key, 1, v, 1.0f, -1, 0.0f);
        }
    }
}

// Turns each page's pieces and writes their control points.
void writePieces(const PieceReader& pieceAt, const JoinSettings& settings, const JoinPolylineWork& work,
                 JoinControlPoints& out) {
    const auto n = static_cast<int64_t>(work.turns.size());
    const int64_t joints = settings.blending() ? 1 : 0;
    forEachPage(n, [&](std::size_t page, int64_t b, int64_t e) {
        const JoinPolylinePage& p = work.pages[page];
        uint8_t turned = p.turnedBefore;
        std::array<JoinPolylinePiece, 2> pair;
        if (b > 0) {
            JoinPolylinePiece& before = pair[static_cast<std::size_t>(b + 1) & 1];
            pieceAt(b - 1, before);
            if (turned != 0) {
                turn(before);
            }
        }
        int64_t first = p.firstControlPoint;
        for (int64_t i = b; i < e; ++i) {
            const JoinPolylinePiece& before = pair[static_cast<std::size_t>(i + 1) & 1];
            JoinPolylinePiece& piece = pair[static_cast<std::size_t>(i) & 1];
            pieceAt(i, piece);
            turned = nextTurn(work.turns[static_cast<std::size_t>(i)], turned);
            if (turned != 0) {
                turn(piece);
            }
            writePiece(pieceAt.in, pieceAt.positions, settings, i > 0 ? &before : nullptr, piece,
                       static_cast<std::size_t>(i), i + 1 == n, static_cast<std::size_t>(first), out);
            first += piece.size - joints;
        }
    });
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
                         JoinPolylineWork& work, JoinControlPoints& controlPoints, JoinOutputPrim& record) {
    const PieceReader pieceAt{in, std::get<PageAttribute<float>>(in.P()->values), primitives, reversed};
    turnPieces(pieceAt, settings, work);
    resizeLooking(
        controlPoints,
        static_cast<std::size_t>(chainPages(settings, static_cast<int64_t>(controlPoints.size()), work)),
        CookStop::current());
    writePieces(pieceAt, settings, work, controlPoints);
    record.closed = 0;
    record.joined = 1;
    record.kind = 0;
    record.order = 2;
}

}  // namespace zv::geo::curve
