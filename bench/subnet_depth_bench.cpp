// Cooking subnets nested `depth` deep, a box in the innermost one, after an
// edit of the box: time should grow linearly with the depth (800 against 100
// about 8 times).
#include <benchmark/benchmark.h>

#include <mutex>

#include "nodes/params/parm.h"
#include "session/session.h"

namespace {

struct NestedSubnets {
    explicit NestedSubnets(int depth) : session(12) {
        std::lock_guard hold(session.apiMutex());
        session.createNode(0, "geo", "g", false, &top);
        int32_t parent = top;
        for (int i = 0; i < depth; ++i) {
            int32_t subnet = -1;
            session.createNode(parent, "subnet", "s", false, &subnet);
            parent = subnet;
        }
        session.createNode(parent, "box", "b", false, &box);
    }

    void editAndCook(double size) {
        {
            std::lock_guard hold(session.apiMutex());
            session.getNode(box)->findParm("scale")->setNumeric(0, size);
        }
        session.cook(top, nullptr);
        session.waitCook(top, -1);
    }

    zv::Session session;
    int32_t top = -1;
    int32_t box = -1;
};

void BM_CookNestedSubnets(benchmark::State& state) {
    NestedSubnets net(static_cast<int>(state.range(0)));
    double size = 1.0;
    net.editAndCook(size);
    for (auto _ : state) {
        size = size == 1.0 ? 2.0 : 1.0;
        net.editAndCook(size);
    }
    state.counters["depth"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CookNestedSubnets)->Arg(100)->Arg(800)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
