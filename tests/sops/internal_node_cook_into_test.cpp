/*
 * Checks what InternalNode::cookInto does with the caller's result and error text when the inner
 * operator succeeds or fails. The probe copies its input before failing, so a rejected cook leaves
 * geometry behind that must not reach the result. Result and error start with recognisable values
 * to show which of them were overwritten.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/cook_error.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"
#include "sops/internal_node.h"

namespace zv {
namespace {

// An operator that copies input 0 and then fails as told.
class FailingProbe : public SopNode {
public:
    enum class Failure { None, WithoutText, WithText };

    FailingProbe(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
        : SopNode(id, name, strings, parentId, 1, 1) {}

    void cook() override {
        // Copied before either failure, so the probe's output already holds the 5 fed points when
        // the cook is given up.
        copyInputGeometry(*this, 0);
        if (failure == Failure::WithoutText) {
            failCook(nullptr);
        }
        if (failure == Failure::WithText) {
            failCook("Probe failed.");
        }
        countCook();
    }

    Failure failure = Failure::None;
};

TEST(InternalNodeCookInto, FailureTextsAndTheResult) {
    const struct {
        const char* what;
        FailingProbe::Failure failure;
        // Whether cookInto returns true. Only then does the result go from 2 points to 5. The
        // error text changes only on failure, with a general text if the probe gave none.
        bool taken;
        const char* error;
        int64_t points;
    } cases[] = {
        {"success", FailingProbe::Failure::None, true, "earlier", 5},
        {"failure without a text", FailingProbe::Failure::WithoutText, false, "Internal cook failed.", 2},
        {"failure with a text", FailingProbe::Failure::WithText, false, "Probe failed.", 2},
    };
    StringsTable strings;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InternalNode<FailingProbe> inner(3, &strings, 1);
        inner.node.failure = c.failure;
        geo::Detail fed(&strings);
        fed.setPointCount(5);
        inner.setInput(0, fed);
        geo::Detail result(&strings);
        result.setPointCount(2);
        TrackedString error("earlier");
        EXPECT_EQ(inner.cookInto(result, error), c.taken);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(result.pointCount(), c.points);
    }
}

}  // namespace
}  // namespace zv
