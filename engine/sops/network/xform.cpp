/*
 * Transforms a copy of the input by one matrix built from the parameters. declareParms creates the
 * parameters, readParms gathers them into a CookParms, and cook copies input 0 to the output,
 * transforms that copy in place and may then store the same matrix as an attribute. pressButton
 * works apart from the cook: it measures the input's bounding box and writes pivot and translation
 * back into the parameters. The scratch buffers outlive a cook and go when releaseCookBuffers is
 * called.
 */
#include "sops/network/xform.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/math/xform.h"
#include "geo/transform/geo_transform_attribute.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"
#include "sops/transform_parms.h"

namespace zv {

namespace {

constexpr const char* kGroup = "group";
constexpr const char* kGroupType = "grouptype";
constexpr const char* kTranslate = "t";
constexpr const char* kPivot = "p";
constexpr const char* kPreOrder = "prexform_xOrd";
constexpr const char* kPreRotateOrder = "prexform_rOrd";
constexpr const char* kPreTranslate = "prexform_t";
constexpr const char* kPreRotate = "prexform_r";
constexpr const char* kPreScale = "prexform_s";
constexpr const char* kPreShear = "prexform_shear";
constexpr const char* kMoveCentroid = "movecentroid";
constexpr const char* kMovePivot = "movepivot";
constexpr const char* kAttribs = "attribs";
constexpr const char* kUpdateNormals = "updatenmls";
constexpr const char* kUpdateAffectedNormals = "updateaffectednmls";
constexpr const char* kPreserveNormalLength = "vlength";
constexpr const char* kInvert = "invertxform";
constexpr const char* kAddAttribute = "addattrib";
constexpr const char* kOutputAttribute = "outputattrib";
constexpr const char* kCombine = "outputmerge";

const char* const kInputLabels[] = {"Transform geometry"};

// One cook's reading of the parameters. xform is already the final matrix, with pre-transform and
// inversion included, so cook uses it for the geometry and the attribute alike.
struct CookParms {
    math::Mat4 xform;
    XformTarget target;
    bool addAttribute = false;
    TrackedString attributeName;
    int combine = 0;
};

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group", "");
    addMenu(list, kGroupType, "Group Type", params::kBreakpointGroupType, 0);
    addXformBlock(list);

    params::addFolderParm(list, "parmgroup_prexform", "Pre-Transform", params::kFolderCollapsible);
    addXformOrderMenus(list, kPreOrder, "Pre-Transform Order", kPreRotateOrder, "Pre-Rotate Order");
    params::addFloatParm(list, kPreTranslate, "Pre-Translate", {0, 0, 0}).setRange(0, 10, 0, 0);
    params::addFloatParm(list, kPreRotate, "Pre-Rotate", {0, 0, 0}).setRange(0, 10, 0, 0);
    params::addFloatParm(list, kPreScale, "Pre-Scale", {1, 1, 1}).setRange(0, 10, 0, 0);
    params::addFloatParm(list, kPreShear, "Pre-Shear", {0, 0, 0}).setRange(0, 10, 0, 0);
    list.endFolder();

    params::addButtonParm(list, kMoveCentroid, "Move Centroid to Origin").tmpl->joinNext = true;
    params::addButtonParm(list, kMovePivot, "Move Pivot to Centroid");
    params::addStringParm(list, kAttribs, "Attributes", "*");
    params::addToggleParm(list, kUpdateNormals, "Recompute Point Normals", 0);
    // The conditions belong to the declaration only: readParms passes both toggles on whatever
    // updatenmls says.
    params::addToggleParm(list, kUpdateAffectedNormals, "Recompute Affected Normals", 1)
        .disableWhen("{ updatenmls == 1 }");
    params::addToggleParm(list, kPreserveNormalLength, "Preserve Normal Length", 1)
        .disableWhen("{ updatenmls == 1 }");
    params::addToggleParm(list, kInvert, "Invert Transformation", 0);
    params::ParmHandle add = params::addToggleParm(list, kAddAttribute, "Output Attribute", 0);
    add.tmpl->joinNext = true;
    add.tmpl->labelNone = true;
    params::ParmHandle attribute = params::addStringParm(list, kOutputAttribute, "Output Attribute", "xform");
    attribute.tmpl->joinNext = true;
    attribute.disableWhen("{ addattrib == 0 }");
    params::ParmHandle combine = addMenu(list, kCombine, "Combine", params::kXformCombine, 2);
    combine.tmpl->labelNone = true;
    combine.disableWhen("{ addattrib == 0 }");
}

// The whole transform: the main transform after the pre-transform,
// inverted when asked.
CookParms readParms(const SopNode& node) {
    const params::ParmsList& list = node.parms();
    CookParms p;
    const math::Mat4 main = math::buildXform(readXformBlock(node));
    // The pre-transform declares just orders, translate, rotate, scale and shear, so the last
    // three parameter names are null.
    const math::Mat4 pre =
        math::buildXform(readXformParms(node, kPreOrder, kPreRotateOrder, kPreTranslate, kPreRotate,
                                        kPreScale, kPreShear, nullptr, nullptr, nullptr));
    // Matrix products do not commute, so the order of the factors is part of the result. The
    // inversion follows the product and so undoes both transforms together, not the main one
    // alone.
    p.xform = main * pre;
    if (params::readToggle(list, kInvert)) {
        p.xform = math::inverted(p.xform);
    }
    p.target.group = params::readText(list, kGroup);
    p.target.groupType = params::readInt32(list, kGroupType);
    p.target.attribs = params::readText(list, kAttribs);
    p.target.updateNormals = params::readToggle(list, kUpdateNormals);
    p.target.updateAffectedNormals = params::readToggle(list, kUpdateAffectedNormals);
    p.target.preserveNormalLength = params::readToggle(list, kPreserveNormalLength);
    p.addAttribute = params::readToggle(list, kAddAttribute);
    p.attributeName = params::readText(list, kOutputAttribute);
    p.combine = params::readInt32(list, kCombine);
    return p;
}

// The float parameter of that name, or null.
params::Parm* floatParm(const NodeBase& node, const char* name) {
    // A parameter of another type counts as missing, so callers need one null check before
    // setNumeric.
    params::Parm* parm = node.findParm(name);
    return parm && parm->type == params::kTypeFloat ? parm : nullptr;
}

}  // namespace

Xform::Xform(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
    setInputLabels(kInputLabels, 1);
}

Xform::~Xform() = default;

void Xform::cook() {
    // The copy has to come first because transformDetail and storeXformAttribute both change the
    // output in place.
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    const CookParms p = readParms(*this);
    // Made on the first cook and again after releaseCookBuffers, otherwise reused.
    if (!scratch_) {
        scratch_ = makeTracked<XformScratch>();
    }
    // transformDetail gets errorText() to write its message into, and a false result passes that
    // message to failCook.
    if (!transformDetail(*output(), p.xform, p.target, *scratch_, errorText(), usePatternScratch())) {
        failCook(errorText().c_str());
    }
    // The attribute is stored only after the geometry was transformed, and its name is judged only
    // when addattrib is on.
    if (p.addAttribute && !storeXformAttribute(*output(), p.attributeName, p.xform, p.combine)) {
        failCook("Invalid attribute name.");
    }
}

void Xform::pressButton(const char* name) {
    if (!name) {
        return;
    }
    const bool centroid = std::strcmp(name, kMoveCentroid) == 0;
    if (!centroid && std::strcmp(name, kMovePivot) != 0) {
        return;
    }
    const geo::Detail* input = inputGeo(0);
    if (!input) {
        return;
    }
    const math::BBox3<float> box = input->boundingBox();
    // A box whose maximum lies below its minimum on some axis has no centre, so the parameters
    // stay untouched; a flat box, with both equal, still passes.
    if (box.max.x < box.min.x || box.max.y < box.min.y || box.max.z < box.min.z) {
        return;
    }
    float center[3];
    // Adding in double keeps two large floats from overflowing before the halving; limits of 1 and
    // 4 give 2.5.
    for (int c = 0; c < 3; ++c) {
        center[c] =
            static_cast<float>((static_cast<double>(box.min[c]) + static_cast<double>(box.max[c])) * 0.5);
    }

    params::Parm* pivot = floatParm(*this, kPivot);
    // For a centre of (2, 1, 5) the pivot becomes (2, 1, 5) and the translation (-2, -1, -5).
    // Without a parameter named t the centroid button falls through and sets the pivot only; with
    // a t that is not a float, the pivot is set here and the translation is skipped.
    if (centroid && findParm(kTranslate)) {
        params::Parm* translate = floatParm(*this, kTranslate);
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
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

TrackedPtr<NodeBase> makeXform(const NodeArgs& args) {
    return makeSopNode<Xform>(args);
}

}  // namespace zv
