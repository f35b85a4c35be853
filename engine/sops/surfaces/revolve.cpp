#include "sops/surfaces/revolve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/cook_error.h"
#include "core/math/vec3.h"
#include "geo/sweep/element_limit.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_access.h"
#include "nodes/params/template.h"
#include "nodes/params/type_codes.h"
#include "sops/internal_node.h"
#include "sops/sop_factories.h"
#include "sops/surfaces/sweep.h"
#include "sops/surfaces/sweep_parms.h"

namespace zv {

namespace {

using sweep_parms::kPrimTypeMenu;
using sweep_parms::kSurfaceTypeMenu;

const char* const kInputLabels[] = {"Geometry to Revolve"};

constexpr int64_t kClosed = 0;
constexpr int64_t kOpenArc = 1;
constexpr int64_t kClosedArc = 2;
constexpr int32_t kTransformTypeInfo = 7;
constexpr int32_t kPointTypeInfo = 1;
constexpr int64_t kSideSingleCaps = 3;
constexpr int64_t kTangentNone = 4;

constexpr MenuEntry kTypeMenu[] = {
    {0, "closed", "Closed"},
    {1, "openarc", "Open Arc"},
    {2, "closedarc", "Closed Arc"},
};

constexpr const char* kNoUvs = "{ computeuvs == 0 }";
constexpr const char* kNoLengthUvs = "{ computeuvs == 0 } { lengthweighteduvs == 0 }";

params::ParmHandle addString(params::ParmsList& list, const char* name, const char* label, const char* text) {
    return list.add(params::Template(params::kTypeString, 1, name, label, TrackedString(text)));
}

params::ParmHandle addFloats(params::ParmsList& list, const char* name, const char* label,
                             std::initializer_list<double> values, double min, double max,
                             int32_t minStrict = 0) {
    return params::addFloatParm(list, name, label, values.begin(), static_cast<int>(values.size()))
        .setRange(min, max, minStrict, 0);
}

void declareParms(params::ParmsList& list) {
    addString(list, "group", "Primitive Group", "");
    params::addSeparatorParm(list, "sepparm3");
    addFloats(list, "origin", "Origin", {0, 0, 0}, -1, 1);
    addFloats(list, "dir", "Axis Direction", {0, 1, 0}, -1, 1);
    const int divs = 12;
    params::addIntParm(list, "divs", "Divisions", &divs, 1).setRange(1, 50, 1, 0);
    params::addSeparatorParm(list, "sepparm");
    addMenu(list, "type", "Revolve Type", kTypeMenu, 0);
    addFloats(list, "angle", "Start End Angles", {0, 360}, 0, 360);
    params::addSeparatorParm(list, "sepparm2");
    params::ParmHandle surface = addMenu(list, "surftype", "Surface Type", kSurfaceTypeMenu, 5);
    if (surface.tmpl) {
        surface.tmpl->joinNext = true;
    }
    addMenu(list, "primtype", "Primitive Type", kPrimTypeMenu, 0).disableWhen("{ surftype == points }");
    params::addToggleParm(list, "unrollclosedrowcol", "Ensure Unique Seam Vertices", 0)
        .disableWhen("{ surftype == points }");
    params::addToggleParm(list, "swaprowcol", "Swap Rows and Columns", 1);
    params::addToggleParm(list, "reversecrosssections", "Reverse Cross Sections", 0);
    params::addToggleParm(list, "stretcharoundturns", "Stretch Around Turns", 0);
    addFloats(list, "maxstretcharoundturns", "Max Stretch", {10}, 1, 100, 1)
        .disableWhen("{ stretcharoundturns == 0 }");
    params::addToggleParm(list, "cap", "End Caps", 0);
    params::ParmHandle group = params::addToggleParm(list, "addendcapsgroup", "Add End Caps Group", 0);
    if (group.tmpl) {
        group.tmpl->joinNext = true;
        group.tmpl->labelNone = true;
    }
    addString(list, "endcapsgroup", "End Caps Group", "endcaps").disableWhen("{ addendcapsgroup == 0 }");
    params::addFolderParm(list, "uv_folder", "UV Coordinates", params::kFolderSimple);
    params::addToggleParm(list, "computeuvs", "Compute UVs", 1);
    params::addToggleParm(list, "overrideexistinguvs", "Override Any Existing UVs", 0).disableWhen(kNoUvs);
    params::addToggleParm(list, "lengthweighteduvs", "Length-Weighted UVs", 1).disableWhen(kNoUvs);
    params::addToggleParm(list, "normalizeu", "Normalize Computed Us", 1).disableWhen(kNoLengthUvs);
    params::addToggleParm(list, "normalizev", "Normalize Computed Vs", 0).disableWhen(kNoLengthUvs);
    params::addToggleParm(list, "wrapu", "Make Computed Us Wrap Seamlessly", 1)
        .disableWhen("{ computeuvs == 0 } { lengthweighteduvs == 0 } { normalizeu == 1 }");
    params::addToggleParm(list, "wrapv", "Make Computed Vs Wrap Seamlessly", 1)
        .disableWhen("{ computeuvs == 0 } { lengthweighteduvs == 0 } { normalizev == 1 }");
    params::addToggleParm(list, "flipu", "Flip Computed Us", 1).disableWhen(kNoUvs);
    addFloats(list, "uvscale", "UV Scale", {1, 1}, 0, 10).disableWhen(kNoUvs);
    list.endFolder();
}

double readFloat(const params::ParmsList& list, const char* name, int32_t c) {
    return params::ParmAccess(list, name).evalFloat(c);
}

int64_t readInt(const params::ParmsList& list, const char* name) {
    return params::ParmAccess(list, name).evalInt(0);
}

// The backbone's "transform" and "pivot": kept when already of double
// storage and that size, else made anew.
geo::Attribute* pointDoubles(geo::Detail& d, const char* name, int64_t size, int32_t typeInfo) {
    geo::Attribute* a = d.findAttribute(geo::AttributeOwner::Point, name);
    if (a && (a->storage != geo::Storage::Double || a->tupleSize != size)) {
        d.attributes(geo::AttributeOwner::Point).remove(name);
        a = nullptr;
    }
    if (!a) {
        a = d.addAttribute(geo::AttributeOwner::Point, name, geo::Storage::Double, size, typeInfo, nullptr);
    }
    a->typeInfo = typeInfo;
    return a;
}

// The rotation frames of the backbone points, all at the origin; the stop
// is checked every 65536 points.
void writeBackbone(geo::Detail& d, int64_t type, int64_t divs, const math::Vec3d& origin,
                   const math::Vec3d& dir, double start, double end, bool stretch, double maxStretch,
                   const CookStop& stop) {
    const int64_t n = type == kClosed ? divs : type == kOpenArc ? divs + 1 : divs + 2;
    d.clear();
    d.setPointCount(n);
    d.setVertexAndPrimitiveCounts(n, 1);
    for (int64_t v = 0; v < n; ++v) {
        d.setVertexPoint(v, v);
    }
    d.setPrimitive(0, 0, static_cast<int32_t>(n), type != kOpenArc);
    geo::Attribute* transform = pointDoubles(d, "transform", 9, kTransformTypeInfo);
    geo::Attribute* pivot = pointDoubles(d, "pivot", 3, kPointTypeInfo);

    const double length2 = math::lengthSquared(dir);
    const math::Vec3d a = length2 > 0 ? dir / std::sqrt(length2) : math::Vec3d{0, 0, 0};
    const bool axis = length2 > 0;
    const double s0 = start * std::numbers::pi / 180;
    const double delta = end * std::numbers::pi / 180 - s0;
    const double steps = static_cast<double>(divs);
    double half = 0;
    if (type == kClosed) {
        half = divs >= 3 ? std::numbers::pi / steps : 0;
    } else {
        half = delta / (2 * steps);
    }
    const double s = stretch ? std::max(std::fabs(std::cos(half)), 1 / maxStretch) : 1;
    const double k[3][3] = {{0, -a.z, a.y}, {a.z, 0, -a.x}, {-a.y, a.x, 0}};
    for (int64_t i = 0; i < n; ++i) {
        if ((i & 0xffff) == 0xffff) {
            stop.check();
        }
        double theta = 0;
        if (type == kClosed) {
            theta = s0 + 2 * std::numbers::pi * static_cast<double>(i) / steps;
        } else if (type == kOpenArc) {
            theta = s0 + delta * static_cast<double>(i) / steps;
        } else {
            theta = s0 + delta * static_cast<double>(i - 1) / steps;
        }
        const bool onAxis = type == kClosedArc && i == 0;
        const double cosTheta = std::cos(theta);
        const double sinTheta = std::sin(theta);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                const double aa = a[r] * a[c];
                double m = 0;
                if (onAxis) {
                    m = aa;
                } else if (axis) {
                    m = aa + (cosTheta * ((r == c ? 1 : 0) - aa) - sinTheta * k[r][c]) / s;
                } else if (r == 2 && c == 2) {
                    m = cosTheta / s;
                }
                transform->setFromDouble(i, 3 * r + c, m);
            }
        }
        for (int c = 0; c < 3; ++c) {
            pivot->setFromDouble(i, c, origin[c]);
            d.P()->setFromDouble(i, c, static_cast<float>(origin[c]));
        }
    }
}

// Every backbone point carries a copy of a cross section: at least as many
// points as the input's smallest primitive with vertices has (1 for none).
int64_t smallestProfile(const geo::Detail& input) {
    int64_t smallest = 0;
    for (int64_t p = 0; p < input.primitiveCount(); ++p) {
        const int64_t vertices = input.primitiveInfo(p).vertexCount;
        if (vertices > 0 && (smallest == 0 || vertices < smallest)) {
            smallest = vertices;
        }
    }
    return std::max<int64_t>(smallest, 1);
}

}  // namespace

Revolve::Revolve(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Revolve::~Revolve() = default;

void Revolve::cook() {
    geo::Detail& out = writableOutput();
    const geo::Detail* input = inputGeo(0);
    // Thrown as they are: the stored text is that of the last failed
    // private cook.
    if (!input) {
        throw CookError{"Not enough sources specified."};
    }
    const params::ParmsList& list = parms();
    const int64_t type = std::clamp<int64_t>(readInt(list, "type"), kClosed, kClosedArc);
    const int64_t divs = std::max<int64_t>(readInt(list, "divs"), 1);
    if (divs + 2 > geo::sweep::kInputLimit || divs > geo::sweep::kElementLimit / smallestProfile(*input)) {
        throw CookError{"Too many elements."};
    }
    InternalNode<Sweep> inner(id(), strings(), 2);
    const math::Vec3d origin{readFloat(list, "origin", 0), readFloat(list, "origin", 1),
                             readFloat(list, "origin", 2)};
    const math::Vec3d dir{readFloat(list, "dir", 0), readFloat(list, "dir", 1), readFloat(list, "dir", 2)};
    writeBackbone(*inner.sources[0]->output(), type, divs, origin, dir, readFloat(list, "angle", 0),
                  readFloat(list, "angle", 1), readInt(list, "stretcharoundturns") != 0,
                  readFloat(list, "maxstretcharoundturns", 0), cookStop(*this));
    inner.setInput(1, *input);

    inner.setString("crosssectiongroup", 0, params::ParmAccess(list, "group").evalString(0).c_str());
    inner.setNumeric("surfacetype", 0, static_cast<double>(readInt(list, "surftype")));
    inner.setNumeric("reversecrosssections", 0, readInt(list, "reversecrosssections") != 0);
    inner.setNumeric("stretcharoundturns", 0, 0);
    inner.setNumeric("endcaptype", 0, readInt(list, "cap") != 0 ? kSideSingleCaps : 0);
    inner.setNumeric("addendcapsgroup", 0, readInt(list, "addendcapsgroup") != 0);
    inner.setString("endcapsgroup", 0, params::ParmAccess(list, "endcapsgroup").evalString(0).c_str());
    inner.setNumeric("primtype", 0, static_cast<double>(readInt(list, "primtype")));
    inner.setNumeric("unrollclosedrowcol", 0, readInt(list, "unrollclosedrowcol") != 0);
    inner.setNumeric("swaprowcol", 0, readInt(list, "swaprowcol") != 0);
    inner.setNumeric("tangenttype", 0, kTangentNone);
    for (const char* toggle :
         {"computeuvs", "overrideexistinguvs", "lengthweighteduvs", "normalizeu", "normalizev", "flipu"}) {
        inner.setNumeric(toggle, 0, readInt(list, toggle) != 0);
    }
    for (int32_t c = 0; c < 2; ++c) {
        inner.setNumeric("uvscale", c, static_cast<float>(readFloat(list, "uvscale", c)));
    }
    inner.setNumeric("wrapu", 0, readInt(list, "wrapu") != 0);
    inner.setNumeric("wrapv", 0, readInt(list, "wrapv") != 0);

    if (!inner.cook(errorText())) {
        failCook(errorText().c_str());
    }
    out = *inner.output();
    countCook();
}

TrackedPtr<NodeBase> makeRevolve(const NodeArgs& args) {
    return makeSopNode<Revolve>(args);
}

}  // namespace zv
