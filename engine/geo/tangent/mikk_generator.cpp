/*
 * Builds a tangent frame for each corner of the triangles and quads that a caller describes
 * through callbacks. Generator::run drives one call: faces become triangles, equal corners are
 * welded to one index, degenerate triangles move to the back, and each good triangle gets a
 * tangent pair from its positions and texture coordinates. Triangles are then linked across shared
 * edges, gathered into groups around a corner and averaged into slots, one per face corner, which
 * go back through the setters. The steps share Generator's arrays and depend on this order.
 */
#include "geo/tangent/mikk_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/math/vec3.h"
#include "geo/tangent/mikk_hooks.h"

namespace zv::geo::tangent {

namespace {

using V = math::Vec3<float>;

constexpr int kDegenerate = 1;
constexpr int kQuadOneDegenerate = 2;
// Marks a triangle without a usable tangent pair: it may join a group of either orientation, but
// it starts none and adds nothing to an average.
constexpr int kGroupWithAny = 4;
constexpr int kOrientPreserving = 8;
constexpr float kSmallest = 1.17549435e-38f;

// NaN fails the comparison as well and so counts as zero.
bool notZero(float v) {
    return std::fabs(v) > kSmallest;
}

bool notZero(const V& v) {
    return notZero(v.x) || notZero(v.y) || notZero(v.z);
}

// Has no zero test of its own, so callers check with notZero first.
V normalized(const V& v) {
    return v * (1.0f / std::sqrt(math::dot(v, v)));
}

float length(const V& v) {
    return std::sqrt(math::dot(v, v));
}

// v without its component along n, normalised when not zero.
V projected(const V& v, const V& n) {
    const V p = v - n * math::dot(n, v);
    return notZero(p) ? normalized(p) : p;
}

struct Triangle {
    // The triangle across the edge from corner k to corner (k + 1) % 3, or -1 for an open edge.
    int neighbour[3];
    // Index into groups_ for each corner, or -1 while that corner has no group.
    int group[3];
    V tangent;
    V bitangent;
    float tangentMagnitude;
    float bitangentMagnitude;
    float area;  // |doubled signed texture area|, for the quad orientation rule
    int face;
    int flags;
    // Slot of the face's corner 0. Adding vertNum[k] gives the slot of triangle corner k, and both
    // travel with the triangle when the list is reordered.
    int firstSlot;
    uint8_t vertNum[3];
};

// The members are count entries of groupTriangles_ from offset on, and representative is the
// welded corner index they share.
struct Group {
    int representative;
    bool orientPreserving;
    int count;
    int offset;
};

// The default unit frame is what output() reports for a slot that no step has written.
struct TSpace {
    V tangent{1, 0, 0};
    float tangentMagnitude = 1.0f;
    V bitangent{0, 1, 0};
    float bitangentMagnitude = 1.0f;
    // How many triangles have put a result in while groups are averaged. It reaches 2 only on a
    // quad's diagonal, whose corners belong to both halves.
    int counter = 0;
    bool orientPreserving = false;
};

// A sorted set of triangles in the store array, kept with its averaged space so that triangles
// with the same set share one evaluation.
struct SubGroup {
    int offset;
    int count;
    TSpace space;
};

// lo and hi are the welded end corners in ascending order, so both directions of an edge sort next
// to each other.
struct EdgeRecord {
    int lo, hi, tri, edge;
};

// Per-corner data of one corner-list entry.
struct CornerData {
    V position, normal;
    float uv[2];
};

// A 64-bit finaliser: every input bit reaches every output bit.
uint64_t mix(uint64_t h) {
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

bool sameCorner(const CornerData& a, const CornerData& b) {
    return a.position == b.position && a.normal == b.normal && a.uv[0] == b.uv[0] && a.uv[1] == b.uv[1];
}

// The blocks of one call, all given back when it ends.
class Blocks {
public:
    // Keeps a reference, so the allocator must outlive this object.
    explicit Blocks(const MikkAllocator& allocator) : allocator_(allocator) {}
    Blocks(const Blocks&) = delete;
    Blocks& operator=(const Blocks&) = delete;
    ~Blocks() {
        for (int i = 0; i < count_; ++i) {
            allocator_.release(allocator_.state, blocks_[i]);
        }
    }

    // Gives raw memory in which no constructor has run, so elements must be written before they
    // are read. Null means failure: the allocator had none, the block table is full or the byte
    // count would overflow. A request for 0 elements is raised to 1 to keep that meaning clear.
    template <class T>
    T* take(size_t n) {
        n = std::max<size_t>(n, 1);
        if (count_ == kMaxBlocks || n > std::numeric_limits<size_t>::max() / sizeof(T)) {
            return nullptr;
        }
        void* block = allocator_.allocate(allocator_.state, n * sizeof(T));
        if (block) {
            blocks_[count_++] = block;
        }
        return static_cast<T*>(block);
    }

    // Null or an unknown pointer matches no entry and is ignored, so the result of a failed take
    // may be passed. The last entry fills the hole, as the order of blocks does not matter.
    void give(void* block) {
        for (int i = 0; i < count_; ++i) {
            if (blocks_[i] == block) {
                allocator_.release(allocator_.state, block);
                blocks_[i] = blocks_[--count_];
                return;
            }
        }
    }

private:
    static constexpr int kMaxBlocks = 24;
    const MikkAllocator& allocator_;
    void* blocks_[kMaxBlocks];
    int count_ = 0;
};

class Generator {
public:
    // Dereferences context.callbacks, so null must be ruled out beforehand, as mikkGenerate does.
    Generator(const MikkContext& context, float thresholdCos, const MikkAllocator& allocator)
        : context_(context),
          callbacks_(*context.callbacks),
          thresholdCos_(thresholdCos),
          blocks_(allocator) {}

    bool run();

private:
    // A corner index is face * 4 + corner, so index 14 is corner 2 of face 3. Triangles leave
    // their fourth number unused.
    V position(int index) const {
        float out[3] = {0, 0, 0};
        callbacks_.position(&context_, out, index >> 2, index & 3);
        return {out[0], out[1], out[2]};
    }
    V normal(int index) const {
        float out[3] = {0, 0, 0};
        callbacks_.normal(&context_, out, index >> 2, index & 3);
        return {out[0], out[1], out[2]};
    }
    V texCoord(int index) const {
        float out[2] = {0, 0};
        callbacks_.texCoord(&context_, out, index >> 2, index & 3);
        // The constant third component cancels in a difference, so distances between two results
        // are pure texture distances.
        return {out[0], out[1], 1.0f};
    }
    CornerData cornerData(int index) const {
        const V t = texCoord(index);
        return {position(index), normal(index), {t.x, t.y}};
    }
    // Compares welded indices. The three indices of a good triangle differ, so at most one corner
    // matches.
    int cornerAt(int tri, int index) const {
        for (int i = 0; i < 3; ++i) {
            if (corners_[3 * tri + i] == index) {
                return i;
            }
        }
        return -1;
    }
    // Goes through vertNum because triangle corners and face corners differ: corner 1 of the quad
    // half (0, 2, 3) is face corner 2.
    TSpace& slotOf(int tri, int corner) {
        return slots_[triangles_[tri].firstSlot + triangles_[tri].vertNum[corner]];
    }

    void initTriangles();
    void weld();
    void markDegenerates();
    void setupTriangles();
    void unifyQuadOrientation();
    void findNeighbours();
    bool buildGroups();
    bool buildTangentSpaces();
    TSpace evaluate(const int* members, int count, int representative) const;
    void degenerateEpilogue();
    void output();

    const MikkContext& context_;
    const MikkCallbacks& callbacks_;
    const float thresholdCos_;
    Blocks blocks_;
    int faceCount_ = 0;
    int triCount_ = 0;
    // After markDegenerates the triangles in [0, goodCount_) are the good ones and the rest are
    // degenerate.
    int goodCount_ = 0;
    int slotCount_ = 0;
    // Three corner indices per triangle, starting at 3 * t; weld() makes equal corners share one
    // index.
    int* corners_ = nullptr;
    Triangle* triangles_ = nullptr;
    Group* groups_ = nullptr;
    int groupCount_ = 0;
    int* groupTriangles_ = nullptr;
    TSpace* slots_ = nullptr;
};

// Returns false when there is no triangle or quad, when a count is too large for int or when a
// needed block cannot be had. These exits all come before output(), so a failed run has called no
// setter.
bool Generator::run() {
    faceCount_ = std::max(0, callbacks_.faceCount(&context_));
    // Corner indices run up to 4 * faceCount_ - 1 and must fit an int.
    if (faceCount_ > std::numeric_limits<int>::max() / 4) {
        return false;
    }
    // Summed in 64 bits so that the range test comes before the narrowing. One quad and one
    // triangle give 3 triangles and 7 slots.
    int64_t tris = 0;
    int64_t slots = 0;
    for (int f = 0; f < faceCount_; ++f) {
        const int n = callbacks_.cornerCount(&context_, f);
        if (n == 3 || n == 4) {
            tris += n - 2;
            slots += n;
        }
    }
    if (tris == 0 || 3 * tris > std::numeric_limits<int>::max()) {
        return false;
    }
    triCount_ = static_cast<int>(tris);
    slotCount_ = static_cast<int>(slots);
    corners_ = blocks_.take<int>(3 * static_cast<size_t>(triCount_));
    triangles_ = blocks_.take<Triangle>(static_cast<size_t>(triCount_));
    if (!corners_ || !triangles_) {
        return false;
    }
    initTriangles();
    weld();
    markDegenerates();
    setupTriangles();
    unifyQuadOrientation();
    findNeighbours();
    if (!buildGroups() || !buildTangentSpaces()) {
        return false;
    }
    degenerateEpilogue();
    output();
    return true;
}

// Walks the faces just as run() counted them. cornerCount must give the same answers each time,
// because the arrays were sized from the first pass.
void Generator::initTriangles() {
    int t = 0;
    int slot = 0;
    for (int f = 0; f < faceCount_; ++f) {
        const int n = callbacks_.cornerCount(&context_, f);
        if (n != 3 && n != 4) {
            continue;
        }
        const auto add = [&](int a, int b, int c) {
            Triangle& tri = triangles_[t];
            tri = Triangle{};
            tri.face = f;
            tri.firstSlot = slot;
            const int local[3] = {a, b, c};
            for (int k = 0; k < 3; ++k) {
                tri.vertNum[k] = static_cast<uint8_t>(local[k]);
                corners_[3 * t + k] = f * 4 + local[k];
            }
            ++t;
        };
        if (n == 3) {
            add(0, 1, 2);
        } else {
            const int base = f * 4;
            const auto distance = [](const V& a, const V& b) {
                const V d = b - a;
                return math::dot(d, d);
            };
            // A quad is cut along its shorter diagonal in texture space. With texture corners
            // (0,0), (1,0), (3,1), (0,1) the squared lengths are 10 for 0-2 and 2 for 1-3, so the
            // halves are (0,1,3) and (1,2,3).
            const float tex02 = distance(texCoord(base), texCoord(base + 2));
            const float tex13 = distance(texCoord(base + 1), texCoord(base + 3));
            bool diagonal02 = true;
            if (tex13 < tex02) {
                diagonal02 = false;
            } else if (!(tex02 < tex13)) {
                // On a texture tie the shorter diagonal in space decides, and the negated
                // comparison leaves a second tie with 0-2.
                diagonal02 = !(distance(position(base + 1), position(base + 3)) <
                               distance(position(base), position(base + 2)));
            }
            if (diagonal02) {
                add(0, 1, 2);
                add(0, 2, 3);
            } else {
                add(0, 1, 3);
                add(1, 2, 3);
            }
        }
        // output() advances in the same way, which ties slot numbers to face corners.
        slot += n;
    }
}

// Corners equal in position, normal and texture coordinate take the index
// of the first such corner in list order.
void Generator::weld() {
    const size_t entries = 3 * static_cast<size_t>(triCount_);
    CornerData* data = blocks_.take<CornerData>(entries);
    // A power of two lets a mask replace the modulo, and at least twice the entries means a free
    // place remains, so probing ends. A single quad has 6 entries and gets 16 places.
    size_t tableSize = 1;
    while (tableSize < 2 * entries) {
        tableSize <<= 1;
    }
    int* table = data ? blocks_.take<int>(tableSize) : nullptr;
    const auto dataOf = [&](size_t e) {
        return data ? data[e] : cornerData(corners_[e]);
    };
    if (data) {
        for (size_t e = 0; e < entries; ++e) {
            data[e] = cornerData(corners_[e]);
        }
    }
    // Without memory for the table each corner is compared with all earlier ones. This is
    // quadratic but gives the same indices.
    if (!table) {
        for (size_t e = 1; e < entries; ++e) {
            const CornerData d = dataOf(e);
            for (size_t j = 0; j < e; ++j) {
                if (sameCorner(dataOf(j), d)) {
                    // Entry j was settled before e, so its index is already that of the first
                    // equal corner.
                    corners_[e] = corners_[j];
                    break;
                }
            }
        }
        blocks_.give(data);
        return;
    }
    std::fill(table, table + tableSize, -1);
    const auto bitsOf = [](float v) {
        uint32_t bits = 0;
        v = v == 0.0f ? 0.0f : v;  // -0 equals 0
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    };
    for (size_t e = 0; e < entries; ++e) {
        const CornerData& d = data[e];
        const float values[8] = {d.position.x, d.position.y, d.position.z, d.normal.x,
                                 d.normal.y,   d.normal.z,   d.uv[0],      d.uv[1]};
        bool hashable = true;
        uint64_t h = 0;
        for (float v : values) {
            hashable = hashable && !std::isnan(v);
            h = mix(h ^ bitsOf(v));
        }
        if (!hashable) {
            continue;  // NaN equals nothing, not even itself
        }
        size_t slot = static_cast<size_t>(h) & (tableSize - 1);
        while (table[slot] >= 0 && !sameCorner(data[static_cast<size_t>(table[slot])], d)) {
            slot = (slot + 1) & (tableSize - 1);
        }
        // The table holds only the first entry of each kind, whose own index is unchanged, so
        // later equals copy it directly.
        if (table[slot] < 0) {
            table[slot] = static_cast<int>(e);
        } else {
            corners_[e] = corners_[static_cast<size_t>(table[slot])];
        }
    }
    blocks_.give(table);
    blocks_.give(data);
}

// Flags triangles with two corners at one position, marks quads with exactly
// one such triangle, and moves the good triangles to the front in order.
void Generator::markDegenerates() {
    for (int t = 0; t < triCount_; ++t) {
        const int* c = corners_ + 3 * t;
        const V p0 = position(c[0]), p1 = position(c[1]), p2 = position(c[2]);
        // Positions are compared as well as indices, because corners at one place with different
        // normals or texture coordinates are not welded.
        if (c[0] == c[1] || c[0] == c[2] || c[1] == c[2] || p0 == p1 || p0 == p2 || p1 == p2) {
            triangles_[t].flags |= kDegenerate;
        }
    }
    // Relies on the two halves of a quad still being adjacent, so it must come before the
    // reordering below.
    for (int t = 0; t + 1 < triCount_;) {
        if (triangles_[t].face != triangles_[t + 1].face) {
            ++t;
            continue;
        }
        const bool first = (triangles_[t].flags & kDegenerate) != 0;
        const bool second = (triangles_[t + 1].flags & kDegenerate) != 0;
        if (first != second) {
            triangles_[t].flags |= kQuadOneDegenerate;
            triangles_[t + 1].flags |= kQuadOneDegenerate;
        }
        t += 2;
    }
    int next = 0;
    goodCount_ = 0;
    // next is the search position for a good triangle and only moves forward, which keeps the good
    // ones in order. With D degenerate and G good, D G D G becomes G D D G and then G G D D, and
    // goodCount_ ends at 2.
    for (int t = 0; t < triCount_; ++t) {
        if (!(triangles_[t].flags & kDegenerate)) {
            ++goodCount_;
            continue;
        }
        next = std::max(next, t + 1);
        while (next < triCount_ && (triangles_[next].flags & kDegenerate)) {
            ++next;
        }
        if (next == triCount_) {
            break;
        }
        std::swap(triangles_[t], triangles_[next]);
        // corners_ is indexed by triangle position, so its three entries must move along.
        for (int k = 0; k < 3; ++k) {
            std::swap(corners_[3 * t + k], corners_[3 * next + k]);
        }
        ++goodCount_;
    }
}

void Generator::setupTriangles() {
    for (int t = 0; t < goodCount_; ++t) {
        Triangle& tri = triangles_[t];
        for (int k = 0; k < 3; ++k) {
            // initTriangles left zeros here, which would read as triangle 0; findNeighbours and
            // buildGroups take a negative value as open.
            tri.neighbour[k] = -1;
            tri.group[k] = -1;
        }
        // Assumed unusable until both magnitudes below turn out to be non-zero.
        tri.flags |= kGroupWithAny;
        tri.flags &= ~kOrientPreserving;
        const int* c = corners_ + 3 * t;
        const V p1 = position(c[0]), p2 = position(c[1]), p3 = position(c[2]);
        const V t1 = texCoord(c[0]), t2 = texCoord(c[1]), t3 = texCoord(c[2]);
        const V d1 = p2 - p1, d2 = p3 - p1;
        const float t21x = t2.x - t1.x, t21y = t2.y - t1.y;
        const float t31x = t3.x - t1.x, t31y = t3.y - t1.y;
        // Twice the signed texture area. Positions (0,0,0), (2,0,0), (0,3,0) with texture corners
        // (0,0), (1,0), (0,1) give area 1, s = (2,0,0) and b = (0,3,0), hence magnitudes 2 and 3.
        const float area = t21x * t31y - t21y * t31x;
        V s = d1 * t31y - d2 * t21y;
        V b = d1 * -t31x + d2 * t21x;
        tri.area = std::fabs(area);
        tri.tangentMagnitude = 0.0f;
        tri.bitangentMagnitude = 0.0f;
        if (area > 0.0f) {
            tri.flags |= kOrientPreserving;
        }
        if (notZero(area)) {
            // s and b carry the area as a factor, so a mirrored mapping turns them round; the sign
            // turns them back.
            const float sign = (tri.flags & kOrientPreserving) ? 1.0f : -1.0f;
            const float lengthS = length(s), lengthB = length(b);
            if (notZero(lengthS)) {
                s = normalized(s) * sign;
            }
            if (notZero(lengthB)) {
                b = normalized(b) * sign;
            }
            tri.tangentMagnitude = lengthS / std::fabs(area);
            tri.bitangentMagnitude = lengthB / std::fabs(area);
            if (notZero(tri.tangentMagnitude) && notZero(tri.bitangentMagnitude)) {
                tri.flags &= ~kGroupWithAny;
            }
        }
        tri.tangent = s;
        tri.bitangent = b;
    }
}

void Generator::unifyQuadOrientation() {
    // Only quads whose halves are both good are found here. Such halves are still neighbours in
    // the list because markDegenerates kept the order.
    for (int t = 0; t + 1 < goodCount_;) {
        Triangle& a = triangles_[t];
        Triangle& b = triangles_[t + 1];
        if (a.face != b.face) {
            ++t;
            continue;
        }
        const int oa = a.flags & kOrientPreserving;
        const int ob = b.flags & kOrientPreserving;
        if (oa != ob) {
            // The half with the larger texture area decides, and the first one on a tie or when
            // the second has no usable tangents: areas 2 and 3 take the orientation of the second.
            // Only the flag changes, and the tangents stay as computed.
            const int chosen = ((b.flags & kGroupWithAny) || a.area >= b.area) ? oa : ob;
            a.flags = (a.flags & ~kOrientPreserving) | chosen;
            b.flags = (b.flags & ~kOrientPreserving) | chosen;
        }
        t += 2;
    }
}

void Generator::findNeighbours() {
    // Two triangles wound the same way run along their common edge in opposite directions, so edge
    // 5 to 6 matches only 6 to 5.
    const auto opposite = [&](int t, int e, int t2, int e2) {
        return corners_[3 * t2 + e2] == corners_[3 * t + (e + 1) % 3] &&
               corners_[3 * t2 + (e2 + 1) % 3] == corners_[3 * t + e];
    };
    const auto pair = [&](int t, int e, int t2, int e2) {
        triangles_[t].neighbour[e] = t2;
        triangles_[t2].neighbour[e2] = t;
    };
    EdgeRecord* edges = blocks_.take<EdgeRecord>(3 * static_cast<size_t>(goodCount_));
    // Without memory for the edge list all later triangles are searched for each open edge, which
    // is slower but pairs in the same triangle order.
    if (!edges) {
        for (int t = 0; t < goodCount_; ++t) {
            for (int e = 0; e < 3; ++e) {
                for (int t2 = t + 1; t2 < goodCount_ && triangles_[t].neighbour[e] < 0; ++t2) {
                    for (int e2 = 0; e2 < 3; ++e2) {
                        if (triangles_[t2].neighbour[e2] < 0 && opposite(t, e, t2, e2)) {
                            pair(t, e, t2, e2);
                            break;
                        }
                    }
                }
            }
        }
        return;
    }
    const int count = 3 * goodCount_;
    for (int t = 0; t < goodCount_; ++t) {
        for (int e = 0; e < 3; ++e) {
            const int a = corners_[3 * t + e], b = corners_[3 * t + (e + 1) % 3];
            edges[3 * t + e] = EdgeRecord{std::min(a, b), std::max(a, b), t, e};
        }
    }
    // The triangle number makes the order complete, since a good triangle has no two edges with
    // the same ends. The result thus does not depend on how std::sort treats equals.
    std::sort(edges, edges + count, [](const EdgeRecord& x, const EdgeRecord& y) {
        return x.lo != y.lo ? x.lo < y.lo : (x.hi != y.hi ? x.hi < y.hi : x.tri < y.tri);
    });
    for (int i = 0; i < count;) {
        int end = i + 1;
        while (end < count && edges[end].lo == edges[i].lo && edges[end].hi == edges[i].hi) {
            ++end;
        }
        // Each edge takes the first open opposite one, and extra triangles stay unlinked. If
        // triangles 1 and 4 run from 2 to 9 and triangle 6 from 9 to 2, then 1 pairs with 6 and 4
        // keeps -1.
        for (int r = i; r < end; ++r) {
            const EdgeRecord& x = edges[r];
            if (triangles_[x.tri].neighbour[x.edge] >= 0) {
                continue;
            }
            for (int r2 = r + 1; r2 < end; ++r2) {
                const EdgeRecord& y = edges[r2];
                if (triangles_[y.tri].neighbour[y.edge] < 0 && opposite(x.tri, x.edge, y.tri, y.edge)) {
                    pair(x.tri, x.edge, y.tri, y.edge);
                    break;
                }
            }
        }
        i = end;
    }
    blocks_.give(edges);
}

// Groups of triangles around one welded corner with one orientation, grown
// across shared edges depth first (an explicit stack in the visiting order
// of the recursion).
bool Generator::buildGroups() {
    // Each triangle corner joins at most one group, so three per good triangle bounds both the
    // groups and their members.
    const size_t capacity = 3 * static_cast<size_t>(goodCount_);
    groups_ = blocks_.take<Group>(capacity);
    groupTriangles_ = blocks_.take<int>(capacity);
    // A corner pushes at most two neighbours, and only when it joins a group, so this also covers
    // the starting triangles.
    int* stack = blocks_.take<int>(2 * capacity + 2);
    if (!groups_ || !groupTriangles_ || !stack) {
        return false;
    }
    int used = 0;
    for (int t = 0; t < goodCount_; ++t) {
        if (triangles_[t].flags & kGroupWithAny) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            if (triangles_[t].group[k] >= 0) {
                continue;
            }
            const int g = groupCount_++;
            Group& group = groups_[g];
            group = Group{corners_[3 * t + k], (triangles_[t].flags & kOrientPreserving) != 0, 0, used};
            const int orientation = group.orientPreserving ? kOrientPreserving : 0;
            int size = 0;
            stack[size++] = t;
            while (size > 0) {
                const int tri = stack[--size];
                Triangle& x = triangles_[tri];
                const int i = cornerAt(tri, group.representative);
                // A corner already taken ends the walk here, which stops it from circling a closed
                // fan for ever.
                if (i < 0 || x.group[i] >= 0) {
                    continue;
                }
                // A triangle without usable tangents takes the orientation of the first group to
                // reach it and keeps that for its other corners.
                if ((x.flags & kGroupWithAny) && x.group[0] < 0 && x.group[1] < 0 && x.group[2] < 0) {
                    x.flags = (x.flags & ~kOrientPreserving) | orientation;
                }
                if ((x.flags & kOrientPreserving) != orientation) {
                    continue;
                }
                // Groups are grown one at a time, so the members of each lie side by side from its
                // offset.
                groupTriangles_[used + group.count++] = tri;
                x.group[i] = g;
                // These are the triangles across the edge coming into the corner and the edge
                // leaving it. The second is pushed last and so visited first.
                const int before = x.neighbour[(i + 2) % 3];
                const int after = x.neighbour[i];
                if (before >= 0) {
                    stack[size++] = before;
                }
                if (after >= 0) {
                    stack[size++] = after;
                }
            }
            used += group.count;
        }
    }
    blocks_.give(stack);
    return true;
}

// Averages the members' tangents in the plane of the corner normal, each weighted by its angle at
// the corner. Angles of 90 and 30 degrees with tangent magnitudes 2 and 6 give (180 + 180) / 120 =
// 3.
TSpace Generator::evaluate(const int* members, int count, int representative) const {
    TSpace result;
    // TSpace starts as a unit frame, which must not enter the sums.
    result.tangent = V{};
    result.bitangent = V{};
    result.tangentMagnitude = 0.0f;
    result.bitangentMagnitude = 0.0f;
    float angleSum = 0.0f;
    const V n = normal(representative);
    for (int m = 0; m < count; ++m) {
        const int t = members[m];
        const Triangle& tri = triangles_[t];
        if (tri.flags & kGroupWithAny) {
            continue;
        }
        const int i = cornerAt(t, representative);
        const V os = projected(tri.tangent, n);
        const V ot = projected(tri.bitangent, n);
        const V p0 = position(corners_[3 * t + i]);
        const V previous = position(corners_[3 * t + (i + 2) % 3]);
        const V next = position(corners_[3 * t + (i + 1) % 3]);
        const V v1 = projected(previous - p0, n);
        const V v2 = projected(next - p0, n);
        // Rounding can push the dot product of two unit vectors just past 1, where acos would
        // return NaN.
        const float angle = std::acos(std::clamp(math::dot(v1, v2), -1.0f, 1.0f));
        result.tangent += os * angle;
        result.bitangent += ot * angle;
        result.tangentMagnitude += angle * tri.tangentMagnitude;
        result.bitangentMagnitude += angle * tri.bitangentMagnitude;
        angleSum += angle;
    }
    if (notZero(result.tangent)) {
        result.tangent = normalized(result.tangent);
    }
    if (notZero(result.bitangent)) {
        result.bitangent = normalized(result.bitangent);
    }
    // With no angle at all the magnitudes stay 0 instead of being divided by zero.
    if (angleSum > 0.0f) {
        result.tangentMagnitude /= angleSum;
        result.bitangentMagnitude /= angleSum;
    }
    return result;
}

// Gives each triangle of a group the average over those members whose directions are close enough
// to its own, and puts it in the slot of the shared corner. Returns false when a block cannot be
// had.
bool Generator::buildTangentSpaces() {
    slots_ = blocks_.take<TSpace>(static_cast<size_t>(slotCount_));
    int largest = 1;
    // The largest group bounds the scratch arrays, as each triangle has at most all members in its
    // set and adds at most one new set.
    for (int g = 0; g < groupCount_; ++g) {
        largest = std::max(largest, groups_[g].count);
    }
    int* members = blocks_.take<int>(static_cast<size_t>(largest));
    V* directions = blocks_.take<V>(2 * static_cast<size_t>(largest));
    SubGroup* subGroups = blocks_.take<SubGroup>(static_cast<size_t>(largest));
    size_t storeCapacity = 4 * static_cast<size_t>(largest);
    int* store = blocks_.take<int>(storeCapacity);
    if (!slots_ || !members || !directions || !subGroups || !store) {
        return false;
    }
    // The block is raw memory, and degenerate triangles may leave slots unwritten, so the default
    // frame and counter 0 are set here.
    for (int s = 0; s < slotCount_; ++s) {
        slots_[s] = TSpace{};
    }
    for (int g = 0; g < groupCount_; ++g) {
        const Group& group = groups_[g];
        const int* list = groupTriangles_ + group.offset;
        const V n = normal(group.representative);
        int subGroupCount = 0;
        size_t stored = 0;
        for (int a = 0; a < group.count; ++a) {
            directions[2 * a] = projected(triangles_[list[a]].tangent, n);
            directions[2 * a + 1] = projected(triangles_[list[a]].bitangent, n);
        }
        for (int a = 0; a < group.count; ++a) {
            const int f = list[a];
            const Triangle& tf = triangles_[f];
            int count = 0;
            for (int b = 0; b < group.count; ++b) {
                const int t = list[b];
                const Triangle& tt = triangles_[t];
                // The triangle itself passes through the face test, so a set has at least one
                // member. Triangles without usable tangents join every set, and both halves of a
                // quad stay together whatever their angle.
                bool member = ((tf.flags | tt.flags) & kGroupWithAny) || tt.face == tf.face;
                if (!member) {
                    const float cosS = math::dot(directions[2 * a], directions[2 * b]);
                    const float cosT = math::dot(directions[2 * a + 1], directions[2 * b + 1]);
                    // Both directions must lie within the threshold. At 60 degrees the cosine is
                    // 0.5, so tangents 40 degrees apart (about 0.77) pass and those 70 degrees
                    // apart (about 0.34) do not.
                    member = cosS > thresholdCos_ && cosT > thresholdCos_;
                }
                if (member) {
                    members[count++] = t;
                }
            }
            if (count > 1) {
                // Ascending order makes the sums in evaluate() independent of the order in which
                // the group was grown.
                std::sort(members, members + count);
            }
            int found = -1;
            for (int s = 0; s < subGroupCount && found < 0; ++s) {
                if (subGroups[s].count == count &&
                    std::equal(members, members + count, store + subGroups[s].offset)) {
                    found = s;
                }
            }
            if (found < 0) {
                if (stored + static_cast<size_t>(count) > storeCapacity) {
                    // Doubling may still be too little for a long set, hence the larger of the
                    // two. The old store goes back only after its contents are copied.
                    const size_t grown = std::max(2 * storeCapacity, stored + static_cast<size_t>(count));
                    int* bigger = blocks_.take<int>(grown);
                    if (!bigger) {
                        return false;
                    }
                    std::copy(store, store + stored, bigger);
                    blocks_.give(store);
                    store = bigger;
                    storeCapacity = grown;
                }
                std::copy(members, members + count, store + stored);
                subGroups[subGroupCount] =
                    SubGroup{static_cast<int>(stored), count, evaluate(members, count, group.representative)};
                stored += static_cast<size_t>(count);
                found = subGroupCount++;
            }
            TSpace& slot = slotOf(f, cornerAt(f, group.representative));
            const TSpace& space = subGroups[found].space;
            // A second result for a slot comes from the other half of a quad, and the two are
            // averaged: magnitudes 2 and 4 give 3.
            if (slot.counter == 1) {
                // Equal results are left untouched, since averaging and normalising again could
                // change them by rounding.
                const bool same = slot.tangentMagnitude == space.tangentMagnitude &&
                                  slot.bitangentMagnitude == space.bitangentMagnitude &&
                                  slot.tangent == space.tangent && slot.bitangent == space.bitangent;
                if (!same) {
                    slot.tangentMagnitude = 0.5f * (slot.tangentMagnitude + space.tangentMagnitude);
                    slot.bitangentMagnitude = 0.5f * (slot.bitangentMagnitude + space.bitangentMagnitude);
                    const V ts = slot.tangent + space.tangent;
                    const V bs = slot.bitangent + space.bitangent;
                    slot.tangent = notZero(ts) ? normalized(ts) : ts;
                    slot.bitangent = notZero(bs) ? normalized(bs) : bs;
                }
                slot.counter = 2;
            } else if (slot.counter == 0) {
                slot.tangent = space.tangent;
                slot.bitangent = space.bitangent;
                slot.tangentMagnitude = space.tangentMagnitude;
                slot.bitangentMagnitude = space.bitangentMagnitude;
                slot.counter = 1;
            }
            slot.orientPreserving = group.orientPreserving;
        }
    }
    return true;
}

// Fills slots that averaging did not reach, by copying finished ones, so it must follow
// buildTangentSpaces. A corner without a match keeps the default frame.
void Generator::degenerateEpilogue() {
    if (goodCount_ < triCount_) {
        int* first = blocks_.take<int>(4 * static_cast<size_t>(faceCount_));
        if (first) {
            std::fill(first, first + 4 * static_cast<size_t>(faceCount_), -1);
            // Filled from the back so that the lowest position of each index is written last and
            // stands, which agrees with the forward search used when there is no memory.
            for (int j = 3 * goodCount_ - 1; j >= 0; --j) {
                first[corners_[j]] = j;
            }
        }
        const auto firstUse = [&](int index) {
            if (first) {
                return first[index];
            }
            for (int j = 0; j < 3 * goodCount_; ++j) {
                if (corners_[j] == index) {
                    return j;
                }
            }
            return -1;
        };
        for (int t = goodCount_; t < triCount_; ++t) {
            // The good half of such a quad has already filled three slots, and the loop further
            // down sees to the fourth.
            if (triangles_[t].flags & kQuadOneDegenerate) {
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                // Position j in the corner list is corner j % 3 of triangle j / 3, so 7 is corner
                // 1 of triangle 2.
                const int j = firstUse(corners_[3 * t + k]);
                if (j >= 0) {
                    slotOf(t, k) = slotOf(j / 3, j % 3);
                }
            }
        }
        blocks_.give(first);
    }
    for (int t = 0; t < goodCount_; ++t) {
        const Triangle& tri = triangles_[t];
        if (!(tri.flags & kQuadOneDegenerate)) {
            continue;
        }
        // Corner 0 is not tested: if 1, 2 and 3 are all in use, missing stays 0, which is then the
        // right answer. The half (0, 2, 3) gives 1.
        int missing = 0;
        for (int candidate = 1; candidate <= 3 && missing == 0; ++candidate) {
            if (tri.vertNum[0] != candidate && tri.vertNum[1] != candidate && tri.vertNum[2] != candidate) {
                missing = candidate;
            }
        }
        const V p = position(tri.face * 4 + missing);
        for (int k = 0; k < 3; ++k) {
            // The other half has two corners at one place, and they cannot be the two on the
            // diagonal, or this half would be degenerate too. So the missing corner lies on one of
            // this triangle's corners and takes its frame.
            if (position(corners_[3 * t + k]) == p) {
                slots_[tri.firstSlot + missing] = slotOf(t, k);
                break;
            }
        }
    }
}

// Reads the slots in the order initTriangles numbered them, so both must skip the same faces.
void Generator::output() {
    int slot = 0;
    for (int f = 0; f < faceCount_; ++f) {
        const int n = callbacks_.cornerCount(&context_, f);
        if (n != 3 && n != 4) {
            continue;
        }
        for (int c = 0; c < n; ++c) {
            const TSpace& s = slots_[slot++];
            const float tangent[3] = {s.tangent.x, s.tangent.y, s.tangent.z};
            // Each setter is optional, and when both are present both are called for every corner.
            if (callbacks_.setFull) {
                const float bitangent[3] = {s.bitangent.x, s.bitangent.y, s.bitangent.z};
                callbacks_.setFull(&context_, tangent, bitangent, s.tangentMagnitude, s.bitangentMagnitude,
                                   s.orientPreserving, f, c);
            }
            if (callbacks_.setBasic) {
                // The sign stands in for the bitangent: 1 for a mapping that keeps orientation, -1
                // for a mirrored one.
                callbacks_.setBasic(&context_, tangent, s.orientPreserving ? 1.0f : -1.0f, f, c);
            }
        }
    }
}

// The hooks need no state, so the first argument is ignored and the default allocator passes null.
void* hookAllocate(void*, size_t bytes) {
    return zv_mikk_malloc(bytes);
}

void hookRelease(void*, void* block) {
    zv_mikk_free(block);
}

}  // namespace

const MikkAllocator& mikkDefaultAllocator() {
    // A static local lives until the program ends, so the returned reference may be kept by a
    // Generator.
    static const MikkAllocator hooks{hookAllocate, hookRelease, nullptr};
    return hooks;
}

// Returns false without starting when one of the five reading callbacks is absent; the setters are
// not required. The allocator has to stay valid until the call returns.
bool mikkGenerate(const MikkContext& context, float thresholdDegrees, const MikkAllocator& allocator) {
    const float thresholdCos = std::cos(thresholdDegrees * 3.14159265358979323846f / 180.0f);
    const MikkCallbacks* c = context.callbacks;
    if (!c || !c->faceCount || !c->cornerCount || !c->position || !c->normal || !c->texCoord) {
        return false;
    }
    Generator generator(context, thresholdCos, allocator);
    return generator.run();
}

bool mikkGenerateDefault(const MikkContext& context) {
    // At 180 degrees the cosine is -1, so only directions that are exactly opposite, up to
    // rounding, are kept apart within a group.
    return mikkGenerate(context, 180.0f);
}

}  // namespace zv::geo::tangent
