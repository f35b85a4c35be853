#include "geo/tangent/tangent_space.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/memory_tracker.h"
#include "geo/tangent/mikk_generator.h"

namespace zv::geo::tangent {
namespace {

using V = math::Vec3<float>;

struct Mesh {
    TrackedVector<int32_t> starts{0};
    TrackedVector<V> positions, normals, uvs;

    void face(std::initializer_list<V> points, std::initializer_list<V> uv, V n = {0, 0, 1}) {
        auto u = uv.begin();
        for (const V& p : points) {
            positions.push_back(p);
            normals.push_back(n);
            uvs.push_back(*u++);
        }
        starts.push_back(static_cast<int32_t>(positions.size()));
    }
    // A quad in the xy plane with uv = (su * x, y).
    void quad(float x0, float x1, float su = 1.0f) {
        face({{x0, 0, 0}, {x1, 0, 0}, {x1, 1, 0}, {x0, 1, 0}},
             {{su * x0, 0, 0}, {su * x1, 0, 0}, {su * x1, 1, 0}, {su * x0, 1, 0}});
    }
};

struct Result {
    bool ok = false;
    TrackedVector<V> tangents;
    TrackedVector<float> signs;
};

Result run(const Mesh& m) {
    Result r;
    r.ok = mikkTangents(TangentSpaceInput{m.starts, m.positions, m.normals, m.uvs}, r.tangents, r.signs);
    return r;
}

void expectNear(const V& a, const V& b) {
    EXPECT_NEAR(a.x, b.x, 1e-6f);
    EXPECT_NEAR(a.y, b.y, 1e-6f);
    EXPECT_NEAR(a.z, b.z, 1e-6f);
}

TEST(MikkTangents, UnitQuadAndItsMirror) {
    struct Case {
        float su;
        V tangent;
        float sign;
    };
    const Case cases[] = {{1.0f, {1, 0, 0}, 1.0f}, {-1.0f, {-1, 0, 0}, -1.0f}};
    for (const Case& c : cases) {
        Mesh m;
        m.quad(0, 1, c.su);
        const Result r = run(m);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.tangents.size(), 4u);
        for (int k = 0; k < 4; ++k) {
            expectNear(r.tangents[k], c.tangent);
            EXPECT_EQ(r.signs[k], c.sign);
        }
    }
}

TEST(MikkTangents, EmptyAndPentagon) {
    Mesh empty;
    empty.starts.clear();
    Result r = run(empty);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.tangents.empty());
    EXPECT_TRUE(r.signs.empty());

    Mesh pentagon;
    pentagon.face({{0, 0, 0}, {1, 0, 0}, {1.5f, 1, 0}, {0.5f, 2, 0}, {-0.5f, 1, 0}},
                  {{0, 0, 0}, {1, 0, 0}, {1.5f, 1, 0}, {0.5f, 2, 0}, {-0.5f, 1, 0}});
    r = run(pentagon);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.tangents.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(r.tangents[k], (V{1, 0, 0}));
        EXPECT_EQ(r.signs[k], 1.0f);
    }
}

// A pentagon after faces the generator could fill fails before any work:
// old outputs are replaced by the defaults, the mirrored quad's frame too.
TEST(MikkTangents, PentagonAfterGoodFacesLeavesOnlyDefaults) {
    Mesh m;
    m.quad(0, 1, -1.0f);
    m.face({{0, 0, 0}, {1, 0, 0}, {1.5f, 1, 0}, {0.5f, 2, 0}, {-0.5f, 1, 0}},
           {{0, 0, 0}, {1, 0, 0}, {1.5f, 1, 0}, {0.5f, 2, 0}, {-0.5f, 1, 0}});
    TrackedVector<V> tangents(20, V{0, 0, 7});
    TrackedVector<float> signs(20, -3.0f);
    EXPECT_FALSE(mikkTangents(TangentSpaceInput{m.starts, m.positions, m.normals, m.uvs}, tangents, signs));
    ASSERT_EQ(tangents.size(), 9u);
    ASSERT_EQ(signs.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(tangents[k], (V{1, 0, 0})) << k;
        EXPECT_EQ(signs[k], 1.0f) << k;
    }
}

// A two-corner face gets no slot; the triangle after it is filled all the same.
TEST(MikkTangents, MixedFacesAndUnsupportedOnes) {
    Mesh m;
    m.quad(0, 1);
    m.face({{5, 0, 0}, {6, 0, 0}}, {{5, 0, 0}, {6, 0, 0}});
    m.face({{2, 0, 0}, {3, 0, 0}, {2, 1, 0}}, {{0, 0, 0}, {0, 1, 0}, {-1, 0, 0}});
    const Result r = run(m);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.tangents.size(), 9u);
    EXPECT_EQ(r.tangents[4], (V{1, 0, 0}));
    EXPECT_EQ(r.signs[4], 1.0f);
    // u grows along -y on the triangle.
    for (int k = 6; k < 9; ++k) {
        expectNear(r.tangents[k], {0, -1, 0});
        EXPECT_EQ(r.signs[k], 1.0f);
    }
}

TEST(MikkTangents, CollinearTextureCoordinatesKeepTheInitialSlot) {
    Mesh m;
    m.face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}});
    const Result r = run(m);
    ASSERT_TRUE(r.ok);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.tangents[k], (V{1, 0, 0}));
        EXPECT_EQ(r.signs[k], -1.0f);
    }
}

// Quads side by side: the shared corners blend both faces' frames when
// welded, and keep each face's own frame across a hard edge.
TEST(MikkTangents, HardEdgesSplitTheFrames) {
    for (bool hard : {false, true}) {
        Mesh m;
        m.quad(0, 1);
        // v = y + x - 1 on the second quad, continuous on the shared edge x = 1:
        // its tangent is (1, -1, 0) / sqrt(2).
        const V n = hard ? V{0, 0.6f, 0.8f} : V{0, 0, 1};
        m.face({{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}}, {{1, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 1, 0}}, n);
        const Result r = run(m);
        ASSERT_TRUE(r.ok);
        // Corner 1 of the first quad lies on the shared edge.
        if (hard) {
            expectNear(r.tangents[1], {1, 0, 0});
        } else {
            EXPECT_LT(r.tangents[1].y, -0.1f);
            EXPECT_GT(r.tangents[1].y, -0.5f);
            expectNear(r.tangents[5], {0.70710677f, -0.70710677f, 0});
        }
        expectNear(r.tangents[0], {1, 0, 0});
    }
}

// Corners 2 and 3 coincide: the triangle (1, 2, 3) is degenerate, and
// corner 2 takes the frame of the good triangle's corner at its position.
TEST(MikkTangents, DegenerateTriangleOfAQuad) {
    Mesh m;
    m.face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}});
    const Result r = run(m);
    ASSERT_TRUE(r.ok);
    for (int k = 0; k < 4; ++k) {
        expectNear(r.tangents[k], {1, 0, 0});
        EXPECT_EQ(r.signs[k], 1.0f) << k;
    }
}

// Opposite texture orientation in the two triangles of a quad: the larger
// texture area decides, and every corner reports its sign.
TEST(MikkTangents, QuadOrientationFollowsTheLargerTextureArea) {
    Mesh m;
    m.face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {2.5f, 1, 0}});
    const Result r = run(m);
    ASSERT_TRUE(r.ok);
    for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(r.signs[k], r.signs[0]);
    }
    EXPECT_EQ(r.signs[0], 1.0f);
}

TEST(MikkTangents, LargeSmoothIslandNeedsNoDeepRecursion) {
    constexpr int kSide = 708;  // about a million triangles
    Mesh m;
    m.starts.reserve(kSide * kSide + 1);
    for (int j = 0; j < kSide; ++j) {
        for (int i = 0; i < kSide; ++i) {
            const float x = static_cast<float>(i), y = static_cast<float>(j);
            m.face({{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}},
                   {{x, y, 0}, {x + 1, y, 0}, {x + 1, y + 1, 0}, {x, y + 1, 0}});
        }
    }
    const Result r = run(m);
    ASSERT_TRUE(r.ok);
    for (std::size_t k = 0; k < r.tangents.size(); k += 997) {
        ASSERT_EQ(r.signs[k], 1.0f);
        expectNear(r.tangents[k], {1, 0, 0});
    }
}

// Generator-level fixture over a Mesh, with a counting full setter and an
// allocator that fails its n-th block.
struct Probe {
    explicit Probe(const Mesh* m) : mesh(m) {}
    const Mesh* mesh;
    int setterCalls = 0;
    int allocations = 0;
    int failAt = -1;
    std::vector<float> written;
};

size_t cornerOf(const MikkContext* c, int face, int corner) {
    return static_cast<size_t>(static_cast<const Probe*>(c->userData)->mesh->starts[face] + corner);
}
const Mesh& meshOf(const MikkContext* c) {
    return *static_cast<const Probe*>(c->userData)->mesh;
}

const MikkCallbacks kProbeCallbacks{
    [](const MikkContext* c) { return static_cast<int>(meshOf(c).starts.size()) - 1; },
    [](const MikkContext* c, int f) { return meshOf(c).starts[f + 1] - meshOf(c).starts[f]; },
    [](const MikkContext* c, float out[3], int f, int k) {
        const V& p = meshOf(c).positions[cornerOf(c, f, k)];
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
    },
    [](const MikkContext* c, float out[3], int f, int k) {
        const V& p = meshOf(c).normals[cornerOf(c, f, k)];
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
    },
    [](const MikkContext* c, float out[2], int f, int k) {
        const V& p = meshOf(c).uvs[cornerOf(c, f, k)];
        out[0] = p.x, out[1] = p.y;
    },
    nullptr,
    [](const MikkContext* c, const float t[3], const float b[3], float ms, float mb, bool o, int, int) {
        auto* probe = static_cast<Probe*>(c->userData);
        ++probe->setterCalls;
        probe->written.insert(probe->written.end(),
                              {t[0], t[1], t[2], b[0], b[1], b[2], ms, mb, o ? 1.0f : 0.0f});
    },
};

const MikkAllocator kFailing{
    [](void* state, size_t bytes) -> void* {
        auto* probe = static_cast<Probe*>(state);
        return probe->allocations++ == probe->failAt ? nullptr : MemoryTracker::allocate(bytes);
    },
    [](void*, void* block) { MemoryTracker::deallocate(block); },
    nullptr,
};

TEST(MikkGenerator, UnsupportedFacesOrMissingCallbacksFail) {
    Mesh m;
    m.face({{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0, 0}});
    Probe probe(&m);
    const MikkContext context{&kProbeCallbacks, &probe};
    EXPECT_FALSE(mikkGenerateDefault(context));
    MikkCallbacks missing = kProbeCallbacks;
    missing.normal = nullptr;
    m.quad(0, 1);
    const MikkContext broken{&missing, &probe};
    EXPECT_FALSE(mikkGenerateDefault(broken));
    EXPECT_EQ(probe.setterCalls, 0);
    EXPECT_TRUE(mikkGenerateDefault(context));
    EXPECT_EQ(probe.setterCalls, 4);
}

// Every allocation failing in turn: either the generator works around it
// (same output) or it fails with no setter called; no byte is kept.
TEST(MikkGenerator, FailedAllocationsReleaseEverything) {
    Mesh m;
    m.quad(0, 1);
    m.quad(1, 2, 0.5f);
    m.face({{0, 0, 0}, {1, 1, 1}, {0, 1, 0}}, {{0, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    Probe reference(&m);
    reference.failAt = -1;
    MikkAllocator counting = kFailing;
    counting.state = &reference;
    ASSERT_TRUE(mikkGenerate({&kProbeCallbacks, &reference}, 180.0f, counting));
    ASSERT_GT(reference.allocations, 5);
    for (int failAt = 0; failAt < reference.allocations; ++failAt) {
        Probe probe(&m);
        probe.failAt = failAt;
        MikkAllocator failing = kFailing;
        failing.state = &probe;
        const uint64_t before = MemoryTracker::liveBytes();
        const bool ok = mikkGenerate({&kProbeCallbacks, &probe}, 180.0f, failing);
        EXPECT_EQ(MemoryTracker::liveBytes(), before) << failAt;
        if (ok) {
            EXPECT_EQ(probe.written, reference.written) << failAt;
        } else {
            EXPECT_EQ(probe.setterCalls, 0) << failAt;
        }
    }
}

TEST(MikkTangents, MemoryIsGivenBack) {
    Mesh m;
    for (int i = 0; i < 50; ++i) {
        m.quad(static_cast<float>(i), static_cast<float>(i + 1));
    }
    const uint64_t before = MemoryTracker::liveBytes();
    {
        const Result r = run(m);
        EXPECT_TRUE(r.ok);
    }
    EXPECT_EQ(MemoryTracker::liveBytes(), before);
}

}  // namespace
}  // namespace zv::geo::tangent
