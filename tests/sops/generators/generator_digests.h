#pragma once

// Pinned cooks of a generator, which needs no input: each case's parameter
// writes on a new node and the digest of its output; and pinned rebuilds,
// a second cook after more writes on the same node, which redoes only the
// stages that the writes change.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/node_factories.h"
#include "nodes/sop_node.h"
#include "sops/sop_digest.h"
#include "sops/sop_digest_table.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {

struct RebuildCase {
    const char* label;
    std::vector<ParmWrite> first;
    std::vector<ParmWrite> then;
    uint64_t digest;
};

// The writes of a, then those of b.
inline std::vector<ParmWrite> joined(std::vector<ParmWrite> a, const std::vector<ParmWrite>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline TrackedPtr<NodeBase> makeGenerator(NodeFactory make, StringsTable& strings) {
    return make(NodeArgs{1, TrackedString("generator1"), &strings, 0});
}

inline uint64_t outputDigest(const NodeBase& node) {
    return geometryDigest(*static_cast<const SopNode&>(node).outputGeo(0));
}

// Cooks each case on a new node that make builds, without inputs.
inline void expectGeneratorDigests(const std::vector<DigestCase>& cases, NodeFactory make) {
    for (const DigestCase& c : cases) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        TrackedPtr<NodeBase> node = makeGenerator(make, strings);
        ASSERT_TRUE(applyWrites(*node, c.writes));
        ASSERT_EQ(cookFailure(*node), "no failure");
        EXPECT_EQ(hexDigest(outputDigest(*node)), hexDigest(c.digest));
    }
}

// Cooks each case's first writes on a new node, then its further writes on
// the same node, and compares the second output's digest.
inline void expectRebuildDigests(const std::vector<RebuildCase>& cases, NodeFactory make) {
    for (const RebuildCase& c : cases) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        TrackedPtr<NodeBase> node = makeGenerator(make, strings);
        ASSERT_TRUE(applyWrites(*node, c.first));
        ASSERT_EQ(cookFailure(*node), "no failure");
        ASSERT_TRUE(applyWrites(*node, c.then));
        ASSERT_EQ(cookFailure(*node), "no failure");
        EXPECT_EQ(hexDigest(outputDigest(*node)), hexDigest(c.digest));
    }
}

}  // namespace zv::sop_test
