// A channel manager over two test nodes "a" and "b", each with a float triple "t".
#pragma once

#include <gtest/gtest.h>

#include "ch_test_support.h"
#include "nodes/ch/manager.h"

namespace zv::ch::test {

class ManagerFixture : public testing::Test {
protected:
    ManagerFixture() {
        resolver.add(a);
        resolver.add(b);
    }
    double eval(const params::Parm* parm, int32_t c) {
        double out = -99.0;
        EXPECT_TRUE(manager.evaluate(parm, c, out));
        return out;
    }

    TestResolver resolver;
    Manager manager{[this](NodeBase* node, const TrackedString& path, ParmRef& ref) {
        return resolver(node, path, ref);
    }};
    ChTestNode a{"a"};
    ChTestNode b{"b"};
    params::Parm* at = addParm(a, params::kTypeFloat, 3, "t", {1, 2, 3});
    params::Parm* bt = addParm(b, params::kTypeFloat, 3, "t", {10, 20, 30});
};

}  // namespace zv::ch::test
