/*
 * Turns fractured pieces into a network of points and links. groupConstraintPieces gathers
 * primitives by name into a list, and a position in that list then serves both as a link end and
 * as a point index of the network. Links come from interiorLinks, which reads the neighbour data
 * of cut faces, or from borderLinks, which matches open edges by position. writeConstraintPoints
 * has to run before writeConstraintLinks, since it replaces the network and writes the positions
 * that rest lengths are measured from. The parallel loops fill separate slots that are read back
 * in index order, so scheduling does not change the result.
 */
#include "geo/fracture/constraint_network.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/index_hash_map.h"
#include "geo/fracture/fan_triangle.h"

namespace zv::geo::fracture {

namespace {

using Vec = std::array<double, 3>;

constexpr double kGrid = 1e-5;
// Compared with squared distances, so a gap of 1e-5 is tested as 1e-10 without a square root.
constexpr double kNear = kGrid * kGrid;
constexpr size_t kMaxCandidates = 10;

using Positions = PageAttribute<float>;

const Positions& positionsOf(const Detail& d) {
    return std::get<Positions>(d.P()->values);
}

Vec position(const Positions& p, int64_t point) {
    return {static_cast<double>(p.get(point, 0)), static_cast<double>(p.get(point, 1)),
            static_cast<double>(p.get(point, 2))};
}

int64_t pointOf(const Detail& d, const PrimitiveInfo& info, int32_t v) {
    return d.vertexPoint.get(info.start + v, 0);
}

double squaredDistance(const Vec& a, const Vec& b) {
    const double dx = a[0] - b[0];
    const double dy = a[1] - b[1];
    const double dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

// Puts the smaller index in the upper 32 bits, so both directions of an edge share one key: (5, 2)
// and (2, 5) both give 2 * 2^32 + 5 = 8589934597. Keys stay distinct only while point indices fit
// in 32 bits.
int64_t edgeKey(int64_t a, int64_t b) {
    return static_cast<int64_t>((static_cast<uint64_t>(std::min(a, b)) << 32) |
                                static_cast<uint64_t>(std::max(a, b)));
}

// NaN and huge values are caught before the cast, which would be undefined for them. The clamp
// stops at 9.0e18, short of the int64 limit of about 9.22e18, so contact can still add or subtract
// 1 without overflow.
int64_t gridIndex(double x) {
    const double f = std::floor(x / kGrid);
    if (std::isnan(f)) {
        return 0;
    }
    return static_cast<int64_t>(std::clamp(f, -9.0e18, 9.0e18));
}

// Mixes the three indices in unsigned arithmetic, where wrapping is defined. Different grid cells
// can share a key, so whoever reads a bucket must still test real distances.
uint64_t gridKey(int64_t ix, int64_t iy, int64_t iz) {
    return (static_cast<uint64_t>(ix) * 73856093u) ^ (static_cast<uint64_t>(iy) * 19349663u) ^
           (static_cast<uint64_t>(iz) * 83492791u);
}

// The edges of a primitive in order, the closing one for a closed primitive.
template <typename Visit>
void forEachEdge(const Detail& d, int64_t p, Visit&& visit) {
    const PrimitiveInfo info = d.primitiveInfo(p);
    if (info.vertexCount < 2) {
        return;
    }
    for (int32_t k = 0; k + 1 < info.vertexCount; ++k) {
        visit(pointOf(d, info, k), pointOf(d, info, k + 1));
    }
    // A closed primitive of two vertices reports its edge once in each direction; borderLinks
    // counts that as two uses, so the edge is no border.
    if (info.closed) {
        visit(pointOf(d, info, info.vertexCount - 1), pointOf(d, info, 0));
    }
}

// Returns true only on the first sight of o. The search is linear, and seen keeps the order of
// arrival.
bool markSeen(TrackedVector<int32_t>& seen, int32_t o) {
    if (std::find(seen.begin(), seen.end(), o) != seen.end()) {
        return false;
    }
    seen.push_back(o);
    return true;
}

// The first list index of every piece number, sorted by number.
class PieceIndices {
public:
    explicit PieceIndices(const TrackedVector<ConstraintPiece>& list) {
        for (size_t s = 0; s < list.size(); ++s) {
            entries_.emplace_back(list[s].number, static_cast<int32_t>(s));
        }
        // Pairs sort by number, then by list index, so the unique pass keeps the lowest index of
        // each number. Numbers 7, 3, 7 become (3, 1), (7, 0), (7, 2), and after the erase find(7)
        // gives 0.
        std::sort(entries_.begin(), entries_.end());
        entries_.erase(std::unique(entries_.begin(), entries_.end(),
                                   [](const auto& x, const auto& y) { return x.first == y.first; }),
                       entries_.end());
    }

    // The index of the first piece numbered number, or -1.
    int32_t find(int32_t number) const {
        const auto at = std::lower_bound(entries_.begin(), entries_.end(), number,
                                         [](const auto& e, int32_t n) { return e.first < n; });
        return at != entries_.end() && at->first == number ? at->second : -1;
    }

private:
    TrackedVector<std::pair<int32_t, int32_t>> entries_;
};

// Whether every key of the list occurs exactly twice; sorts the list.
bool everyEdgeTwice(TrackedVector<int64_t>& keys) {
    std::sort(keys.begin(), keys.end());
    // Steps through the sorted keys in pairs and also peeks at the key after each pair. 3, 3, 7, 7
    // passes; 3, 3, 3, 7 fails at once because the third key repeats the first, which likewise
    // rejects an edge shared by four faces. An empty list passes.
    for (size_t i = 0; i < keys.size(); i += 2) {
        if (i + 1 == keys.size() || keys[i] != keys[i + 1] ||
            (i + 2 < keys.size() && keys[i + 2] == keys[i])) {
            return false;
        }
    }
    return true;
}

// Lookup data for matching open edges by position, indexed by point except for the grid.
// borderLinks fills all of it before its parallel loop, which then calls contact from several
// threads and relies on nothing changing any more.
struct BorderSearch {
    const Detail& pieces;
    const Positions& positions;
    TrackedVector<int32_t> pointPieces;
    TrackedVector<TrackedVector<int32_t>> adjacency;
    std::unordered_map<uint64_t, TrackedVector<int32_t>> grid;

    // True when some edge that starts at q ends at the position xb. A point without edges has an
    // empty adjacency list and so never matches.
    bool touches(int32_t q, const Vec& xb) const {
        const TrackedVector<int32_t>& around = adjacency[static_cast<size_t>(q)];
        return std::any_of(around.begin(), around.end(),
                           [&](int32_t r) { return squaredDistance(position(positions, r), xb) < kNear; });
    }

    // The smaller piece number across the edge (a, b), or -1.
    int32_t contact(int64_t a, int64_t b) const {
        const int32_t pa = pointPieces[static_cast<size_t>(a)];
        const Vec xa = position(positions, a);
        const Vec xb = position(positions, b);
        const int64_t ix = gridIndex(xa[0]);
        const int64_t iy = gridIndex(xa[1]);
        const int64_t iz = gridIndex(xa[2]);
        TrackedVector<std::pair<double, int32_t>> candidates;
        // The grid spacing equals the match distance, so a point near enough to a lies at most one
        // grid step away on each axis, and these 27 cells cover it.
        for (int64_t dz = -1; dz <= 1; ++dz) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                for (int64_t dx = -1; dx <= 1; ++dx) {
                    const auto cell = grid.find(gridKey(ix + dx, iy + dy, iz + dz));
                    if (cell == grid.end()) {
                        continue;
                    }
                    for (const int32_t q : cell->second) {
                        const double d = squaredDistance(position(positions, q), xa);
                        if (d < kNear) {
                            candidates.emplace_back(d, q);
                        }
                    }
                }
            }
        }
        // Sorts by distance, then by point index, which makes the choice independent of bucket
        // order. Two of the 27 cells can hash to one key and deliver the same points twice; equal
        // pairs then lie side by side and are dropped before the cut to the nearest ten, so that
        // repeats take up no places.
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
        candidates.resize(std::min(candidates.size(), kMaxCandidates));
        for (const auto& [d, q] : candidates) {
            const int32_t pq = pointPieces[static_cast<size_t>(q)];
            // Only a smaller piece number is accepted, so two touching pieces are linked from the
            // higher-numbered side alone and a piece never matches itself. Nearness at a is not
            // enough: q must also have an edge that ends near b, or pieces meeting in a single
            // corner would be linked.
            if (pq < pa && pq >= 0 && touches(q, xb)) {
                return pq;
            }
        }
        return -1;
    }
};

// The primitives [first, last) that carry one name key, and where they go
// in the list of their piece.
struct NameRun {
    int64_t first;
    int64_t last;
    int32_t key;
    size_t piece;
    int64_t offset;
};

// Primitives per block of the run search: 10000 primitives make (10000 + 4095) / 4096 = 3 blocks,
// the last holding 8192 to 9999.
constexpr int64_t kRunBlock = 4096;

}  // namespace

// Works in four steps: find runs of equal name keys per block, join them in order, give each run a
// piece and an offset, then fill the primitive lists in parallel. primitivePieces must cover the
// first primitive of every run; primitiveCells may be empty.
TrackedVector<ConstraintPiece> groupConstraintPieces(const Detail& pieces,
                                                     const TrackedVector<int32_t>& primitivePieces,
                                                     const TrackedVector<int32_t>& primitiveCells) {
    const Attribute* names = pieces.findAttribute(AttributeOwner::Primitive, "name");
    const bool strings = names && names->storage == Storage::String;
    const int64_t primitives = pieces.primitiveCount();
    // Without a string "name" attribute every primitive gets the key -1, so all of them form a
    // single piece.
    const auto keyOf = [&](int64_t p) {
        return strings ? std::get<PageAttribute<int>>(names->values).get(p, 0) : -1;
    };
    // Primitives of one piece mostly follow each other: the runs of one name
    // are found side by side and each looks its name up once.
    TrackedVector<TrackedVector<NameRun>> blockRuns(
        static_cast<size_t>((primitives + kRunBlock - 1) / kRunBlock));
    tbb::parallel_for(tbb::blocked_range<size_t>(0, blockRuns.size()),
                      [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t b = r.begin(); b != r.end(); ++b) {
                              const int64_t first = static_cast<int64_t>(b) * kRunBlock;
                              const int64_t last = std::min(primitives, first + kRunBlock);
                              TrackedVector<NameRun>& runs = blockRuns[b];
                              // Looks back into the previous block so that a run crossing the
                              // boundary is not split in two. The 0 for the first block is never
                              // compared, because primitive 0 opens a run whatever its key.
                              int32_t previous = first > 0 ? keyOf(first - 1) : 0;
                              for (int64_t p = first; p < last; ++p) {
                                  const int32_t key = keyOf(p);
                                  if (p == 0 || key != previous) {
                                      runs.push_back({p, p, key, 0, 0});
                                  }
                                  previous = key;
                              }
                          }
                      });
    TrackedVector<NameRun> runs;
    for (const TrackedVector<NameRun>& some : blockRuns) {
        runs.insert(runs.end(), some.begin(), some.end());
    }
    TrackedVector<ConstraintPiece> list;
    TrackedVector<int64_t> sizes;
    std::unordered_map<int32_t, size_t> byName;
    for (size_t k = 0; k < runs.size(); ++k) {
        NameRun& run = runs[k];
        // A run ends where the next one begins, so the ends can be set only now that the blocks
        // are joined.
        run.last = k + 1 < runs.size() ? runs[k + 1].first : primitives;
        const auto [entry, added] = byName.try_emplace(run.key, list.size());
        if (added) {
            ConstraintPiece piece;
            piece.number = primitivePieces[static_cast<size_t>(run.first)];
            piece.cell = primitiveCells.empty() ? -1 : primitiveCells[static_cast<size_t>(run.first)];
            list.push_back(std::move(piece));
            sizes.push_back(0);
        }
        // Reserves a separate stretch of the piece's list for each run, which lets the fill below
        // write without locks. With A at [0, 3), B at [3, 5) and A at [5, 9), the second A run
        // gets offset 3 and A's size becomes 7. Since offsets grow with run order, the list comes
        // out ascending: 0, 1, 2, 5, 6, 7, 8.
        run.piece = entry->second;
        run.offset = sizes[run.piece];
        sizes[run.piece] += run.last - run.first;
    }
    tbb::parallel_for(tbb::blocked_range<size_t>(0, list.size()), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t s = r.begin(); s != r.end(); ++s) {
            list[s].primitives.resize(static_cast<size_t>(sizes[s]));
        }
    });
    tbb::parallel_for(tbb::blocked_range<size_t>(0, runs.size()), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t k = r.begin(); k != r.end(); ++k) {
            const NameRun& run = runs[k];
            int64_t* at = list[run.piece].primitives.data() + run.offset;
            for (int64_t p = run.first; p < run.last; ++p) {
                *at++ = p;
            }
        }
    });
    return list;
}

// Gathers sums for all three kinds of centre in one pass over the primitives and picks one at the
// end. A piece without vertices yields the origin.
std::array<double, 3> pieceCentre(const Detail& pieces, const ConstraintPiece& piece) {
    const Positions& positions = positionsOf(pieces);
    Vec vertexSum{0.0, 0.0, 0.0};
    Vec volumeMoment{0.0, 0.0, 0.0};
    Vec areaMoment{0.0, 0.0, 0.0};
    double vertexTotal = 0;
    double volume = 0;
    double area = 0;
    bool closed = true;
    TrackedVector<int64_t> edges;
    // The points and positions of the primitive at hand, read once.
    TrackedVector<int64_t> corners;
    TrackedVector<Vec> xs;
    double box[6] = {HUGE_VAL, HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (const int64_t p : piece.primitives) {
        const PrimitiveInfo info = pieces.primitiveInfo(p);
        const int32_t n = info.vertexCount;
        if (n < 1) {
            continue;
        }
        corners.resize(static_cast<size_t>(n));
        xs.resize(static_cast<size_t>(n));
        for (int32_t v = 0; v < n; ++v) {
            corners[static_cast<size_t>(v)] = pointOf(pieces, info, v);
            const Vec& x = xs[static_cast<size_t>(v)] = position(positions, corners[static_cast<size_t>(v)]);
            for (size_t c = 0; c < 3; ++c) {
                vertexSum[c] += x[c];
                box[c] = std::min(box[c], x[c]);
                box[c + 3] = std::max(box[c + 3], x[c]);
            }
        }
        vertexTotal += n;
        // One open or degenerate primitive rules out the volume centroid for the whole piece. Its
        // vertices still count towards the mean and the box, but it adds no area.
        if (!info.closed || n < 3) {
            closed = false;
            continue;
        }
        const Vec& x0 = xs[0];
        for (int32_t k = 1; k + 1 < n; ++k) {
            const Vec& a = xs[static_cast<size_t>(k)];
            const Vec& b = xs[static_cast<size_t>(k + 1)];
            const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                     a[0] * b[1] - a[1] * b[0]};
            // Signed volume of the tetrahedron between the origin and the fan triangle. Over a
            // closed, consistently wound surface the parts outside the piece cancel, so the origin
            // may lie anywhere.
            const double v = (x0[0] * cross[0] + x0[1] * cross[1] + x0[2] * cross[2]) / 6.0;
            const double s = fanTriangleArea(x0, a, b);
            volume += v;
            area += s;
            for (size_t c = 0; c < 3; ++c) {
                const double sum = x0[c] + a[c] + b[c];
                // The tetrahedron's centroid is the sum of its corners over 4, the origin adding
                // nothing, and the triangle's is the sum over 3; each is weighted by its volume or
                // area.
                volumeMoment[c] += v / 4.0 * sum;
                areaMoment[c] += s / 3.0 * sum;
            }
        }
        for (int32_t k = 0; closed && k < n; ++k) {
            edges.push_back(
                edgeKey(corners[static_cast<size_t>(k)], corners[static_cast<size_t>((k + 1) % n)]));
        }
    }
    // Closed here means that each edge is shared by exactly two face sides. A missing face leaves
    // keys that occur once, and the volume is then not used.
    closed = closed && everyEdgeTwice(edges);
    const bool boxed = box[0] <= box[3] && box[1] <= box[4] && box[2] <= box[5];
    const double extent =
        boxed ? std::sqrt((box[3] - box[0]) * (box[3] - box[0]) + (box[4] - box[1]) * (box[4] - box[1]) +
                          (box[5] - box[2]) * (box[5] - box[2]))
              : 0.0;
    Vec centre = vertexSum;
    // The limit scales with the size of the piece, so flat pieces are not divided by a volume that
    // is mere rounding. A unit cube has an extent of about 1.732 and a limit near 5.2e-9, far
    // below its volume of 1. The sign does not matter: inward winding negates moment and volume
    // alike, and the quotient stays the same.
    if (closed && extent > 0 && std::fabs(volume) > 1e-9 * extent * extent * extent) {
        for (size_t c = 0; c < 3; ++c) {
            centre[c] = volumeMoment[c] / volume;
        }
    } else if (extent > 0 && area > 1e-12 * extent * extent) {
        for (size_t c = 0; c < 3; ++c) {
            centre[c] = areaMoment[c] / area;
        }
    } else if (vertexTotal > 0) {
        for (size_t c = 0; c < 3; ++c) {
            centre[c] = vertexSum[c] / vertexTotal;
        }
    }
    return centre;
}

// Each piece collects its own links, and only the side with the lower list index emits a pair, so
// two pieces with a common cut get one link. clipPieces holds piece numbers, not list indices, and
// must reach as far as primitiveNeighbours.
TrackedVector<ConstraintLink> interiorLinks(const TrackedVector<ConstraintPiece>& list,
                                            const TrackedVector<int32_t>& primitiveNeighbours,
                                            const TrackedVector<int32_t>& clipPieces) {
    const PieceIndices indices(list);
    TrackedVector<TrackedVector<ConstraintLink>> pieceLinks(list.size());
    tbb::parallel_for(tbb::blocked_range<size_t>(0, list.size()), [&](const tbb::blocked_range<size_t>& r) {
        TrackedVector<int32_t> seen;
        for (size_t s = r.begin(); s != r.end(); ++s) {
            seen.clear();
            for (const int64_t i : list[s].primitives) {
                // Primitives past the end of the neighbour list count as having no site across a
                // cut, as do negative entries.
                if (static_cast<size_t>(i) >= primitiveNeighbours.size() ||
                    primitiveNeighbours[static_cast<size_t>(i)] < 0) {
                    continue;
                }
                // The faces of one cut follow each other: a repeat of the
                // last piece seen is no new link.
                const int32_t o = clipPieces[static_cast<size_t>(i)];
                if ((!seen.empty() && seen.back() == o) || !markSeen(seen, o)) {
                    continue;
                }
                const int32_t t = indices.find(o);
                if (t >= 0 && static_cast<int32_t>(s) < t) {
                    pieceLinks[s].emplace_back(static_cast<int32_t>(s), t);
                }
            }
        }
    });
    TrackedVector<ConstraintLink> links;
    for (const TrackedVector<ConstraintLink>& some : pieceLinks) {
        links.insert(links.end(), some.begin(), some.end());
    }
    return links;
}

// Counts the uses of every edge, then looks for a partner of each edge used once. Pieces that meet
// without sharing points each have such an edge at the same place, and the position search pairs
// them up.
TrackedVector<ConstraintLink> borderLinks(const Detail& pieces, const TrackedVector<ConstraintPiece>& list,
                                          const TrackedVector<int32_t>& primitivePieces) {
    const int64_t points = pieces.pointCount();
    const int64_t primitives = pieces.primitiveCount();
    // Points that no primitive uses keep piece 0, which does no harm in the search: they have no
    // adjacency, so touches rejects them.
    BorderSearch search{pieces,
                        positionsOf(pieces),
                        TrackedVector<int32_t>(static_cast<size_t>(points), 0),
                        TrackedVector<TrackedVector<int32_t>>(static_cast<size_t>(points)),
                        {}};
    for (int64_t p = 0; p < primitives; ++p) {
        const PrimitiveInfo info = pieces.primitiveInfo(p);
        for (int32_t v = 0; v < info.vertexCount; ++v) {
            search.pointPieces[static_cast<size_t>(pointOf(pieces, info, v))] =
                primitivePieces[static_cast<size_t>(p)];
        }
    }
    IndexHashMap edges;
    TrackedVector<int32_t> uses;
    const auto join = [&](int64_t a, int64_t b) {
        TrackedVector<int32_t>& around = search.adjacency[static_cast<size_t>(a)];
        if (std::find(around.begin(), around.end(), b) == around.end()) {
            around.push_back(static_cast<int32_t>(b));
        }
    };
    for (int64_t p = 0; p < primitives; ++p) {
        forEachEdge(pieces, p, [&](int64_t a, int64_t b) {
            // A new edge is stored with the next free slot of uses, and a known one returns its
            // slot. The map value and the uses entry therefore stay in step only if each failed
            // lookup is followed by exactly one push_back.
            const std::optional<int64_t> found =
                edges.insertOrFind(edgeKey(a, b), static_cast<int64_t>(uses.size()));
            if (found) {
                ++uses[static_cast<size_t>(*found)];
            } else {
                uses.push_back(1);
            }
            join(a, b);
            join(b, a);
        });
    }
    for (int64_t p = 0; p < points; ++p) {
        const Vec x = position(search.positions, p);
        search.grid[gridKey(gridIndex(x[0]), gridIndex(x[1]), gridIndex(x[2]))].push_back(
            static_cast<int32_t>(p));
    }
    TrackedVector<TrackedVector<int32_t>> contacts(static_cast<size_t>(primitives));
    tbb::parallel_for(tbb::blocked_range<int64_t>(0, primitives), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t p = r.begin(); p != r.end(); ++p) {
            forEachEdge(pieces, p, [&](int64_t a, int64_t b) {
                // The lookup cannot come back empty, because the loop above entered every edge of
                // the same primitives.
                if (uses[static_cast<size_t>(*edges.find(edgeKey(a, b)))] != 1) {
                    return;
                }
                const int32_t other = search.contact(a, b);
                if (other >= 0) {
                    contacts[static_cast<size_t>(p)].push_back(other);
                }
            });
        }
    });
    const PieceIndices indices(list);
    TrackedVector<ConstraintLink> links;
    for (size_t s = 0; s < list.size(); ++s) {
        TrackedVector<int32_t> seen;
        for (const int64_t i : list[s].primitives) {
            for (const int32_t o : contacts[static_cast<size_t>(i)]) {
                if (markSeen(seen, o)) {
                    const int32_t t = indices.find(o);
                    links.emplace_back(static_cast<int32_t>(s), t < 0 ? 0 : t);
                }
            }
        }
    }
    return links;
}

// Discards whatever network held and starts a new detail on the string table of pieces. Point s
// belongs to list[s], which is what lets the link indices serve as point indices later.
void writeConstraintPoints(Detail& network, const Detail& pieces,
                           const TrackedVector<ConstraintPiece>& list) {
    network = Detail(pieces.strings());
    network.setPointCount(static_cast<int64_t>(list.size()));
    Attribute* names =
        network.attributes(AttributeOwner::Point).create("name", Storage::String, 1, 0, nullptr);
    auto& nameIds = std::get<PageAttribute<int>>(names->values);
    const Attribute* pieceNames = pieces.findAttribute(AttributeOwner::Primitive, "name");
    const bool strings = pieceNames && pieceNames->storage == Storage::String && pieces.strings();
    TrackedVector<Vec> centres(list.size());
    tbb::parallel_for(tbb::blocked_range<size_t>(0, list.size()), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t s = r.begin(); s != r.end(); ++s) {
            centres[s] = pieceCentre(pieces, list[s]);
        }
    });
    for (size_t s = 0; s < list.size(); ++s) {
        const Vec& centre = centres[s];
        for (int c = 0; c < 3; ++c) {
            network.P()->setFromDouble(static_cast<int64_t>(s), c, centre[static_cast<size_t>(c)]);
        }
        TrackedString text;
        if (strings && !list[s].primitives.empty()) {
            // The first primitive can speak for the whole piece, because grouping put only
            // primitives with the same name key together. A missing attribute, an empty piece or a
            // failed lookup gives an empty name.
            const int id =
                std::get<PageAttribute<int>>(pieceNames->values).get(list[s].primitives.front(), 0);
            if (!pieces.strings()->get(id, text)) {
                text.clear();
            }
        }
        nameIds.set(static_cast<int64_t>(s), 0, names->addString(text));
    }
}

void writeConstraintLinks(Detail& network, const TrackedVector<ConstraintLink>& links) {
    const int64_t count = static_cast<int64_t>(links.size());
    network.setVertexAndPrimitiveCounts(2 * count, count);
    Attribute* rest =
        network.attributes(AttributeOwner::Primitive).create("restlength", Storage::Float, 1, 0, nullptr);
    const Positions& positions = positionsOf(network);
    for (int64_t m = 0; m < count; ++m) {
        const auto [a, b] = links[static_cast<size_t>(m)];
        // Link m owns vertices 2m and 2m + 1 as an open polyline, so link 3 uses vertices 6 and 7.
        network.setPrimitive(m, 2 * m, 2, false);
        network.setVertexPoint(2 * m, a);
        network.setVertexPoint(2 * m + 1, b);
        // Measured between the stored float positions rather than the double centres, so the
        // length agrees with the points as written.
        rest->setFromDouble(m, 0, std::sqrt(squaredDistance(position(positions, a), position(positions, b))));
    }
}

}  // namespace zv::geo::fracture
