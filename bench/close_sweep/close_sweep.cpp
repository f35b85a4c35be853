// How long a close takes while an operator cooks: every operator of the
// catalog, fed large sources, is closed at several moments of its cook, and
// the time zvCloseSession takes is printed. Run by hand, like the
// benchmarks (scripts/bench.sh sweep).
//
//   zorvan_close_sweep [--ops a,b,...] [--sources s,...] [--at 0.5,1,2,4]
//                      [--parms JSON] [--memory-gb 6] [--list]
//
// Every input of an operator is fed the same source; the generators are
// cooked with large parameters of their own. --parms gives the chosen
// operators parameters (a JSON object) in place of their defaults or of a
// generator's own (the file reader has none: give it {"file": PATH}). A case whose cook ends before
// the first moment is printed as ended, with its cook time.
#include <sys/resource.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "zorvan.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct Source {
    const char* name;
    // Graph nodes below /obj/g; the last one is /obj/g/src.
    const char* nodes;
};

const Source kSources[] = {
    {"grid1500", R"({"path": "/obj/g/src", "type": "grid", "parms": {"rows": 1500, "cols": 1500}})"},
    {"grid2000", R"({"path": "/obj/g/src", "type": "grid", "parms": {"rows": 2000, "cols": 2000}})"},
    {"torus1500", R"({"path": "/obj/g/src", "type": "torus", "parms": {"rows": 1500, "cols": 1500}})"},
    {"polyline", R"({"path": "/obj/g/src", "type": "circle", "parms": {"divs": 3000000, "arc": 1}})"},
    {"points", R"({"path": "/obj/g/pts", "type": "grid", "parms": {"rows": 1732, "cols": 1733}}, )"
               R"({"path": "/obj/g/src", "type": "add", "parms": {"keep": 1}, )"
               R"("inputs": [{"input": 0, "from": "/obj/g/pts", "output": 0}]})"},
};

// The catalog's geometry operators that take inputs.
const char* const kOperators[] = {
    "attribblur",
    "attribcreate",
    "attribdelete",
    "attribpromote",
    "attribrandomize",
    "attribtransfer",
    "attribwrangle",
    "bend",
    "blast",
    "boolean",
    "carve",
    "chain",
    "clip",
    "color",
    "color_gradient",
    "connectivity",
    "convertmeta",
    "copytopoints",
    "copyxform",
    "dissolve",
    "distancealonggeometry",
    "fit",
    "fuse",
    "groupcreate",
    "groupdelete",
    "grouprange",
    "hole",
    "join",
    "maps_baker",
    "matchsize",
    "measure",
    "merge",
    "mountain",
    "normal",
    "null",
    "orientalongcurve",
    "output",
    "pathdeform",
    "peak",
    "pointsfromvolume",
    "polybevel",
    "polyextrude",
    "polyreduce",
    "polywire",
    "ray",
    "remesh",
    "resample",
    "reverse",
    "revolve",
    "scatter",
    "skin",
    "smooth",
    "splitpoints",
    "subdivide",
    "subnet",
    "sweep",
    "switch",
    "texture",
    "thicken",
    "voronoifracture",
    "xform",
    "add",
};

// The generators (and the operators that need no input), each with large
// parameters.
struct Generator {
    const char* name;
    const char* type;
    const char* parms;
};

const Generator kGenerators[] = {
    {"grid6000", "grid", R"({"rows": 6000, "cols": 6000})"},
    {"torus4000", "torus", R"({"rows": 4000, "cols": 4000})"},
    {"sphere4000", "sphere", R"({"type": 1, "rows": 4000, "cols": 4000})"},
    {"tube4000", "tube", R"({"rows": 4000, "cols": 4000})"},
    {"circle30m", "circle", R"({"divs": 30000000})"},
    {"box", "box", R"({"divrate": [300, 300, 300], "dodivs": 1})"},
    {"metaball", "metaball", "{}"},
    {"toy", "toy", "{}"},
    {"scatterbox", "scatter", "{}"},
    {"obj", "file", "{}"},
};

struct Case {
    std::string name;
    std::string nodes;
};

std::string operatorNode(const char* type, const char* parms, int inputs) {
    std::string node = std::string(R"({"path": "/obj/g/op", "type": ")") + type + R"(", "parms": )" + parms;
    if (inputs > 0) {
        node += R"(, "inputs": [)";
        for (int i = 0; i < inputs; ++i) {
            node += (i ? ", " : "") + std::string(R"({"input": )") + std::to_string(i) +
                    R"(, "from": "/obj/g/src", "output": 0})";
        }
        node += "]";
    }
    return node + "}";
}

// The number of inputs of an operator type, read off a scratch node.
int inputCount(const char* type) {
    int32_t id = -1;
    if (zvCreateSession(&id) != ZV_RESULT_SUCCESS) {
        return 0;
    }
    const auto session = static_cast<uint32_t>(id);
    ZV_NodeId geo = -1;
    ZV_NodeId node = -1;
    ZV_NodeInfo info{};
    int count = 0;
    if (zvCreateNode(session, 0, "geo", "g", 0, &geo) == ZV_RESULT_SUCCESS &&
        zvCreateNode(session, geo, type, "op", 0, &node) == ZV_RESULT_SUCCESS &&
        zvGetNodeInfo(session, node, &info) == ZV_RESULT_SUCCESS) {
        count = info.inputCount;
    }
    zvCloseSession(session);
    return count;
}

std::vector<std::string> split(const char* text) {
    std::vector<std::string> out;
    std::string_view rest(text);
    while (!rest.empty()) {
        const size_t comma = std::min(rest.find(','), rest.size());
        if (comma > 0) {
            out.emplace_back(rest.substr(0, comma));
        }
        rest.remove_prefix(std::min(comma + 1, rest.size()));
    }
    return out;
}

bool chosen(const std::vector<std::string>& list, std::string_view name) {
    return list.empty() || std::find(list.begin(), list.end(), name) != list.end();
}

std::vector<Case> cases(const std::vector<std::string>& ops, const std::vector<std::string>& sources,
                        const char* parms) {
    std::vector<Case> out;
    for (const char* type : kOperators) {
        if (!chosen(ops, type)) {
            continue;
        }
        const int inputs = std::max(inputCount(type), 1);
        for (const Source& s : kSources) {
            if (chosen(sources, s.name)) {
                out.push_back({std::string(type) + " " + s.name,
                               std::string(s.nodes) + ", " + operatorNode(type, parms, inputs)});
            }
        }
    }
    for (const Generator& g : kGenerators) {
        if (chosen(ops, g.type) && chosen(sources, g.name)) {
            const char* own = std::string_view(parms) == "{}" ? g.parms : parms;
            out.push_back({std::string(g.type) + " " + g.name, operatorNode(g.type, own, 0)});
        }
    }
    return out;
}

int32_t cookState(uint32_t session, ZV_NodeId node) {
    int32_t state = -1;
    zvGetCookState(session, node, &state);
    return state;
}

// A session with the case loaded and every node but the operator cooked;
// the operator's id, or -1.
ZV_NodeId prepare(const Case& c, uint32_t& session) {
    int32_t id = -1;
    if (zvCreateSession(&id) != ZV_RESULT_SUCCESS) {
        return -1;
    }
    session = static_cast<uint32_t>(id);
    const std::string doc =
        R"({"format": "zorvan.graph", "version": 1, "nodes": [{"path": "/obj/g", "type": "geo"}, )" +
        c.nodes + "]}";
    int32_t count = 0;
    if (zvLoadGraphString(session, doc.c_str(), 0) != ZV_RESULT_SUCCESS ||
        zvComposeChildNodeList(session, 0, -1, -1, 1, &count) != ZV_RESULT_SUCCESS || count < 1) {
        return -1;
    }
    std::vector<ZV_NodeId> ids(static_cast<size_t>(count));
    zvGetComposedChildNodeList(session, 0, ids.data(), count);
    for (size_t i = 0; i + 1 < ids.size(); ++i) {
        ZV_NodeInfo info{};
        if (zvGetNodeInfo(session, ids[i], &info) == ZV_RESULT_SUCCESS && info.childCount == 0) {
            zvCookNode(session, ids[i], nullptr);
            zvWaitCook(session, ids[i], -1);
            if (cookState(session, ids[i]) != 3) {
                return -1;
            }
        }
    }
    return ids.back();
}

// The close's time, the operator closed `at` seconds into its cook; a
// negative value when the cook ended first (its cook time, negated, and its
// final state in ended).
double closeAt(const Case& c, double at, bool& failed, int32_t& ended) {
    uint32_t session = 0;
    const ZV_NodeId op = prepare(c, session);
    failed = op < 0;
    if (failed) {
        zvCloseSession(session);
        return 0;
    }
    const auto start = Clock::now();
    zvCookNode(session, op, nullptr);
    const auto until = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(at));
    while (Clock::now() < until) {
        const int32_t state = cookState(session, op);
        if (state == 3 || state == 4) {
            ended = state;
            const double took = seconds(Clock::now() - start);
            zvCloseSession(session);
            return -took;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto closing = Clock::now();
    zvCloseSession(session);
    return seconds(Clock::now() - closing);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> ops;
    std::vector<std::string> sources;
    std::vector<double> moments = {0.5, 1, 2, 4};
    double memoryGb = 6;
    const char* parms = "{}";
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (arg == "--ops") {
            ops = split(value);
            ++i;
        } else if (arg == "--sources") {
            sources = split(value);
            ++i;
        } else if (arg == "--at") {
            moments.clear();
            for (const std::string& m : split(value)) {
                moments.push_back(std::atof(m.c_str()));
            }
            ++i;
        } else if (arg == "--parms") {
            parms = value;
            ++i;
        } else if (arg == "--memory-gb") {
            memoryGb = std::atof(value);
            ++i;
        } else if (arg == "--list") {
            list = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--ops a,b] [--sources s,t] [--at 0.5,1,2,4] [--parms JSON] [--memory-gb "
                         "6] [--list]\n",
                         argv[0]);
            return 2;
        }
    }
    std::sort(moments.begin(), moments.end());
    if (memoryGb > 0) {
        const auto bytes = static_cast<rlim_t>(memoryGb * 1024 * 1024 * 1024);
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    }
    // The engine writes its session notices to standard output; the table
    // goes to the stream that standard output was.
    FILE* out = fdopen(dup(STDOUT_FILENO), "w");
    if (!out || !std::freopen("/dev/null", "w", stdout)) {
        return 1;
    }
    const std::vector<Case> all = cases(ops, sources, parms);
    if (list) {
        for (const Case& c : all) {
            std::fprintf(out, "%s\n", c.name.c_str());
        }
        return 0;
    }
    std::fprintf(out, "%-36s %10s", "case", "cook");
    for (const double m : moments) {
        std::fprintf(out, " %8.2gs", m);
    }
    std::fprintf(out, " %8s\n", "worst");
    for (const Case& c : all) {
        std::fprintf(out, "%-36s", c.name.c_str());
        std::fflush(out);
        double worst = 0;
        bool ended = false;
        bool failed = false;
        int32_t endState = 0;
        std::string cells;
        for (const double m : moments) {
            const double t = ended ? 0 : closeAt(c, m, failed, endState);
            if (failed) {
                break;
            }
            char cell[32];
            if (ended || t < 0) {
                if (!ended) {
                    std::fprintf(out, " %9.3fs", -t);
                }
                ended = true;
                std::snprintf(cell, sizeof cell, " %9s", "-");
            } else {
                worst = std::max(worst, t);
                std::snprintf(cell, sizeof cell, " %9.3f", t);
            }
            cells += cell;
        }
        if (failed) {
            std::fprintf(out, " the case's inputs did not cook\n");
            continue;
        }
        if (!ended) {
            std::fprintf(out, " %10s", "longer");
        }
        std::fprintf(out, "%s %8.3f%s%s\n", cells.c_str(), worst, worst > 1 ? "  SLOW" : "",
                     endState == 4 ? "  (the cook failed)" : "");
        std::fflush(out);
    }
    return 0;
}
