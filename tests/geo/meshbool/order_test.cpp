// The mesh Boolean's result does not depend on where the heap puts things:
// the same operands, run after allocations of other sizes, give the same
// polygons, corners, points and seams bit for bit.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/detail.h"
#include "geo/generators/box.h"
#include "geo/generators/lattice.h"
#include "geo/generators/sphere.h"
#include "geo/meshbool/meshbool.h"

namespace zv::geo::meshbool {
namespace {

// FNV-1a over the bytes of every record of the result.
class ResultDigest {
public:
    // Feeds the fields one by one and not whole records, because padding bytes between fields may
    // differ in equal results. The lists go in as they are ordered, so the same polygons in
    // another order also give another digest.
    explicit ResultDigest(const Result& r) {
        for (const Result::Polygon& p : r.polygons) {
            add(p.firstCorner, p.cornerCount, p.sourcePrim, p.operand, p.partIndex, p.closed, p.reversed);
        }
        for (const Result::Corner& c : r.corners) {
            add(c.point, c.operand, c.reversed);
            addSources(c.sources);
        }
        for (const Result::Point& p : r.points) {
            // Raw bytes make the comparison bitwise: even 0 and -0 count as different positions.
            addBytes(p.position, sizeof p.position);
            add(p.reversedMask);
            addSources(p.sources[0]);
            addSources(p.sources[1]);
        }
        for (const auto& [from, to] : r.seams) {
            add(from, to);
        }
    }

    uint64_t value() const { return hash_; }

private:
    void addBytes(const void* bytes, size_t n) {
        const auto* b = static_cast<const unsigned char*>(bytes);
        for (size_t i = 0; i < n; ++i) {
            // The xor comes before the multiplication, as FNV-1a asks; overflow of the unsigned
            // product simply wraps.
            hash_ = (hash_ ^ b[i]) * 0x100000001b3ull;
        }
    }
    // The comma fold runs from left to right, so the arguments are hashed in the order they are
    // written. The type of each one decides how many bytes go in.
    template <typename... T>
    void add(T... values) {
        (addBytes(&values, sizeof values), ...);
    }
    void addSources(const Sources& s) {
        // The arrays go in whole, entries past count included, so unused slots have to repeat from
        // round to round as well.
        addBytes(s.index, sizeof s.index);
        addBytes(s.weight, sizeof s.weight);
        add(s.count);
    }

    uint64_t hash_ = 0xcbf29ce484222325ull;
};

void box(Detail& d, int divisions, math::Vec3<float> size, math::Vec3<float> center) {
    generators::BoxShape shape;
    shape.surfType = generators::kConnectQuads;
    shape.consolidatePoints = true;
    for (int a = 0; a < 3; ++a) {
        shape.divisions[a] = divisions;
    }
    shape.size = size;
    shape.center = center;
    shape.scale = 1;
    generators::BoxBuilder().build(d, shape, nullptr);
}

void sphere(Detail& d, int rows, int cols, const float t[3]) {
    generators::SphereShape shape;
    shape.rows = rows;
    shape.cols = cols;
    for (int k = 0; k < 3; ++k) {
        shape.t[k] = t[k];
    }
    generators::SphereBuilder().build(d, shape, nullptr);
}

struct Case {
    const char* name;
    // Operand B: a sphere, or a box that shares two faces' planes with A.
    bool coplanarBox;
    bool bSurface;
    std::vector<Part> parts;
    int detriangulate;
};

TEST(MeshBoolOrder, SameResultWhateverTheHeapHeldBefore) {
    const Case cases[] = {
        {"box and sphere united", false, false, {Part::Union}, 2},
        {"box and sphere shattered into triangles",
         false,
         false,
         {Part::AMinusB, Part::BMinusA, Part::Intersect},
         0},
        {"box and a sphere surface", false, true, {Part::AMinusB, Part::Intersect}, 2},
        {"boxes on shared planes united", true, false, {Part::Union}, 2},
    };
    const float moved[3] = {0.5f, 0.3f, 0};
    for (const Case& c : cases) {
        StringsTable strings;
        Detail a(&strings);
        Detail b(&strings);
        box(a, 4, {1, 1, 1}, {0, 0, 0});
        if (c.coplanarBox) {
            // Both boxes span -0.5 to 0.5 in z, so their top and bottom faces lie on shared
            // planes. The shift by 0.5 in x and 0.25 in y makes those faces overlap only in part.
            box(b, 3, {1, 1, 1}, {0.5f, 0.25f, 0});
        } else {
            sphere(b, 7, 10, moved);
        }
        Options options;
        options.parts.assign(c.parts.begin(), c.parts.end());
        options.detriangulate = c.detriangulate;
        // The digest of round 0, which every later round has to match. The operands are built once
        // above, so the rounds differ in the state of the heap and not in their input.
        uint64_t first = 0;
        // The kernel's own order follows the addresses of its allocations:
        // each round starts from a heap laid out differently.
        std::vector<std::unique_ptr<char[]>> held;
        for (int round = 0; round < 12; ++round) {
            // 8 blocks in round 0 and 8 + 55 = 63 in round 11, of 24 to 3023 bytes. The sizes come
            // from a formula and not from random numbers: round 1 with i = 2 asks for 24 + (1954 +
            // 131) % 3000 = 2109.
            for (int i = 0; i < 8 + 5 * round; ++i) {
                held.emplace_back(new char[static_cast<size_t>(24 + (i * 977 + round * 131) % 3000)]);
            }
            // Frees the oldest third and keeps the rest across rounds, which leaves gaps between
            // blocks in use. Round 0 frees 8 / 3 = 2 of its 8 and keeps 6.
            held.erase(held.begin(), held.begin() + static_cast<long>(held.size() / 3));
            Result result;
            TrackedString error;
            ASSERT_TRUE(
                run(Input{&a, nullptr, false}, Input{&b, nullptr, c.bSurface}, options, result, error))
                << c.name << ": " << error.c_str();
            // Empty results would all have the same digest and the comparison would prove nothing.
            ASSERT_GT(result.polygons.size(), 0u) << c.name;
            const uint64_t digest = ResultDigest(result).value();
            if (round == 0) {
                first = digest;
            }
            EXPECT_EQ(digest, first) << c.name << ", round " << round;
        }
    }
}

}  // namespace
}  // namespace zv::geo::meshbool
