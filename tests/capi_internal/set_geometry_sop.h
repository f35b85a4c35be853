// A geometry subnet under a new object, cooking geometry that a test fills in.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

#include "capi/session_table.h"
#include "core/detail.h"
#include "core/memory_tracker.h"
#include "nodes/sop_node.h"
#include "zorvan.h"

namespace zv::test {

// Creates "geo1/s" in the session and gives it set geometry filled by fill;
// the subnet's id goes to sop.
inline void makeSetGeometrySop(uint32_t session, const std::function<void(geo::Detail&)>& fill,
                               ZV_NodeId& sop) {
    ZV_NodeId geo = -1;
    ASSERT_EQ(zvCreateNode(session, 0, "geo", "geo1", 0, &geo), ZV_RESULT_SUCCESS);
    ASSERT_EQ(zvCreateNode(session, geo, "subnet", "s", 0, &sop), ZV_RESULT_SUCCESS);
    Session* s = capi::sessionTable().find(session).get();
    ASSERT_NE(s, nullptr);
    std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
    auto* node = dynamic_cast<SopNode*>(s->getNode(sop));
    ASSERT_NE(node, nullptr);
    node->setGeometry() = std::allocate_shared<geo::Detail>(TrackingAllocator<geo::Detail>(), &s->strings());
    fill(*node->setGeometry());
    node->setUseSetGeometry(true);
}

}  // namespace zv::test
