/*
 * A fixed table of named inputs, each a piece of JSON that the runner places between the enclosing
 * geo node and the operator in a graph document. The span handed out views static storage, so it
 * stays valid for the whole run.
 */
#include "sources.h"

namespace zv::sweep {

namespace {

// Each piece must define /obj/g/src, the path the operator's inputs are wired to, and have no
// comma at its end, since the runner adds one. Helper nodes such as pts sit beside it under
// /obj/g. The points entry asks for 1732 by 1733, or 3,001,556 points.
const Source kSources[] = {
    {"grid1500", R"({"path": "/obj/g/src", "type": "grid", "parms": {"rows": 1500, "cols": 1500}})"},
    {"grid2000", R"({"path": "/obj/g/src", "type": "grid", "parms": {"rows": 2000, "cols": 2000}})"},
    {"torus1500", R"({"path": "/obj/g/src", "type": "torus", "parms": {"rows": 1500, "cols": 1500}})"},
    {"polyline", R"({"path": "/obj/g/src", "type": "circle", "parms": {"divs": 3000000, "arc": 1}})"},
    {"points", R"({"path": "/obj/g/pts", "type": "grid", "parms": {"rows": 1732, "cols": 1733}}, )"
               R"({"path": "/obj/g/src", "type": "add", "parms": {"keep": 1}, )"
               R"("inputs": [{"input": 0, "from": "/obj/g/pts", "output": 0}]})"},
    // A million closed cubes of six quads, apart from one another.
    {"cubes", R"({"path": "/obj/g/cube", "type": "box", "parms": {"size": [0.005, 0.005, 0.005], )"
              R"("divrate": [2, 2, 2]}}, )"
              R"({"path": "/obj/g/pts", "type": "grid", "parms": {"rows": 1000, "cols": 1000}}, )"
              R"({"path": "/obj/g/src", "type": "copytopoints", "inputs": [)"
              R"({"input": 0, "from": "/obj/g/cube", "output": 0}, )"
              R"({"input": 1, "from": "/obj/g/pts", "output": 0}]})"},
    // 300,000 open polylines of 8 points: the rows of a grid.
    {"curves",
     R"({"path": "/obj/g/src", "type": "grid", "parms": {"rows": 300000, "cols": 8, "surftype": 0}})"},
    {"tris1500",
     R"({"path": "/obj/g/src", "type": "grid", "parms": {"rows": 1500, "cols": 1500, "surftype": 3}})"},
};

}  // namespace

std::span<const Source> sources() {
    return kSources;
}

}  // namespace zv::sweep
