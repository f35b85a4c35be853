/*
 * Checks the values that a cook's records hold before any batch has run, which later code can rely
 * on without setting them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "wrangle/batches/cook_records.h"

namespace zv::wrangle {
namespace {

TEST(CookRecords, NewRecordsStartEmptyWithTheLedgerUnspent) {
    CookBuffers buffers;
    // The largest int64 stands for no suppressed batch, since every real batch number lies below
    // it.
    EXPECT_EQ(buffers.firstSuppressed.load(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(buffers.nextBatch, 0);
    EXPECT_EQ(buffers.printTotal, 0);
    EXPECT_TRUE(buffers.bindingSlots.empty() && buffers.batchResults.empty() &&
                buffers.executorPool.empty() && buffers.messages.empty() && buffers.batchPrintCounts.empty());

    const BatchResult result;
    EXPECT_EQ(result.edits, nullptr);
    EXPECT_TRUE(result.elements.empty() && result.printLines.empty());
    EXPECT_EQ(result.droppedPrints, 0);

    const BindingSlot slot;
    EXPECT_EQ(slot.binding, nullptr);
    EXPECT_EQ(slot.target, nullptr);
    // One sum covers four flags; it is 0 when all of them are clear.
    EXPECT_EQ(slot.writeBack + slot.deferString + slot.throughPoint + slot.centroidP, 0);
}

}  // namespace
}  // namespace zv::wrangle
