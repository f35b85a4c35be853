/*
 * Labels connected pieces on a copy of the input. cook copies first, settles the attribute name,
 * evaluates the include groups, picks one of four labelling passes and ends with writeLabels.
 * These steps share scratch_: the include and seam steps fill its groups, the labelling pass works
 * on its labels, and writeLabels turns those into an attribute, so their order matters. A bad name
 * or a text that names no group adds a warning and the cook goes on, while a failed pattern ends
 * it.
 */
#include "sops/groups/connectivity.h"

#include <algorithm>
#include <limits>

#include "core/valid_name.h"
#include "geo/groups/connectivity.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gg = geo::groups;

constexpr MenuEntry kConnectTypeMenu[] = {{0, "point", "Point"}, {1, "prim", "Primitive"}};
constexpr MenuEntry kAttribTypeMenu[] = {{0, "int", "Integer"}, {1, "string", "String"}};
constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

void declareParms(params::ParmsList& list) {
    addMenu(list, "connecttype", "Connectivity Type", kConnectTypeMenu, 0);
    params::addStringParm(list, "primincgroup", "Primitive Include Group", "");
    params::addStringParm(list, "pointincgroup", "Point Include Group", "")
        .hideWhen("{ connecttype != point }");
    params::addStringParm(list, "attribname", "Attribute", "class");
    addMenu(list, "attribtype", "Attribute Type", kAttribTypeMenu, 0);
    params::addStringParm(list, "prefix", "Prefix", "piece")
        .disableWhen("{ attribtype != string }")
        .hideWhen("{ attribtype != string }");
    params::ParmHandle varmap = params::addToggleParm(list, "createvarmap", "Create Variable Mapping", 0);
    varmap.tmpl->joinNext = true;
    varmap.tmpl->labelNone = true;
    params::addStringParm(list, "varname", "Local Variable", "").disableWhen("{ createvarmap == 0 }");
    params::addStringParm(list, "seamgroup", "Seam Group", "").disableWhen("{ connecttype == point }");
    params::addToggleParm(list, "byuv", "Use UV Connectivity", 0)
        .disableWhen("{ connecttype == point } { seamgroup != \"\" }");
    params::addStringParm(list, "uvattrib", "UV Attribute", "uv")
        .disableWhen("{ connecttype == point } { seamgroup != \"\" } { byuv == 0 }");
}

// Empty text counts as blank too, because all_of is true for an empty range.
bool isBlank(const TrackedString& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

TrackedString notAGroup(const TrackedString& text) {
    return "'" + text + "' is not a valid group.";
}

}  // namespace

Connectivity::Connectivity(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
}

Connectivity::~Connectivity() = default;

void Connectivity::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

// errorText keeps just the latest warning, since each call overwrites it, while the node gets a
// message from each call.
void Connectivity::warn(const TrackedString& text) {
    errorText() = text;
    addNodeMessage(*this, 0, text);
}

void Connectivity::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    countCook();
    geo::Detail& out = writableOutput();
    if (out.pointCount() > kMaxCount || out.primitiveCount() > kMaxCount || out.vertexCount() > kMaxCount) {
        failCook("Too many elements.");
    }
    const params::ParmsList& list = parms();
    const TrackedString& entered = params::readText(list, "attribname");
    const TrackedString name = gg::validAttributeName(entered);
    // The warning is decided by the text as entered, not by the name derived from it. The cook
    // then goes on with the derived name.
    if (!isValidName(entered)) {
        warn(entered.empty() ? TrackedString("Invalid attribute name \"\".")
                             : "Invalid attribute name " + entered + ".");
    }
    // With this name nothing is labelled or written, and the output stays a plain copy of the
    // input. That keeps piece numbers from replacing the attribute P.
    if (name == "P") {
        return;
    }
    const bool pointMode = params::readInt(list, "connecttype") == 0;
    if (!scratch_) {
        scratch_ = makeTracked<gg::ConnectivityScratch>();
    }
    gg::ConnectivityScratch& s = *scratch_;
    geo::PatternScratch* ps = &usePatternScratch();
    const CookStop stop = cookStop(*this);

    // Evaluates one include pattern into group. The returned flag starts true and is handed to
    // evaluateInclude to change; the labelling passes receive it alongside the group. Text naming
    // no group warns and still returns the flag, whereas a failed pattern leaves through failCook.
    auto include = [&](const char* parm, geo::GroupTypeParm type, geo::AttributeOwner owner,
                       geo::ElementGroup& group) {
        bool all = true;
        const TrackedString& text = params::readText(list, parm);
        const gg::GroupText result = gg::evaluateInclude(out, text, type, owner, group, all, ps, errorText());
        if (result == gg::GroupText::Failed) {
            failCook(errorText().c_str());
        }
        if (result == gg::GroupText::NotAGroup) {
            warn(notAGroup(text));
        }
        return all;
    };
    const bool allPrims =
        include("primincgroup", geo::GroupTypeParm::Prims, geo::AttributeOwner::Primitive, s.primitiveGroup);
    // In primitive mode the point pattern is hidden and is not evaluated either, so a bad pattern
    // left there cannot fail the cook.
    const bool allPoints = pointMode ? include("pointincgroup", geo::GroupTypeParm::Points,
                                               geo::AttributeOwner::Point, s.pointGroup)
                                     : true;

    enum class Variant { Plain, Seams, Uv } variant = Variant::Plain;
    const geo::Attribute* uv = nullptr;
    if (!pointMode) {
        const TrackedString& seams = params::readText(list, "seamgroup");
        // A seam text that is not blank wins over byuv, even if it turns out to name no group:
        // variant is already Seams when the warning is added.
        if (!isBlank(seams)) {
            variant = Variant::Seams;
            const gg::GroupText result = gg::resolveSeams(out, seams, s, ps, errorText(), stop);
            if (result == gg::GroupText::Failed) {
                failCook(errorText().c_str());
            }
            if (result == gg::GroupText::NotAGroup) {
                warn(notAGroup(seams));
            }
        } else if (params::readToggle(list, "byuv")) {
            variant = Variant::Uv;
            const TrackedString& uvName = params::readText(list, "uvattrib");
            uv = out.findAttribute(geo::AttributeOwner::Vertex, uvName);
            // The UV pass takes the attribute by reference, so a missing one must stop the cook
            // here. An attribute of the right name with integer storage is refused in the same
            // way.
            if (!uv || (uv->storage != geo::Storage::Float && uv->storage != geo::Storage::Double)) {
                errorText() = "Missing '" + uvName + "' vertex float attribute from input geometry.";
                failCook(errorText().c_str());
            }
        }
    }

    // One label per element of the class being labelled, reset to -1 because scratch_ may still
    // hold an earlier cook's labels. With 8 points and 6 primitives, point mode makes 8 entries
    // and primitive mode 6.
    s.labels.assign(static_cast<std::size_t>(pointMode ? out.pointCount() : out.primitiveCount()), -1);
    if (pointMode) {
        gg::labelPointPieces(out, s, allPoints, allPrims, stop);
    } else if (variant == Variant::Seams) {
        gg::labelSeamPieces(out, s, allPrims, stop);
    } else if (variant == Variant::Uv) {
        gg::labelUvPieces(out, *uv, s, allPrims, stop);
    } else {
        gg::labelPrimitivePieces(out, s, allPrims, stop);
    }
    const bool asString = params::readInt(list, "attribtype") == 1;
    gg::writeLabels(out, pointMode ? geo::AttributeOwner::Point : geo::AttributeOwner::Primitive, name,
                    asString, params::readText(list, "prefix"), s, stop);
}

TrackedPtr<NodeBase> makeConnectivity(const NodeArgs& args) {
    return makeSopNode<Connectivity>(args);
}

}  // namespace zv
