/*
 * Turns a Selection into the list of units that one run of the sweep cooks. For each chosen
 * operator, a scratch node tells how many inputs to feed and which integer parameters have a top;
 * each chosen source then gives one plain unit and one unit per top. Generator units follow, ready
 * made by generatorUnits(). The text filter and then the shard split run last, over the combined
 * list, so the order in which units are added decides which shard gets them.
 */
#include "cases.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

#include "generators.h"
#include "scratch_node.h"
#include "sources.h"

namespace zv::sweep {

namespace {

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

bool chosen(const std::vector<std::string>& list, std::string_view name) {
    return list.empty() || std::find(list.begin(), list.end(), name) != list.end();
}

// The object `parms` with one more member.
std::string withMember(const std::string& parms, const std::string& member) {
    const size_t close = parms.rfind('}');
    // The search skips blanks and the opening brace, so in "{}" it stops at the closing brace, 1
    // >= 1, and no comma is written; in {"a": 1} it stops at 1, before the brace at 7, and the
    // member follows a comma.
    const bool empty = parms.find_first_not_of(" \t\n{", 0) >= close;
    return parms.substr(0, close) + (empty ? "" : ", ") + member + "}";
}

// An integer parameter at the top of its range.
struct Top {
    std::string name;
    int components;
    int32_t value;
};

// The tops of the type's integer parameters (not menus); those without a
// range maximum are counted in `unbounded`.
std::vector<Top> tops(const ScratchNode& node, int& unbounded) {
    std::vector<Top> out;
    for (const Parm& p : node.parms()) {
        if (p.info.type != ZV_PARMTYPE_INT || p.info.hasChoices) {
            continue;
        }
        if (!p.info.hasRangeMax) {
            ++unbounded;
            continue;
        }
        const double top = p.info.maxIsStrict ? p.info.strictMax : p.info.rangeMax;
        // Clamped before the cast, since converting a double outside the int32_t range is
        // undefined; a maximum of 1e10 becomes 2147483647.
        const auto value = static_cast<int32_t>(std::clamp<double>(std::round(top), INT32_MIN, INT32_MAX));
        out.push_back({p.name, std::max(p.info.size, 1), value});
    }
    return out;
}

// Three components with value 10 give "name": [10, 10, 10]; a single component gives the bare
// number.
std::string topMember(const Top& t) {
    std::string value = std::to_string(t.value);
    if (t.components > 1) {
        std::string tuple;
        for (int i = 0; i < t.components; ++i) {
            tuple += (i ? ", " : "") + value;
        }
        value = "[" + tuple + "]";
    }
    return "\"" + t.name + "\": " + value;
}

}  // namespace

CaseList caseList(const Selection& selection) {
    CaseList list;
    std::vector<Unit> all;
    for (const char* type : kOperators) {
        if (!chosen(selection.ops, type)) {
            continue;
        }
        const ScratchNode node(type);
        const int inputs = std::max(node.inputCount(), 1);
        // Read once per operator, outside the source loop, so `unbounded` counts a parameter once
        // however many sources there are, and before the text and shard filters.
        const std::vector<Top> typeTops = selection.tops ? tops(node, list.unbounded) : std::vector<Top>{};
        for (const Source& s : sources()) {
            if (!chosen(selection.sources, s.name)) {
                continue;
            }
            const std::string name = std::string(type) + " " + s.name;
            all.push_back({{name, type, s.name, selection.parms, inputs}, Family::kPlain, {}, 0});
            // One parameter is raised at a time; the others keep what selection.parms or their
            // defaults give.
            for (const Top& t : typeTops) {
                all.push_back({{name + " " + t.name + "=" + std::to_string(t.value), type, s.name,
                                withMember(selection.parms, topMember(t)), inputs},
                               Family::kTop,
                               {},
                               0});
            }
        }
    }
    if (selection.generators) {
        std::vector<std::string> given;
        for (Unit& unit : generatorUnits()) {
            if (!chosen(selection.ops, unit.c.op)) {
                continue;
            }
            // Given parameters make one case of each generator.
            if (selection.parms != "{}") {
                if (std::find(given.begin(), given.end(), unit.c.op) != given.end()) {
                    continue;
                }
                given.push_back(unit.c.op);
                unit.c.name = unit.c.op;
                unit.c.parms = selection.parms;
                // Without sizes, sized() leaves the given parameters as they are.
                unit.sizes.clear();
            }
            all.push_back(std::move(unit));
        }
    }
    size_t index = 0;
    for (Unit& unit : all) {
        if (unit.c.name.find(selection.text) == std::string::npos) {
            continue;
        }
        // The index advances only for units that pass the text filter, so shards share the kept
        // units in turn: with 5 units and 2 shards, shard 0 takes 0, 2 and 4, shard 1 takes 1 and
        // 3. `shards` must not be 0, and `shard` must lie below it or nothing is kept.
        if (index++ % static_cast<size_t>(selection.shards) == static_cast<size_t>(selection.shard)) {
            list.units.push_back(std::move(unit));
        }
    }
    return list;
}

}  // namespace zv::sweep
