/*
 * Checks that promoting point or vertex values to primitives gives exactly the same numbers with
 * topology pages as with the general walk. A fixed random sequence builds a mesh that spans
 * several pages, and another fills the source attribute. Each case then promotes twice from the
 * same geometry, changing only the topologyPages switch, and compares every component. A last
 * count makes sure that the results are not simply zeros.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/attribute.h"
#include "core/detail.h"
#include "core/strings_table.h"
#include "geo/attributes/promote_attribute.h"
#include "geo/attributes/promote_relations.h"

namespace zv::geo::attributes {
namespace {

uint32_t nextRandom(uint32_t& state) {
    // Unsigned arithmetic wraps at 2^32, which the generator relies on. The lowest 8 bits are
    // dropped because in generators of this kind they repeat after short periods. Starting states
    // are fixed, so every run sees the same mesh and values.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

// 5000 primitives of 0 to 5 vertices on 4000 points, over several pages of
// each; vertices of one primitive may lie on two vertex pages.
void buildMesh(Detail& d) {
    uint32_t state = 3;
    constexpr int64_t kPrims = 5000;
    std::vector<int32_t> counts(kPrims);
    int64_t vertices = 0;
    // The vertex total must be known before the storage is sized, so the counts are drawn in a
    // pass of their own and kept for the second loop.
    for (int32_t& n : counts) {
        n = static_cast<int32_t>(nextRandom(state) % 6);
        vertices += n;
    }
    d.setPointCount(4000);
    d.setVertexAndPrimitiveCounts(vertices, kPrims);
    int64_t v = 0;
    for (int64_t p = 0; p < kPrims; ++p) {
        // v is the sum of the counts before p, so primitives take consecutive runs of vertices. A
        // count of 0 gives a primitive with no vertices, which both ways of promoting must handle.
        d.setPrimitive(p, v, counts[static_cast<std::size_t>(p)], true);
        for (int32_t k = 0; k < counts[static_cast<std::size_t>(p)]; ++k) {
            // Points are drawn freely, so a point can serve several primitives, come twice in one,
            // or be used by none.
            d.setVertexPoint(v++, static_cast<int64_t>(nextRandom(state) % 4000));
        }
    }
}

// Values on every element but those of the second page, which keep the
// default (a constant page).
void addValues(Detail& d, AttributeOwner owner, Storage storage, int64_t tupleSize) {
    Attribute* a = d.addAttribute(owner, "v", storage, tupleSize, 0, nullptr);
    uint32_t state = 11;
    for (int64_t e = 0; e < d.attributes(owner).elementCount; ++e) {
        // Skips elements 1024 to 2047, the page with number 1 when counting from 0. Nothing is
        // drawn for them.
        if (e >> 10 == 1) {
            continue;
        }
        for (int64_t c = 0; c < tupleSize; ++c) {
            // Gives values from -1000 to about 1857. Most sevenths are not exact in binary, so
            // sums and means round, and a different order of adding could show.
            a->setFromDouble(e, c, static_cast<double>(nextRandom(state) % 20000) / 7.0 - 1000.0);
        }
    }
}

struct Case {
    AttributeOwner from;
    Storage storage;
    int64_t tupleSize;
    int32_t method;
};

// Every component of every primitive target, read back as doubles.
std::vector<double> promoted(const Detail& d, const Case& c, bool topologyPages) {
    const Attribute* source = d.findAttribute(c.from, "v");
    const int64_t prims = d.primitiveCount();
    // The target stands apart from the geometry, so the second promotion of a case starts from the
    // same input as the first.
    Attribute target(d.strings(), "v", c.storage, c.tupleSize, 0, prims, nullptr);
    PromoteRequest r;
    r.from = c.from;
    r.to = AttributeOwner::Primitive;
    r.method = c.method;
    r.topologyPages = topologyPages;
    PromoteScratch scratch;
    // The relations are left in the scratch, which fillPromoted then reads, so they have to be
    // built first and for the same pair of owners.
    buildRelations(d, r.from, r.to, scratch);
    fillPromoted(d, *source, target, r, scratch);
    std::vector<double> values;
    for (int64_t p = 0; p < prims; ++p) {
        for (int64_t k = 0; k < c.tupleSize; ++k) {
            values.push_back(target.getAsDouble(p, k));
        }
    }
    return values;
}

TEST(PromoteToPrimitives, TopologyPagesMatchTheGeneralWalk) {
    // Between them the cases cover tuples of 1 to 6 components, so sizes that might have a loop of
    // their own and larger ones are both compared.
    const Case cases[] = {
        {AttributeOwner::Point, Storage::Float, 3, kPromoteMean},
        {AttributeOwner::Point, Storage::Float, 1, kPromoteMax},
        {AttributeOwner::Point, Storage::Double, 2, kPromoteMin},
        {AttributeOwner::Point, Storage::Double, 4, kPromoteSum},
        {AttributeOwner::Point, Storage::Float, 5, kPromoteRms},
        {AttributeOwner::Point, Storage::Float, 3, kPromoteFirst},
        {AttributeOwner::Vertex, Storage::Float, 3, kPromoteMean},
        {AttributeOwner::Vertex, Storage::Double, 1, kPromoteSumSquare},
        {AttributeOwner::Vertex, Storage::Float, 6, kPromoteLast},
    };
    StringsTable strings;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "owner " << static_cast<int>(c.from) << ", storage " << static_cast<int>(c.storage)
                     << ", tuple " << c.tupleSize << ", method " << c.method);
        Detail d(&strings);
        buildMesh(d);
        addValues(d, c.from, c.storage, c.tupleSize);
        const std::vector<double> pages = promoted(d, c, true);
        const std::vector<double> general = promoted(d, c, false);
        ASSERT_EQ(pages.size(), general.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            // Equality is exact, so both ways must visit the elements of a primitive in the same
            // order and round alike.
            ASSERT_EQ(pages[i], general[i]) << i;
        }
        int64_t nonZero = 0;
        for (const double v : pages) {
            nonZero += v != 0 ? 1 : 0;
        }
        // Two results that were wrong in the same way, all zero, would pass the loop above. About
        // a sixth of the primitives have no vertices and one source page is constant, so more than
        // half non-zero is asked for, not all.
        EXPECT_GT(nonZero, static_cast<int64_t>(pages.size() / 2));
    }
}

}  // namespace
}  // namespace zv::geo::attributes
