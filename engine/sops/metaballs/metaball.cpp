/*
 * Generates a single metaball from parms, with no input. The constructor declares the parms; cook
 * reads them into one metaball::MetaballShape, checks the weight and lets metaball::buildMetaball
 * write the output. The class keeps no state of its own between cooks.
 */
#include "sops/metaballs/metaball.h"

#include <cmath>

#include "geo/metaball/metaball_point.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kMode = "mode";
constexpr const char* kRadius = "rad";
constexpr const char* kCenter = "t";
constexpr const char* kRotate = "r";
constexpr const char* kWeight = "metaweight";
constexpr const char* kKernel = "kernel";
constexpr const char* kExpXY = "expxy";
constexpr const char* kExpZ = "expz";

// Matches the number of the threshold entry in kModeMenu, which readShape compares with the mode;
// field mode is 0 and the default.
constexpr int kThresholdMode = 1;

constexpr MenuEntry kModeMenu[] = {
    {0, "field", "Field Radius"},
    {kThresholdMode, "threshold", "Threshold Radius"},
};

void declareParms(params::ParmsList& list) {
    addMenu(list, kMode, "Mode", kModeMenu, 0);
    const double one[] = {1, 1, 1};
    const double zero[] = {0, 0, 0};
    params::addFloatParm(list, kRadius, "Radius", one, 3).setRange(0, 10, 0, 0);
    params::addFloatParm(list, kCenter, "Center", zero, 3).setRange(-1, 1, 0, 0);
    params::addFloatParm(list, kRotate, "Rotate", zero, 3).setRange(0, 360, 0, 0);
    const double two[] = {2};
    params::addFloatParm(list, kWeight, "Weight", two, 1).setRange(0, 10, 0, 0);
    list.add(params::Template(params::kTypeString, 1, kKernel, "Kernel Function", TrackedString("wyvill")));
    params::addFloatParm(list, kExpXY, "XY Exponent", one, 1).setRange(0, 5, 1, 0);
    params::addFloatParm(list, kExpZ, "Z Exponent", one, 1).setRange(0, 5, 1, 0);
}

// Looks the parm up once and reads its three components, so it suits parms declared with three
// values, such as rad, t and r.
math::Vec3d readVec3(const params::ParmsList& list, const char* name) {
    const params::Parm* a = list.findParm(name);
    return {params::readFloat(a), params::readFloat(a, 1), params::readFloat(a, 2)};
}

metaball::MetaballShape readShape(const params::ParmsList& list) {
    metaball::MetaballShape p;
    p.threshold = params::readInt(list, kMode) == kThresholdMode;
    p.weight = params::readFloat(list, kWeight);
    p.kernelName = params::readText(list, kKernel);
    p.radii = readVec3(list, kRadius);
    p.center = readVec3(list, kCenter);
    p.angles = readVec3(list, kRotate);
    p.expXY = params::readFloat(list, kExpXY);
    p.expZ = params::readFloat(list, kExpZ);
    return p;
}

}  // namespace

Metaball::Metaball(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 0, 1) {
    declareParms(parms());
}

void Metaball::cook() {
    countCook();
    const metaball::MetaballShape shape = readShape(parms());
    // The negated comparison also refuses a weight that is not a number, for which > is false. In
    // threshold mode 1, 0.5 and -1 are refused, while -1.5 and the default of 2 pass; field mode
    // skips the check. It has to stay ahead of writableOutput, or a failed cook would touch the
    // old output.
    if (shape.threshold && !(std::abs(shape.weight) > 1)) {
        failCook(
            "A scale can only be computed to match a threshold radius when the weight is either greater "
            "than 1 or less than -1.");
    }
    metaball::buildMetaball(writableOutput(), shape);
}

TrackedPtr<NodeBase> makeMetaball(const NodeArgs& args) {
    return makeSopNode<Metaball>(args);
}

}  // namespace zv
