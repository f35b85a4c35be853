/*
 * Checks where the attribute values and group memberships of a reduced mesh come from. The fixture
 * fills a grid with values that tell which element they sit on, reduces it and writes the output.
 * Two tests then build the source lookup again from the same input and scratch, and compare its
 * answers with the reducer's state and the written values. The last one checks the copied
 * primitive, which comes first in the output, ahead of the reduced polygons and their vertices.
 */
#include "geo/cleanup/polyreduce_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/index_at.h"
#include "core/math/closest.h"
#include "polyreduce_output_fixture.h"

namespace zv::geo::cleanup::test {
namespace {

double squaredDistance(const math::Vec3d& a, const math::Vec3d& b) {
    const math::Vec3d d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// A 7 x 7 grid with cell 20 copied, carrying attributes and groups of every
// class: vertex k of primitive q has uv (q + k / 100, q) and vi = its index.
class PolyReduceSourcesTest : public PolyReduceOutputTest {
protected:
    static constexpr int64_t kCopied = 20;

    // The grid comes first because the loops run over its counts, and the attributes must be in
    // place before write() fills the output.
    void SetUp() override {
        buildGrid(7);
        const double classDefault = 7;
        Attribute* cd = input.addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 3, 0, nullptr);
        Attribute* cls = input.addAttribute(AttributeOwner::Point, "cls", Storage::Int, 1, 0, &classDefault);
        Attribute* name = input.addAttribute(AttributeOwner::Point, "name", Storage::String, 1, 0, nullptr);
        ElementGroup* even = input.addGroup(AttributeOwner::Point, "even", false, false);
        for (int64_t p = 0; p < input.pointCount(); ++p) {
            for (int64_t c = 0; c < 3; ++c) {
                // The third leaves many of these values without an exact float form, so a copy
                // that rounds can show in the byte comparison. Point 2, component 1 gets 0.2 +
                // 0.37 + 0.3333 = 0.9033.
                cd->setFromDouble(p, c,
                                  0.1 * static_cast<double>(p) + 0.37 * static_cast<double>(c) + 1.0 / 3.0);
            }
            // Starts at 100, so no point holds the class default of 7 and reading 7 in the output
            // means the default was used.
            cls->setFromDouble(p, 0, static_cast<double>(100 + p));
            std::get<0>(name->values).set(p, 0, name->addString("n" + std::to_string(p)));
            if (p % 2 == 0) {
                even->add(p);
            }
        }
        Attribute* uv = input.addAttribute(AttributeOwner::Vertex, "uv", Storage::Float, 2, 0, nullptr);
        Attribute* vi = input.addAttribute(AttributeOwner::Vertex, "vi", Storage::Int, 1, 0, nullptr);
        ElementGroup* everyVertex = input.addGroup(AttributeOwner::Vertex, "every", false, false);
        Attribute* pf = input.addAttribute(AttributeOwner::Primitive, "pf", Storage::Float, 1, 0, nullptr);
        ElementGroup* odd = input.addGroup(AttributeOwner::Primitive, "odd", false, false);
        for (int64_t q = 0; q < input.primitiveCount(); ++q) {
            const PrimitiveInfo info = input.primitiveInfo(q);
            for (int64_t k = 0; k < info.vertexCount; ++k) {
                const int64_t v = info.start + k;
                // The second component is the same across a primitive, so a blend inside it with
                // weights summing to 1 gives the primitive number back. Vertex 3 of primitive 20
                // gets (20.03, 20).
                uv->setFromDouble(v, 0, static_cast<double>(q) + 0.01 * static_cast<double>(k));
                uv->setFromDouble(v, 1, static_cast<double>(q));
                vi->setFromDouble(v, 0, static_cast<double>(v));
                everyVertex->add(v);
            }
            pf->setFromDouble(q, 0, 2.0 * static_cast<double>(q));
            if (q % 2 == 1) {
                odd->add(q);
            }
        }
        const double detailValue = 42;
        input.addAttribute(AttributeOwner::Detail, "d", Storage::Float, 1, 0, &detailValue);
        prepare({kCopied});
        runReducer(25);
        write();
    }

    // A missing attribute is recorded as a failure, and the returned -1e300 matches no value set
    // up here, so nothing is read through null.
    double value(AttributeOwner owner, const char* name, int64_t i, int64_t c = 0) const {
        const Attribute* a = output.findAttribute(owner, name);
        EXPECT_NE(a, nullptr) << name;
        return a ? a->getAsDouble(i, c) : -1e300;
    }
    double inputValue(AttributeOwner owner, const char* name, int64_t i, int64_t c = 0) const {
        return input.findAttribute(owner, name)->getAsDouble(i, c);
    }
    bool member(AttributeOwner owner, const char* name, int64_t i) const {
        const ElementGroup* g = output.groupTables[static_cast<size_t>(owner)].find(name);
        EXPECT_NE(g, nullptr) << name;
        return g && g->contains(i);
    }
    bool inputMember(AttributeOwner owner, const char* name, int64_t i) const {
        return input.groupTables[static_cast<size_t>(owner)].find(name)->contains(i);
    }

    // The sources as the output was built with them: one copied primitive of 4 vertices.
    int64_t copiedVertices() const { return 4; }
};

TEST_F(PolyReduceSourcesTest, PointsKeepOrBlendTheirValues) {
    TrackedVector<int32_t> copiedPrims = {static_cast<int32_t>(kCopied)};
    TrackedVector<int32_t> copiedStart = {0};
    // Must get the same copied primitive and vertex count as the written output, or its answers
    // would describe another layout.
    const PolyReduceSources sources(input, scratch, copiedPrims, copiedStart, copiedVertices());
    const polyreduce::Reducer& r = scratch.reducer;
    const Attribute* from = input.findAttribute(AttributeOwner::Point, "Cd");
    const Attribute* to = output.findAttribute(AttributeOwner::Point, "Cd");
    ASSERT_NE(to, nullptr);
    int64_t blended = 0;
    int64_t kept = 0;
    for (int64_t i = 0; i < output.pointCount(); ++i) {
        const int32_t p = scratch.outPointSrc[at(i)];
        const ElementSource s = sources.pointSourceOf(i);
        EXPECT_EQ(s.copySlot, -1);
        EXPECT_EQ(sources.pointOriginOf(i), p);
        // Even a point that was not moved loses its input value 100 + p and gets the class
        // default.
        EXPECT_EQ(value(AttributeOwner::Point, "cls", i), 7);
        EXPECT_EQ(output.findAttribute(AttributeOwner::Point, "name")->getAsDouble(i, 0),
                  output.findAttribute(AttributeOwner::Point, "name")->addString(""));
        EXPECT_EQ(member(AttributeOwner::Point, "even", i), p % 2 == 0);
        // A moved point without a nearest triangle, shown by a negative index, counts as kept and
        // must have a single source.
        if (scratch.pointUsed[at(p)] && r.moved(p) && r.nearestTriangle(p) >= 0) {
            ++blended;
            ASSERT_EQ(s.count, 3);
            const int32_t* corners = &scratch.input.triangles[3 * at(r.nearestTriangle(p))];
            EXPECT_EQ(std::vector<int64_t>(s.indices, s.indices + 3),
                      std::vector<int64_t>(corners, corners + 3));
            EXPECT_NEAR(s.weights[0] + s.weights[1] + s.weights[2], 1.0, 1e-6);
            continue;
        }
        ++kept;
        ASSERT_EQ(s.count, 1);
        EXPECT_EQ(s.indices[0], p);
        EXPECT_EQ(s.weights[0], 1.0f);
        const PageAttribute<float>& a = std::get<2>(from->values);
        const PageAttribute<float>& b = std::get<2>(to->values);
        for (int64_t c = 0; c < 3; ++c) {
            const float x = a.get(p, c);
            const float y = b.get(i, c);
            // Compares bytes because a kept value must be copied and not recomputed; == would also
            // accept 0 against -0.
            EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << p;
        }
    }
    // Without these two checks, a run that took one branch throughout would pass and leave the
    // other untested.
    EXPECT_GT(blended, 0);
    EXPECT_GT(kept, 0);
}

// A corner with an origin on an unmoved point keeps its input vertex. The others blend three
// vertices from one triangle of the polygon they came from.
TEST_F(PolyReduceSourcesTest, CornersKeepTheirOriginOrBlendTheirOwnPolygon) {
    TrackedVector<int32_t> copiedPrims = {static_cast<int32_t>(kCopied)};
    TrackedVector<int32_t> copiedStart = {0};
    const PolyReduceSources sources(input, scratch, copiedPrims, copiedStart, copiedVertices());
    const polyreduce::Reducer& r = scratch.reducer;
    const TrackedVector<math::Vec3d>& w = scratch.input.points;
    int64_t blended = 0;
    int64_t kept = 0;
    const int64_t V = copiedVertices();
    for (size_t k = 0; k < r.polygons.size(); ++k) {
        const polyreduce::Reducer::Polygon& g = r.polygons[k];
        const int32_t source = scratch.polySource[at(g.source)];
        // Output primitive 0 is the copied one, so reduced polygon k lands at k + 1.
        const int64_t q = 1 + static_cast<int64_t>(k);
        EXPECT_EQ(value(AttributeOwner::Primitive, "pf", q), 2.0 * source);
        EXPECT_EQ(member(AttributeOwner::Primitive, "odd", q), source % 2 == 1);
        for (int32_t j = 0; j < g.cornerCount; ++j) {
            // Reduced corners follow the 4 copied vertices: with firstCorner 12 and j 2 the output
            // vertex is 4 + 12 + 2 = 18.
            const int64_t v = V + g.firstCorner + j;
            const int32_t c = r.corners[at(g.firstCorner + j)];
            const int p = r.cornerPoint(c);
            const ElementSource s = sources.vertexSourceOf(v);
            if (r.cornerOrigin(c) >= 0 && !r.moved(p)) {
                ++kept;
                const int32_t origin = scratch.cornerVertex[at(r.cornerOrigin(c))];
                ASSERT_EQ(s.count, 1);
                EXPECT_EQ(sources.vertexOriginOf(v), origin);
                for (int64_t x = 0; x < 2; ++x) {
                    EXPECT_EQ(value(AttributeOwner::Vertex, "uv", v, x),
                              inputValue(AttributeOwner::Vertex, "uv", origin, x));
                }
                EXPECT_EQ(value(AttributeOwner::Vertex, "vi", v), origin);
                EXPECT_TRUE(member(AttributeOwner::Vertex, "every", v));
                continue;
            }
            ++blended;
            ASSERT_EQ(s.count, 3);
            // A blended corner has no single origin, so it leaves the group even though its three
            // source vertices are in it.
            EXPECT_EQ(sources.vertexOriginOf(v), -1);
            EXPECT_FALSE(member(AttributeOwner::Vertex, "every", v));
            // The source primitive's vertices share this value, so a vertex mixed in from another
            // polygon would pull it away. The tolerance grows with the number: 3.1e-4 for
            // primitive 30.
            EXPECT_NEAR(value(AttributeOwner::Vertex, "uv", v, 1), source, 1e-5 * (1 + source));
            // The three sources are the corners of the nearest triangle of its own polygon.
            const int32_t first = scratch.input.polygonStarts[at(g.source)];
            const int32_t end = scratch.input.polygonStarts[at(g.source) + 1];
            // A corner can be blended for lack of an origin while its point stayed put; the search
            // then starts from the input position.
            const math::Vec3d query = r.moved(p) ? r.position(p) : w[at(p)];
            int32_t chosen = -1;
            double best = 1e300;
            double chosenDistance = 1e300;
            for (int32_t t = first; t < end; ++t) {
                const int32_t* cv = &scratch.cornerVertex[3 * at(t)];
                const int32_t* cp = &scratch.input.triangles[3 * at(t)];
                double a = 0;
                double b = 0;
                double e = 0;
                math::closestOnTriangle(query, w[at(cp[0])], w[at(cp[1])], w[at(cp[2])], a, b, e);
                const double d =
                    squaredDistance(query, w[at(cp[0])] * a + w[at(cp[1])] * b + w[at(cp[2])] * e);
                best = std::min(best, d);
                // Here best covers the polygon's whole triangle range, while chosen marks the
                // triangle the lookup used, with its corners in the same order.
                if (s.indices[0] == cv[0] && s.indices[1] == cv[1] && s.indices[2] == cv[2]) {
                    chosen = t;
                    chosenDistance = d;
                }
            }
            ASSERT_GE(chosen, 0) << "sources outside polygon " << source;
            // Exact equality works because both numbers come from the same expression in this
            // loop. If two triangles are equally near, either passes.
            EXPECT_EQ(chosenDistance, best);
            const auto heaviest = static_cast<int64_t>(s.indices[chosenSource(s, true)]);
            // An integer is taken from one source and not blended. Since vi holds its own vertex
            // number, the output value tells which source was picked.
            EXPECT_EQ(value(AttributeOwner::Vertex, "vi", v), heaviest);
        }
    }
    EXPECT_GT(blended, 0);
    EXPECT_GT(kept, 0);
}

TEST_F(PolyReduceSourcesTest, CopiedPrimitiveKeepsEverything) {
    ASSERT_GE(output.primitiveCount(), 1);
    EXPECT_EQ(value(AttributeOwner::Primitive, "pf", 0), 2.0 * kCopied);
    EXPECT_FALSE(member(AttributeOwner::Primitive, "odd", 0));
    const PrimitiveInfo from = input.primitiveInfo(kCopied);
    const PrimitiveInfo to = output.primitiveInfo(0);
    // Stops on a mismatch, because the loop walks both vertex ranges with one count.
    ASSERT_EQ(to.vertexCount, from.vertexCount);
    for (int64_t k = 0; k < from.vertexCount; ++k) {
        for (int64_t x = 0; x < 2; ++x) {
            EXPECT_EQ(value(AttributeOwner::Vertex, "uv", to.start + k, x),
                      inputValue(AttributeOwner::Vertex, "uv", from.start + k, x));
        }
        // The vertex may sit at another index in the output, but vi still holds its input number.
        EXPECT_EQ(value(AttributeOwner::Vertex, "vi", to.start + k), from.start + k);
        EXPECT_TRUE(member(AttributeOwner::Vertex, "every", to.start + k));
    }
    EXPECT_EQ(value(AttributeOwner::Detail, "d", 0), 42);
}

}  // namespace
}  // namespace zv::geo::cleanup::test
