#pragma once

// Requests for outputs past the element bound, one table row each: an
// operator made by its factory, a few parameter writes, inputs the row fills
// (uniform pages, so that even billions of elements cost next to nothing),
// and the message the cook must fail with. The rig cooks the node while it
// watches the process's peak memory, which must stay far below the output
// the row asks for.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/cook_error.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/node_factories.h"
#include "nodes/params/parm.h"
#include "sops/sop_test_support.h"
#include "support/peak_memory.h"

namespace zv::sop_test {

// A parameter write: a number into a component, or a string when text is
// set.
struct LimitParmWrite {
    const char* name;
    double value = 0;
    int component = 0;
    const char* text = nullptr;
};

struct LimitInputs {
    geo::Detail& first;
    geo::Detail& second;
};

struct LimitCase {
    const char* what;
    NodeFactory make;
    std::vector<LimitParmWrite> parms;
    // Fills the inputs (null: the node is cooked without any).
    void (*inputs)(LimitInputs&);
    // The cook's failure; null when it must succeed.
    const char* message;
};

inline std::ostream& operator<<(std::ostream& out, const LimitCase& c) {
    return out << c.what;
}

// Far below every output a row asks for, far above what a refusal costs.
inline constexpr int64_t kPeakAllowance = int64_t{100} << 20;

struct LimitOutcome {
    std::string message;
    int64_t peakRise = 0;
};

inline void writeParm(NodeBase& node, const LimitParmWrite& w) {
    params::Parm* parm = node.findParm(w.name);
    ASSERT_NE(parm, nullptr) << w.name;
    if (w.text) {
        parm->setString(w.component, TrackedString(w.text));
    } else {
        parm->setNumeric(w.component, w.value);
    }
}

// Builds the row's node and inputs, then cooks it under the peak watch.
inline LimitOutcome cookLimitCase(const LimitCase& c) {
    LimitOutcome outcome;
    StringsTable strings;
    SourceSop first(&strings, 2);
    SourceSop second(&strings, 3);
    const TrackedString name("limits1");
    TrackedPtr<NodeBase> node = c.make(NodeArgs{1, name, &strings, 0});
    EXPECT_TRUE(node);
    if (!node) {
        return outcome;
    }
    for (const LimitParmWrite& w : c.parms) {
        writeParm(*node, w);
    }
    if (c.inputs) {
        LimitInputs inputs{*first.output(), *second.output()};
        c.inputs(inputs);
        node->connect(0, &first, 0);
        node->connect(1, &second, 0);
    }
    const test::PeakMemoryWatch watch;
    try {
        node->cook();
    } catch (const CookError& e) {
        outcome.message = e.message ? e.message : "";
    }
    outcome.peakRise = watch.rise();
    return outcome;
}

// Cooks the row and checks its message and the rise of the peak.
inline void expectLimitOutcome(const LimitCase& c) {
    const LimitOutcome outcome = cookLimitCase(c);
    EXPECT_EQ(outcome.message, c.message ? c.message : "");
    EXPECT_LT(outcome.peakRise, kPeakAllowance) << "peak rose by " << (outcome.peakRise >> 20) << " MiB";
}

}  // namespace zv::sop_test
