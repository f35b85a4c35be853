#include "sops/network/xform.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/cook_error.h"
#include "core/math/xform.h"
#include "geo/geo_transform_attribute.h"
#include "nodes/params/builders.h"
#include "nodes/params/parm_access.h"
#include "nodes/params/type_codes.h"
#include "sops/transform_parms.h"

namespace zv {

namespace {

const char* const kInputLabels[] = {"Transform geometry"};

const params::MenuItem kGroupTypes[] = {
    {0, "guess", "Guess from Group"}, {1, "breakpoints", "Breakpoints"}, {2, "edges", "Edges"},
    {3, "points", "Points"},          {4, "prims", "Primitives"},
};

const params::MenuItem kCombineModes[] = {
    {0, "replace", "Replace Existing"},
    {1, "pre", "Pre-Multiply"},
    {2, "post", "Post-Multiply"},
};

params::ParmHandle addString(params::ParmsList& list, const char* name, const char* label,
                             const char* value) {
    return list.add(params::Template(params::kTypeString, 1, name, label, TrackedString(value)));
}

params::ParmHandle addVector(params::ParmsList& list, const char* name, const char* label, double value,
                             double min, double max) {
    const double values[3] = {value, value, value};
    return params::addFloatParm(list, name, label, values, 3).setRange(min, max, 0, 0);
}

int readInt(const params::ParmsList& list, const char* name) {
    const int64_t v = params::ParmAccess(list, name).evalInt(0);
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The float parameter of that name, or null.
params::Parm* floatParm(const NodeBase& node, const char* name) {
    params::Parm* parm = node.findParm(name);
    return parm && parm->type == params::kTypeFloat ? parm : nullptr;
}

}  // namespace

Xform::Xform(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    params::ParmsList& list = parms();
    addString(list, "group", "Group", "");
    params::addMenuParm(list, "grouptype", "Group Type", kGroupTypes, 5, 0);
    addXformOrderMenus(list, "xOrd", "Transform Order", "rOrd", "Rotate Order");
    addVector(list, "t", "Translate", 0, -1, 1);
    addVector(list, "r", "Rotate", 0, 0, 360);
    addVector(list, "s", "Scale", 1, -1, 1);
    addVector(list, "shear", "Shear", 0, 0, 10);
    const double one = 1;
    params::addFloatParm(list, "scale", "Uniform Scale", &one, 1).setRange(0, 10, 0, 0);

    params::addFolderParm(list, "parmgroup_pivotxform", "Pivot Transform", params::kFolderCollapsible);
    addVector(list, "p", "Pivot Translate", 0, -1, 1);
    addVector(list, "pr", "Pivot Rotate", 0, 0, 360);
    list.endFolder();

    params::addFolderParm(list, "parmgroup_prexform", "Pre-Transform", params::kFolderCollapsible);
    addXformOrderMenus(list, "prexform_xOrd", "Pre-Transform Order", "prexform_rOrd", "Pre-Rotate Order");
    addVector(list, "prexform_t", "Pre-Translate", 0, 0, 10);
    addVector(list, "prexform_r", "Pre-Rotate", 0, 0, 10);
    addVector(list, "prexform_s", "Pre-Scale", 1, 0, 10);
    addVector(list, "prexform_shear", "Pre-Shear", 0, 0, 10);
    list.endFolder();

    params::addButtonParm(list, "movecentroid", "Move Centroid to Origin").tmpl->joinNext = true;
    params::addButtonParm(list, "movepivot", "Move Pivot to Centroid");
    addString(list, "attribs", "Attributes", "*");
    params::addToggleParm(list, "updatenmls", "Recompute Point Normals", 0);
    params::addToggleParm(list, "updateaffectednmls", "Recompute Affected Normals", 1)
        .disableWhen("{ updatenmls == 1 }");
    params::addToggleParm(list, "vlength", "Preserve Normal Length", 1).disableWhen("{ updatenmls == 1 }");
    params::addToggleParm(list, "invertxform", "Invert Transformation", 0);
    params::ParmHandle add = params::addToggleParm(list, "addattrib", "Output Attribute", 0);
    add.tmpl->joinNext = true;
    add.tmpl->labelNone = true;
    params::ParmHandle attribute = addString(list, "outputattrib", "Output Attribute", "xform");
    attribute.tmpl->joinNext = true;
    attribute.disableWhen("{ addattrib == 0 }");
    params::ParmHandle combine = params::addMenuParm(list, "outputmerge", "Combine", kCombineModes, 3, 2);
    combine.tmpl->labelNone = true;
    combine.disableWhen("{ addattrib == 0 }");

    setInputLabels(kInputLabels, 1);
}

Xform::~Xform() = default;

void Xform::cook() {
    if (!copyInputGeometry(*this, 0)) {
        throw CookError{"Not enough sources specified."};
    }
    const math::Mat4 main =
        math::buildXform(readXformParms(*this, "xOrd", "rOrd", "t", "r", "s", "shear", "scale", "p", "pr"));
    const math::Mat4 pre =
        math::buildXform(readXformParms(*this, "prexform_xOrd", "prexform_rOrd", "prexform_t", "prexform_r",
                                        "prexform_s", "prexform_shear", nullptr, nullptr, nullptr));
    math::Mat4 x = main * pre;
    const params::ParmsList& list = parms();
    if (params::ParmAccess(list, "invertxform").evalBool(0)) {
        x = math::inverted(x);
    }

    XformTarget target;
    target.group = params::ParmAccess(list, "group").evalString(0);
    target.groupType = readInt(list, "grouptype");
    target.attribs = params::ParmAccess(list, "attribs").evalString(0);
    target.updateNormals = params::ParmAccess(list, "updatenmls").evalBool(0);
    target.updateAffectedNormals = params::ParmAccess(list, "updateaffectednmls").evalBool(0);
    target.preserveNormalLength = params::ParmAccess(list, "vlength").evalBool(0);

    if (!scratch) {
        scratch = makeTracked<XformScratch>();
    }
    if (!patternScratch()) {
        patternScratch() = makeTracked<geo::PatternScratch>();
    }
    if (!transformDetail(*output(), x, target, *scratch, message, *patternScratch())) {
        throw CookError{message.c_str()};
    }

    if (params::ParmAccess(list, "addattrib").evalBool(0)) {
        const TrackedString& name = params::ParmAccess(list, "outputattrib").evalString(0);
        if (!storeXformAttribute(*output(), name, x, readInt(list, "outputmerge"))) {
            throw CookError{"Invalid attribute name."};
        }
    }
}

void Xform::pressButton(const char* name) {
    if (!name) {
        return;
    }
    const bool centroid = std::strcmp(name, "movecentroid") == 0;
    if (!centroid && std::strcmp(name, "movepivot") != 0) {
        return;
    }
    const InputSlot& slot = inputs()[0];
    const auto* source = dynamic_cast<const SopNode*>(slot.source);
    const geo::Detail* input = source ? source->outputGeo(slot.output) : nullptr;
    if (!input) {
        return;
    }
    const math::BBox3<float> box = input->boundingBox();
    if (box.max.x < box.min.x || box.max.y < box.min.y || box.max.z < box.min.z) {
        return;
    }
    float center[3];
    for (int c = 0; c < 3; ++c) {
        center[c] =
            static_cast<float>((static_cast<double>(box.min[c]) + static_cast<double>(box.max[c])) * 0.5);
    }

    params::Parm* pivot = floatParm(*this, "p");
    if (centroid && findParm("t")) {
        params::Parm* translate = floatParm(*this, "t");
        for (int c = 0; c < 3; ++c) {
            if (pivot) {
                pivot->setNumeric(c, center[c]);
            }
            if (translate) {
                translate->setNumeric(c, -center[c]);
            }
        }
        return;
    }
    if (pivot) {
        for (int c = 0; c < 3; ++c) {
            pivot->setNumeric(c, center[c]);
        }
    }
}

void Xform::releaseCookBuffers() {
    scratch.reset();
    SopNode::releaseCookBuffers();
}

}  // namespace zv
