#pragma once

// A table of pinned cooks of one operator: each case's parameter writes and
// the digest of the operator's output on one input.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "sops/sop_digest.h"
#include "sops/sop_test_support.h"

namespace zv::sop_test {

struct DigestCase {
    const char* label;
    std::vector<ParmWrite> writes;
    uint64_t digest;
};

// Cooks each case on a new Op, with the id and name given, fed by a source
// that build fills, and compares its output's digest with the pinned one.
template <class Op>
void expectDigests(const std::vector<DigestCase>& cases, void (*build)(geo::Detail&), uint32_t id,
                   const char* name) {
    for (const DigestCase& c : cases) {
        SCOPED_TRACE(c.label);
        StringsTable strings;
        SourceSop source{&strings};
        build(*source.output());
        Op node{id, TrackedString(name), &strings, 0};
        ASSERT_TRUE(node.connect(0, &source, 0));
        ASSERT_TRUE(applyWrites(node, c.writes));
        ASSERT_EQ(cookFailure(node), "no failure");
        EXPECT_EQ(hexDigest(geometryDigest(*node.outputGeo(0))), hexDigest(c.digest));
    }
}

}  // namespace zv::sop_test
