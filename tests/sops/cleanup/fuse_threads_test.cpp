/*
 * Checks that the fuse operator gives bit-identical results on one thread and on several. Large
 * inputs with predictable clusters are built once; every combination of method, target source and
 * fusing then cooks twice, first limited to one thread and then to eight, and the flattened
 * attribute values are compared. Further checks confirm that the clusters really merged, so two
 * equal but untouched results cannot pass.
 */
#include <bit>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include <tbb/global_control.h>

#include "sops/cleanup/fuse_test_support.h"

namespace zv::fuse_test {
namespace {

using geo::AttributeOwner;
using geo::Storage;

// Clusters of three: point p joins p + kClusterCount and p + 2 * kClusterCount, so
// every cluster spans three pages.
constexpr int64_t kClusterCount = 2000;
constexpr int64_t kPoints = 3 * kClusterCount;

// Merged values of every point attribute of d, as bit patterns (64-bit
// integers as stored).
std::vector<uint64_t> pointBits(const geo::Detail& d) {
    std::vector<uint64_t> bits;
    for (const auto& a : d.attributes(AttributeOwner::Point).live) {
        for (int64_t p = 0; p < d.pointCount(); ++p) {
            for (int64_t k = 0; k < a->tupleSize; ++k) {
                // getAsDouble would round 64-bit integers above 2^53, so these are read from their
                // own storage.
                if (a->storage == Storage::Int64) {
                    const long long v = std::get<geo::PageAttribute<long long>>(a->values).get(p, k);
                    bits.push_back(static_cast<uint64_t>(v));
                } else {
                    // Comparing bit patterns tells 0.0 from -0.0 and lets equal NaN values match,
                    // which comparing doubles would not.
                    bits.push_back(std::bit_cast<uint64_t>(a->getAsDouble(p, k)));
                }
            }
        }
    }
    return bits;
}

class FuseThreadsTest : public FuseTest {
public:
    // Points near x = 10 * c with per-point values; "flat" keeps its default
    // everywhere, "big" needs every bit of 64.
    void fillValues(geo::Detail& d, int64_t count, bool offsets) {
        d.clear();
        d.setPointCount(count);
        geo::Attribute* a = d.addAttribute(AttributeOwner::Point, "a", Storage::Float, 3, 0, nullptr);
        geo::Attribute* n = d.addAttribute(AttributeOwner::Point, "n", Storage::Int, 1, 0, nullptr);
        geo::Attribute* big = d.addAttribute(AttributeOwner::Point, "big", Storage::Int64, 1, 0, nullptr);
        geo::Attribute* w = d.addAttribute(AttributeOwner::Point, "w", Storage::Double, 1, 0, nullptr);
        d.addAttribute(AttributeOwner::Point, "flat", Storage::Double, 2, 0, nullptr);
        for (int64_t p = 0; p < count; ++p) {
            const double cluster = static_cast<double>(p % kClusterCount);
            // The three members of a cluster lie at 0, 0.1 and 0.2 from its base, inside the
            // tolerance of 0.5, while clusters are 10 apart and cannot mix.
            const double offset = offsets ? 0.1 * static_cast<double>(p / kClusterCount) : 0.0;
            d.P()->setFromDouble(p, 0, 10 * cluster + offset);
            for (int64_t k = 0; k < 3; ++k) {
                a->setFromDouble(p, k, 0.37 * static_cast<double>((p * 31 + k * 17) % 101) - 11.0);
            }
            n->setFromDouble(p, 0, static_cast<double>((p * 13) % 7) - 3.0);
            // Near 2^60 doubles are 256 apart, so a value such as 2^60 + 977 is written as an
            // integer to keep its low bits.
            std::get<geo::PageAttribute<long long>>(big->values).set(p, 0, (1LL << 60) + p * 977);
            // 7 * kClusterCount is a multiple of 5, so the members of a cluster share one weight,
            // and every fifth cluster has a total weight of zero.
            w->setFromDouble(p, 0, static_cast<double>((p * 7) % 5) * 0.25);
        }
    }

    std::vector<uint64_t> cookWith(int threads) {
        // The limit holds only while this object lives, so it must span the cook; it ends on
        // return.
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(threads));
        const int32_t cooks = fuse.cookCount();
        cook();
        // Exactly one more cook shows that the result was computed anew under this limit and not
        // reused.
        EXPECT_EQ(fuse.cookCount(), cooks + 1);
        return pointBits(out());
    }
};

// Every method in both merge modes, with and without fusing, on one thread
// and on all of them.
TEST_F(FuseThreadsTest, MergedValuesMatchOneThread) {
    struct Case {
        int method;
        bool second;
        bool consolidate;
    };
    std::vector<Case> cases;
    // Method 10 is left out because the attribute side refuses it as Concatenate.
    for (const int method : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14}) {
        for (const bool second : {false, true}) {
            for (const bool consolidate : {false, true}) {
                cases.push_back({method, second, consolidate});
            }
        }
    }
    fillValues(input(), kPoints, true);
    fillValues(second(), kClusterCount, false);
    set("tol3d", 0.5);
    setInstances("numpointattribs", 1);
    setString("pointattribnames1", "*");
    setString("pointattribweightname1", "w");
    setString("positionsnapweightname", "w");
    for (const Case& c : cases) {
        if (c.second) {
            connectTarget();
        } else {
            // The node is shared by all cases, so a target connected by an earlier one has to be
            // removed.
            fuse.disconnect(1);
        }
        set("attribsnapmethod1", c.method);
        set("positionsnapmethod", c.method);
        set("consolidatesnappedpoints", c.consolidate ? 1 : 0);
        const std::vector<uint64_t> one = cookWith(1);
        ASSERT_EQ(failure(), "no failure");
        EXPECT_EQ(out().pointCount(), c.consolidate ? kClusterCount : kPoints);
        if (!c.consolidate) {
            for (int64_t p = kClusterCount; p < kPoints; ++p) {
                // Members p, p + 2000 and p + 4000 must carry the same merged value, that of the
                // lowest member's slot.
                ASSERT_EQ(value("n", p), value("n", p % kClusterCount))
                    << "method " << c.method << " point " << p;
            }
        }
        // Eight is an upper limit; TBB may run fewer threads.
        const std::vector<uint64_t> all = cookWith(8);
        // Floating-point sums depend on the order of addition, so exact equality requires an order
        // that does not vary with the thread count.
        EXPECT_EQ(one, all) << "method " << c.method << " second " << c.second << " fused " << c.consolidate;
    }
}

}  // namespace
}  // namespace zv::fuse_test
