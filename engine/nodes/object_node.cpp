/*
 * Declares the Transform folder of object nodes, reads its values back and composes matrices from
 * them. Parameters are found by name, and a missing or wrongly typed one is tolerated silently, so
 * the names in declareTransformFolder must match those used for reading and writing. Reading runs
 * from xformParms through transformParms and parmTransform to localTransform, while
 * setParmTransform goes the other way and stores through applyXformParms. The pre-transform is
 * kept outside the parameters and multiplied in after them. objectWorldTransform joins both
 * matrices along the parent chain.
 */
#include "nodes/object_node.h"

#include <cstdint>
#include <unordered_set>

#include "core/math/single.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/numeric.h"
#include "nodes/params/shared_menus.h"

namespace zv {

namespace {

const char* const kInputLabels[] = {"parent"};

int32_t readOrder(const NodeBase& node, const char* name) {
    const params::Parm* parm = node.findParm(name);
    if (!parm || !params::isIntegerValued(parm->type) || parm->size < 1) {
        return 0;
    }
    return params::toInt32(parm->evalNumeric(0));
}

// The fallback is 0 for every caller, scales included, so an absent scale would read as 0 and not
// as 1. Rounding to single precision matches what writeFloats stores.
double readFloat(const params::Parm* parm, int32_t i) {
    if (!parm || parm->type != params::kTypeFloat || parm->size <= i) {
        return 0.0;
    }
    return math::nearestFloat(parm->evalNumeric(i));
}

math::Vec3<double> readVector(const NodeBase& node, const char* name) {
    const params::Parm* parm = node.findParm(name);
    return {readFloat(parm, 0), readFloat(parm, 1), readFloat(parm, 2)};
}

// Rounds before storing, so 0.1 is kept as about 0.100000001. With a channel on the second
// component, writing (1, 2, 3) stores 1 and 3 and leaves the second to its channel.
void writeFloats(NodeBase& node, const char* name, const double* values, int32_t count) {
    params::Parm* parm = node.findParm(name);
    if (!parm || parm->type != params::kTypeFloat) {
        return;
    }
    for (int32_t i = 0; i < count && i < parm->size; ++i) {
        const auto slot = static_cast<size_t>(i);
        // An index past the end of channelSlots counts as having no channel.
        if (slot < parm->channelSlots.size() && parm->channelSlots[slot]) {
            continue;
        }
        parm->setNumeric(i, math::nearestFloat(values[i]));
    }
}

void writeVector(NodeBase& node, const char* name, const math::Vec3<double>& v) {
    const double values[] = {v.x, v.y, v.z};
    writeFloats(node, name, values, 3);
}

void addVectorParm(params::ParmsList& list, const char* name, const char* label, double value, double max,
                   bool invisible) {
    const double defaults[] = {value, value, value};
    params::ParmHandle handle = params::addFloatParm(list, name, label, defaults, 3);
    handle.setRange(0.0, max, 0, 0);
    handle.tmpl->invisible = invisible;
}

// The numbers must agree with PreTransformAction in object_parm_edit.cpp, which switches on the
// stored value and not on the token.
constexpr MenuEntry kPreTransformActions[] = {
    {0, "clean", "Clean Transform"},         {1, "cleantrans", "Clean Translates"},
    {2, "cleanrot", "Clean Rotates"},        {3, "cleanscales", "Clean Scales"},
    {4, "extract", "Extract Pre-transform"}, {5, "reset", "Reset Pre-transform"},
};

// Camera and light tabs hide their scale parameters but still declare them, because xformParms
// reads them by name and would get 0 if they were gone.
void declareTransformFolder(params::ParmsList& list, const char* folderName, ObjectNode::TransformTab tab) {
    const bool light = tab == ObjectNode::TransformTab::Light;
    const bool scaleHidden = tab != ObjectNode::TransformTab::Standard;

    params::addFolderParm(list, folderName, "Transform", params::kFolderTabs);
    addMenu(list, "xOrd", "Transform Order", params::kTransformOrder, 0).tmpl->joinNext = true;
    addMenu(list, "rOrd", "Rotate Order", params::kRotateOrder, 0).tmpl->labelNone = true;
    addVectorParm(list, "t", "Translate", 0.0, 10.0, false);
    addVectorParm(list, "r", "Rotate", 0.0, 360.0, false);
    addVectorParm(list, "s", "Scale", 1.0, 10.0, scaleHidden);
    addVectorParm(list, "p", light ? "Pivot" : "Pivot Translate", 0.0, 10.0, light);
    // Without "pr" a light's pivot rotation reads as (0, 0, 0) through the fallback in readFloat.
    if (!light) {
        addVectorParm(list, "pr", "Pivot Rotate", 0.0, 10.0, false);
    }
    // The builder copies the default into its own vector, so the address of a local is enough
    // here.
    const double unit = 1.0;
    params::ParmHandle uniform = params::addFloatParm(list, "scale", "Uniform Scale", &unit, 1);
    uniform.setRange(0.0, 10.0, 0, 0);
    uniform.tmpl->invisible = scaleHidden;
    addMenu(list, "pre_xform", "Modify Pre-Transform", kPreTransformActions, 0);
    params::addToggleParm(list, "keeppos", "Keep Position When Parenting", 0);
    params::addToggleParm(list, "childcomp", "Child Compensation", 0);
    params::addToggleParm(list, "constraints_on", "Enable Constraints", 0);
    list.add(params::Template(params::kTypeString, 1, "constraints_path", "Constraints", TrackedString()))
        .hideWhen("{ constraints_on == 0 }");
    list.endFolder();
}

}  // namespace

// The folder is declared during base construction, so it precedes whatever a subclass constructor
// adds to the same list.
ObjectNode::ObjectNode(uint32_t id, const TrackedString& name, int32_t parentId, const char* folderName,
                       TransformTab tab)
    : ContainerNodeBase(id, name, parentId, 1, 1), tab_(tab) {
    setInputLabels(kInputLabels, 1);
    declareTransformFolder(parms(), folderName, tab);
}

void ObjectNode::setPreTransform(const math::Mat4& m) {
    if (m == preTransform_) {
        return;
    }
    preTransform_ = m;
    dirtyDownstream(dirtyLink());
}

math::XformParms ObjectNode::xformParms() const {
    math::XformParms p;
    p.transformOrder = readOrder(*this, "xOrd");
    p.rotateOrder = readOrder(*this, "rOrd");
    p.translate = readVector(*this, "t");
    p.rotate = readVector(*this, "r");
    p.scale = readVector(*this, "s");
    // The folder has no shear parameter, so any shear in a matrix can't be held by the parameters.
    p.shear = {};
    p.pivot = readVector(*this, "p");
    p.pivotRotate = readVector(*this, "pr");
    p.uniformScale = readFloat(findParm("scale"), 0);
    return p;
}

bool ObjectNode::switchOn(const char* name) const {
    const params::Parm* parm = findParm(name);
    return parm && params::isIntegerValued(parm->type) && parm->size > 0 && parm->evalNumeric(0) != 0.0;
}

// Lights aren't given unit scales here: their stored scales stay in parmTransform until
// localTransform or objectWorldTransform strips the product.
math::XformParms ObjectNode::transformParms() const {
    math::XformParms p = xformParms();
    if (tab_ == TransformTab::Camera) {
        p.scale = {1.0, 1.0, 1.0};
        p.uniformScale = 1.0;
    }
    return p;
}

math::Mat4 ObjectNode::parmTransform() const {
    return math::buildXform(transformParms());
}

// Scale is stripped after the multiplication, so a scale held in the pre-transform goes too.
math::Mat4 ObjectNode::localTransform() const {
    const math::Mat4 local = parmTransform() * preTransform_;
    return tab_ == TransformTab::Standard ? local : math::withoutScale(local);
}

// Starts from the stored parameters because the decomposition needs the current orders and pivot,
// which aren't written back afterwards. Components with a channel keep their value, so the result
// can differ from m.
void ObjectNode::setParmTransform(const math::Mat4& m) {
    math::XformParms p = xformParms();
    math::explodeXform(m, p, true);
    applyXformParms(p);
}

void ObjectNode::applyXformParms(const math::XformParms& p) {
    writeVector(*this, "t", p.translate);
    writeVector(*this, "r", p.rotate);
    writeVector(*this, "s", p.scale);
    writeFloats(*this, "scale", &p.uniformScale, 1);
}

math::Mat4 objectWorldTransform(const NodeBase* node) {
    // The parent chain, nearest first. Connections refuse cycles, but a chain
    // that meets itself again ends there rather than recursing forever.
    TrackedVector<const ObjectNode*> chain;
    std::unordered_set<const NodeBase*, std::hash<const NodeBase*>, std::equal_to<const NodeBase*>,
                       TrackingAllocator<const NodeBase*>>
        seen;
    for (auto* object = dynamic_cast<const ObjectNode*>(node); object && seen.insert(object).second;) {
        chain.push_back(object);
        // Input 0 is the parent; an unconnected input or a source that isn't an object makes the
        // cast null and ends the walk.
        const NodeBase* parent = object->inputCount() > 0 ? object->inputs()[0].source : nullptr;
        object = dynamic_cast<const ObjectNode*>(parent);
    }
    math::Mat4 world;
    // Goes from the topmost ancestor down, since each step needs the finished world matrix of its
    // parent.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const ObjectNode& object = **it;
        world = object.parmTransform() * object.preTransform() * world;
        // Stripping happens at every step and not once at the end. A camera under a null with
        // scale 2 loses that scale, and the camera's own children then start from the unscaled
        // matrix.
        if (object.transformTab() != ObjectNode::TransformTab::Standard) {
            world = math::withoutScale(world);
        }
    }
    return world;
}

}  // namespace zv
