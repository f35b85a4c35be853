#include "generators.h"

#include <array>
#include <string_view>

#include "scratch_node.h"

namespace zv::sweep {

namespace {

// The primitive-type and connectivity menus of the generators.
const char* const kTypeMenus[] = {"type", "surftype"};

struct Generator {
    const char* type;
    // A parameter set besides the menus, or null.
    const char* parm;
    int value;
    // The parameters that set its size; those that a menu entry disables are left out.
    std::array<const char*, 3> sizes;
    // The size the search starts from.
    int start;
};

const Generator kGenerators[] = {
    {"grid", nullptr, 0, {"rows", "cols"}, 256},
    {"torus", nullptr, 0, {"rows", "cols"}, 256},
    {"sphere", nullptr, 0, {"freq", "rows", "cols"}, 64},
    {"tube", nullptr, 0, {"rows", "cols"}, 256},
    {"tube", "cap", 1, {"rows", "cols"}, 256},
    {"circle", nullptr, 0, {"divs"}, 65536},
    {"box", nullptr, 0, {"divrate"}, 64},
    {"metaball", nullptr, 0, {}, 0},
    {"toy", nullptr, 0, {}, 0},
    {"file", nullptr, 0, {}, 0},
};

const Parm* find(const std::vector<Parm>& parms, std::string_view name) {
    for (const Parm& p : parms) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

// `name`: `value` added to a case's name and to its parameters' members.
void add(Case& c, std::string& members, const std::string& name, const std::string& value,
         const std::string& shown) {
    c.name += " " + name + "=" + shown;
    members += (members.empty() ? "\"" : ", \"") + name + "\": " + value;
}

// The units of each combination of the menus' entries from menu `m` on, the
// menus before it set on the node and in `c`; a disabled or one-entry menu
// keeps its value and is not named.
void combine(ScratchNode& node, size_t m, const Case& c, const std::string& members, const Generator& g,
             std::vector<Unit>& out) {
    const std::vector<Parm> parms = node.parms();
    if (m < std::size(kTypeMenus)) {
        const Parm* menu = find(parms, kTypeMenus[m]);
        const std::vector<std::string> tokens = menu ? node.tokens(*menu) : std::vector<std::string>{};
        if (!menu || menu->info.disabled || tokens.size() < 2) {
            combine(node, m + 1, c, members, g, out);
            return;
        }
        const int32_t was = node.intValue(*menu);
        for (size_t v = 0; v < tokens.size(); ++v) {
            node.setInt(*menu, static_cast<int32_t>(v));
            Case next = c;
            std::string nextMembers = members;
            add(next, nextMembers, menu->name, std::to_string(v), tokens[v]);
            combine(node, m + 1, next, nextMembers, g, out);
        }
        node.setInt(*menu, was);
        return;
    }
    Unit unit;
    unit.c = c;
    unit.family = Family::kGenerator;
    unit.c.parms = "{" + members + "}";
    for (const char* size : g.sizes) {
        const Parm* p = size ? find(parms, size) : nullptr;
        if (p && !p->info.disabled) {
            unit.sizes.push_back({p->name, p->info.size});
        }
    }
    unit.start = g.start;
    out.push_back(std::move(unit));
}

}  // namespace

std::vector<Unit> generatorUnits() {
    std::vector<Unit> out;
    for (const Generator& g : kGenerators) {
        ScratchNode node(g.type);
        if (!node.ok()) {
            continue;
        }
        Case c{g.type, g.type, "", "", 0};
        std::string members;
        if (g.parm) {
            const std::vector<Parm> parms = node.parms();
            const Parm* p = find(parms, g.parm);
            if (!p) {
                continue;
            }
            node.setInt(*p, g.value);
            add(c, members, g.parm, std::to_string(g.value), std::to_string(g.value));
        }
        combine(node, 0, c, members, g, out);
    }
    return out;
}

bool isGenerator(const std::string& type) {
    for (const Generator& g : kGenerators) {
        if (type == g.type) {
            return true;
        }
    }
    return false;
}

Case sized(const Unit& unit, int size) {
    Case c = unit.c;
    std::string members = c.parms.substr(1, c.parms.size() - 2);
    for (const SizeParm& s : unit.sizes) {
        std::string value = std::to_string(size);
        if (s.components > 1) {
            std::string tuple;
            for (int i = 0; i < s.components; ++i) {
                tuple += (i ? ", " : "") + std::to_string(size);
            }
            value = "[" + tuple + "]";
        }
        add(c, members, s.name, value, std::to_string(size));
    }
    c.parms = "{" + members + "}";
    return c;
}

}  // namespace zv::sweep
