// Every geometry operator of the catalog, cooked on a small input in new
// sessions of one process, gives the same geometry bit for bit: whatever the
// process allocated and cooked before, whatever sessions it holds open, in
// whatever order the operators cook and on any thread count.

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "capi/session_table.h"
#include "core/detail.h"
#include "nodes/sop_node.h"
#include "session/operator_catalog.h"
#include "support/detail_digest.h"
#include "support/scratch_files.h"
#include "zorvan.h"

namespace zv {
namespace {

// The nodes an operator may take its inputs from, each after those it takes
// its own inputs from. "{obj}" in a body stands for the object's path. The mesh
// and the curve span more than one page of elements, so that page loops
// split between threads.
struct Source {
    const char* name;
    const char* body;
};

const std::vector<Source>& sources() {
    static const std::vector<Source> nodes = {
        {"sphere", R"("type": "sphere", "parms": {"rows": 24, "cols": 48})"},
        {"uv", R"("type": "texture", "inputs": [{"input": 0, "from": "{obj}/sphere", "output": 0}])"},
        {"pointattribs",
         R"("type": "attribwrangle", "parms": {"snippet": "v@Cd = set(@P.x, @P.y, @P.z); i@id = @ptnum; )"
         R"(s@piece = \"bottom\"; if (@P.y > 0) { s@piece = \"top\"; setpointgroup(0, \"top\", @ptnum, 1); }"}, )"
         R"("inputs": [{"input": 0, "from": "{obj}/uv", "output": 0}])"},
        {"mesh", R"("type": "attribwrangle", "parms": {"class": 1, "snippet": "i@part = @primnum % 3; )"
                 R"(if (@primnum % 2 == 0) setprimgroup(0, \"even\", @primnum, 1);"}, )"
                 R"("inputs": [{"input": 0, "from": "{obj}/pointattribs", "output": 0}])"},
        {"solid", R"("type": "box", "parms": {"divrate": [2, 3, 2], "t": [0.5, 0.3, 0.1]})"},
        {"box", R"("type": "box", "parms": {"divrate": [3, 3, 3]})"},
        {"ball", R"("type": "sphere", "parms": {"rows": 7, "cols": 10, "t": [0.5, 0.3, 0]})"},
        {"polyline", R"("type": "add", "parms": {"points": 5, "pt0": [0, 0, 0], "pt1": [1, 0.2, 0], )"
                     R"("pt2": [2, 0.5, 0.3], "pt3": [3, 0.4, 0.6], "pt4": [4, 0, 1], "prims": 1, )"
                     R"("prim0": "0 1 2 3 4"})"},
        {"curve", R"("type": "resample", "parms": {"length": 0.004}, )"
                  R"("inputs": [{"input": 0, "from": "{obj}/polyline", "output": 0}])"},
        {"curves", R"("type": "add", "parms": {"points": 8, "pt0": [0, 0, 0], "pt1": [1, 0.1, 0], )"
                   R"("pt2": [2, 0, 0.1], "pt3": [3, 0.2, 0], "pt4": [0, 0.1, 1], "pt5": [1, 0, 1.2], )"
                   R"("pt6": [2, 0.3, 1], "pt7": [3, 0, 1.1], "prims": 2, "prim0": "0 1 2 3", )"
                   R"("prim1": "4 5 6 7"})"},
        {"section", R"("type": "circle", "parms": {"rad": [0.2, 0.1]})"},
        {"points", R"("type": "add", "parms": {"points": 4, "pt0": [0, 0, 0], "pt1": [0.5, 0, 0], )"
                   R"("pt2": [0, 0.5, 0.2], "pt3": [0.3, 0.3, 0.3]})"},
        {"metaballs", R"("type": "metaball")"},
    };
    return nodes;
}

// Operators that need inputs or settings other than the default: the mesh
// on the first input and the solid on the second. Generators cook without
// their bounding input.
struct Setup {
    std::vector<const char*> inputs;
    std::string parms;
};

std::map<std::string, Setup> setups(const std::string& objFile) {
    return {
        {"add",
         {{},
          R"("points": 3, "pt0": [0, 0, 0], "pt1": [1, 0, 0], "pt2": [0, 1, 0], "prims": 1, )"
          R"("prim0": "0 1 2")"}},
        {"blast", {{"mesh"}, R"("group": "0-99")"}},
        {"boolean", {{"box", "ball"}, R"("resolvea": 0)"}},
        {"box", {{}, ""}},
        {"carve", {{"curve"}, ""}},
        {"chain", {{"solid", "curve"}, ""}},
        {"convertmeta", {{"metaballs"}, ""}},
        {"copytopoints", {{"solid", "points"}, ""}},
        {"dissolve", {{"mesh"}, R"("group": "p100-101 p200-201")"}},
        {"file", {{}, R"("file": ")" + objFile + R"(")"}},
        {"fit", {{"curve"}, ""}},
        {"join", {{"curves"}, ""}},
        {"object_merge", {{}, R"("numobj": 1, "objpath1": "../mesh")"}},
        {"orientalongcurve", {{"curve"}, ""}},
        {"pathdeform", {{"mesh", "curve"}, ""}},
        {"polyextrude", {{"mesh"}, R"("group": "0-599", "dist": 0.2, "inset": 0.05)"}},
        {"polyreduce", {{"mesh"}, R"("percentage": 50)"}},
        {"polywire", {{"curve"}, ""}},
        {"resample", {{"curve"}, ""}},
        {"revolve", {{"curve"}, ""}},
        {"skin", {{"curves"}, ""}},
        {"sphere", {{}, ""}},
        {"sweep", {{"curve", "section"}, ""}},
        {"toy", {{}, R"("lod": 2)"}},
        {"tube", {{}, ""}},
        {"voronoifracture", {{"mesh", "points"}, ""}},
    };
}

// Digest of the geometry with its curve orders and knots, or of the failure.
uint64_t digestOf(const geo::Detail* d, int32_t state) {
    uint64_t h = d ? test::digestOf(*d) : 0;
    auto add = [&h](uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            h = (h ^ ((v >> (8 * i)) & 0xff)) * 0x100000001b3ull;
        }
    };
    add(static_cast<uint64_t>(state));
    if (d && d->hasCurveData()) {
        for (int64_t p = 0; p < d->primitiveCount(); ++p) {
            add(static_cast<uint64_t>(d->primitiveOrder(p)));
            const int64_t start = d->primKnotStart.get(p, 0);
            const int64_t count = d->primKnotCount.get(p, 0);
            for (int64_t k = 0; k < count; ++k) {
                const double knot = d->knots.get(start + k, 0);
                uint64_t bits = 0;
                std::memcpy(&bits, &knot, sizeof bits);
                add(bits);
            }
        }
    }
    return h;
}

struct Operator {
    std::string type;
    std::vector<std::string> inputs;
    std::string parms;
};

// Every available geometry operator with the inputs it is cooked on.
std::vector<Operator> catalog(const std::string& objFile) {
    std::vector<Operator> out;
    StringsTable strings;
    const std::map<std::string, Setup> table = setups(objFile);
    for (const OperatorType& type : operatorTypes()) {
        if (type.level != OperatorLevel::Sop || !type.factory) {
            continue;
        }
        Operator op{type.name, {}, ""};
        const auto found = table.find(op.type);
        if (found != table.end()) {
            op.inputs.assign(found->second.inputs.begin(), found->second.inputs.end());
            op.parms = found->second.parms;
        } else {
            const TrackedString name("probe");
            const TrackedPtr<NodeBase> node = type.factory(NodeArgs{0, name, &strings, 0});
            const char* defaults[] = {"mesh", "solid"};
            for (int32_t i = 0; i < std::min(node->inputCount(), 2); ++i) {
                op.inputs.emplace_back(defaults[i]);
            }
        }
        out.push_back(std::move(op));
    }
    return out;
}

// The operator's object "/obj/op" with the operator "op" and the sources it
// needs, beside "/obj/warmup", a Boolean whose size changes with the round.
std::string document(const Operator& op, int round) {
    const std::string divisions = std::to_string(2 + round);
    std::string doc =
        R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/warmup", "type": "geo"}, )"
        R"({"path": "/obj/warmup/a", "type": "box", "parms": {"divrate": [2, 2, 2]}}, )"
        R"({"path": "/obj/warmup/b", "type": "box", "parms": {"divrate": [)" +
        divisions + ", 2, " + divisions +
        R"(], "t": [0.3, 0.2, 0.1]}}, {"path": "/obj/warmup/op", "type": "boolean", )"
        R"("inputs": [{"input": 0, "from": "/obj/warmup/a", "output": 0}, )"
        R"({"input": 1, "from": "/obj/warmup/b", "output": 0}]}, {"path": "/obj/op", "type": "geo"})";
    // The sources that the inputs and the settings name, then those that
    // these name, back through the list.
    std::string wanted = op.parms;
    for (const std::string& input : op.inputs) {
        wanted += " {obj}/" + input + "\"";
    }
    const std::vector<Source>& all = sources();
    for (auto source = all.rbegin(); source != all.rend(); ++source) {
        if (wanted.find("/" + std::string(source->name) + "\"") != std::string::npos) {
            wanted += source->body;
        }
    }
    for (const Source& source : all) {
        if (wanted.find("/" + std::string(source.name) + "\"") == std::string::npos) {
            continue;
        }
        std::string body = source.body;
        for (size_t at = body.find("{obj}"); at != std::string::npos; at = body.find("{obj}", at)) {
            body.replace(at, 5, "/obj/op");
        }
        doc += R"(, {"path": "/obj/op/)" + std::string(source.name) + R"(", )" + body + "}";
    }
    std::string inputs;
    for (size_t i = 0; i < op.inputs.size(); ++i) {
        inputs += (i ? ", " : "") + std::string(R"({"input": )") + std::to_string(i) +
                  R"(, "from": "/obj/op/)" + op.inputs[i] + R"(", "output": 0})";
    }
    return doc + R"(, {"path": "/obj/op/op", "type": ")" + op.type + R"(", "parms": {)" + op.parms +
           R"(}, "inputs": [)" + inputs + "]}]}";
}

// Allocations of many sizes on the test's thread, some kept to the end.
void unrelatedAllocations(std::vector<std::unique_ptr<char[]>>& held, int round) {
    for (int i = 0; i < 200 + 97 * round; ++i) {
        held.emplace_back(new char[static_cast<size_t>(16 + (i * 7919 + round * 104729) % 20000)]);
    }
    for (size_t i = 0; i < held.size(); i += 2 + static_cast<size_t>(round)) {
        held[i].reset();
    }
}

// A session kept open through the later rounds, with a cooked network.
uint32_t bystander(int round) {
    int32_t id = -1;
    EXPECT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
    const auto session = static_cast<uint32_t>(id);
    const std::string doc =
        R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"}, )"
        R"({"path": "/obj/g/t", "type": "torus", "parms": {"rows": )" +
        std::to_string(5 + 3 * round) + R"(}}]})";
    EXPECT_EQ(zvLoadGraphString(session, doc.c_str(), 1), ZV_RESULT_SUCCESS);
    return session;
}

ZV_NodeId nodeAt(uint32_t session, const char* path) {
    const std::shared_ptr<Session> s = capi::sessionTable().find(session);
    std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
    const NodeBase* node = s->resolveNodePathLocked(s->getNodeLocked(0), path);
    return node ? s->nodeIdLocked(node) : -1;
}

int32_t cook(uint32_t session, ZV_NodeId node) {
    EXPECT_EQ(zvCookNode(session, node, nullptr), ZV_RESULT_SUCCESS);
    EXPECT_EQ(zvWaitCook(session, node, -1), ZV_RESULT_SUCCESS);
    int32_t state = -1;
    EXPECT_EQ(zvGetCookState(session, node, &state), ZV_RESULT_SUCCESS);
    return state;
}

// The digest of the operator cooked in a new session after the warm-up,
// which lays out the heap of the session's cook thread its own way.
uint64_t cookInNewSession(const Operator& op, int round) {
    int32_t id = -1;
    EXPECT_EQ(zvCreateSession(&id), ZV_RESULT_SUCCESS);
    const auto session = static_cast<uint32_t>(id);
    EXPECT_EQ(zvLoadGraphString(session, document(op, round).c_str(), 0), ZV_RESULT_SUCCESS) << op.type;
    EXPECT_EQ(cook(session, nodeAt(session, "/obj/warmup/op")), 3) << op.type;
    const ZV_NodeId node = nodeAt(session, "/obj/op/op");
    const int32_t state = cook(session, node);
    EXPECT_EQ(state, 3) << op.type << " fails on its input";
    uint64_t digest = 0;
    {
        const std::shared_ptr<Session> s = capi::sessionTable().find(session);
        std::lock_guard<std::recursive_mutex> lock(s->apiMutex());
        const auto* sop = dynamic_cast<const SopNode*>(s->getNodeLocked(node));
        EXPECT_NE(sop, nullptr) << op.type;
        digest = digestOf(sop ? sop->outputGeo(0) : nullptr, state);
    }
    EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS);
    return digest;
}

TEST(CatalogDeterminism, EveryOperatorGivesTheSameGeometryInEverySession) {
    test::ScratchDir dir;
    const std::string objFile = dir.file("faces.obj");
    {
        std::ofstream out(objFile);
        out << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 0.5 1\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
               "f 1/1 2/2 3/3 4/4\nf 1/1 2/2 5/3\nf 2/2 3/3 5/4\n";
    }
    const std::vector<Operator> ops = catalog(objFile);
    ASSERT_GT(ops.size(), 60u);
    // The thread limit of each round; none for no limit.
    const std::optional<size_t> limits[] = {std::nullopt, 1, 3, 2};
    std::vector<std::unique_ptr<char[]>> held;
    std::vector<uint32_t> open;
    std::map<std::string, uint64_t> first;
    for (int round = 0; round < 4; ++round) {
        unrelatedAllocations(held, round);
        open.push_back(bystander(round));
        std::optional<tbb::global_control> limit;
        if (limits[round]) {
            limit.emplace(tbb::global_control::max_allowed_parallelism, *limits[round]);
        }
        // Odd rounds cook the catalog backwards.
        for (size_t i = 0; i < ops.size(); ++i) {
            const Operator& op = ops[round % 2 == 1 ? ops.size() - 1 - i : i];
            const uint64_t digest = cookInNewSession(op, round);
            if (round == 0) {
                first[op.type] = digest;
            } else {
                EXPECT_EQ(digest, first[op.type]) << op.type << " in round " << round;
            }
        }
    }
    for (uint32_t session : open) {
        EXPECT_EQ(zvCloseSession(session), ZV_RESULT_SUCCESS);
    }
}

}  // namespace
}  // namespace zv
