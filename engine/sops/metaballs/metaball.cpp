#include "sops/metaballs/metaball.h"

#include <cmath>

#include "core/attribute.h"
#include "core/math/mat4.h"
#include "core/math/xform.h"
#include "core/type_info.h"
#include "geo/metaball/metaball_field.h"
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

constexpr int kThresholdMode = 1;
constexpr int kBisectionSteps = 100;

constexpr MenuEntry kModeMenu[] = {
    {0, "field", "Field Radius"},
    {kThresholdMode, "threshold", "Threshold Radius"},
};

struct CookParms {
    bool threshold = false;
    double weight = 0;
    TrackedString kernelName;
    math::Vec3d radii{0, 0, 0};
    math::Vec3d center{0, 0, 0};
    math::Vec3d angles{0, 0, 0};
    double expXY = 0;
    double expZ = 0;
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

math::Vec3d readVec3(const params::ParmsList& list, const char* name) {
    const params::Parm* a = list.findParm(name);
    return {params::readFloat(a), params::readFloat(a, 1), params::readFloat(a, 2)};
}

CookParms readParms(const params::ParmsList& list) {
    CookParms p;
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

// The radius at which the kernel falls to 1 / |weight|, by bisection.
double thresholdRadius(metaball::Kernel kernel, double weight) {
    const double target = 1 / std::abs(weight);
    double lo = 0;
    double hi = 1;
    for (int step = 0; step < kBisectionSteps; ++step) {
        const double mid = (lo + hi) * 0.5;
        if (metaball::kernel(kernel, mid) > target) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return (lo + hi) * 0.5;
}

void setScalar(geo::Detail& out, const char* name, double value) {
    const double defaultOne[] = {1};
    out.addAttribute(geo::AttributeOwner::Point, name, geo::Storage::Float, 1, geo::kTypeInfoNone, defaultOne)
        ->setFromDouble(0, 0, value);
}

}  // namespace

Metaball::Metaball(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 0, 1) {
    declareParms(parms());
}

void Metaball::cook() {
    countCook();
    const CookParms p = readParms(parms());
    const metaball::Kernel kernel = metaball::kernelByName(p.kernelName);
    double scale = 1;
    if (p.threshold) {
        if (!(std::abs(p.weight) > 1)) {
            failCook(
                "A scale can only be computed to match a threshold radius when the weight is either greater "
                "than 1 or less than -1.");
        }
        scale = 1 / thresholdRadius(kernel, p.weight);
    }
    const math::Mat3<double> rotation = math::linear3(math::rotate(p.angles, math::kXyz));
    math::Mat3<double> transform;
    for (int row = 0; row < 3; ++row) {
        transform.setRow(row, rotation.row(row) * (p.radii[row] * scale));
    }

    geo::Detail& out = writableOutput();
    out.clear();
    out.setPointCount(1);
    for (int k = 0; k < 3; ++k) {
        out.P()->setFromDouble(0, k, static_cast<float>(p.center[k]));
    }
    const double identity[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    geo::Attribute* t = out.addAttribute(geo::AttributeOwner::Point, "metatransform", geo::Storage::Float, 9,
                                         geo::kTypeInfoMatrix3, identity);
    for (int c = 0; c < 9; ++c) {
        t->setFromDouble(0, c, static_cast<float>(transform.m[c]));
    }
    setScalar(out, "metaweight", p.weight);
    geo::Attribute* k = out.addAttribute(geo::AttributeOwner::Point, "metakernel", geo::Storage::String, 1,
                                         geo::kTypeInfoNone, nullptr);
    k->setFromDouble(0, 0, k->addString(p.kernelName));
    setScalar(out, "metaexpxy", p.expXY);
    setScalar(out, "metaexpz", p.expZ);
    out.addGroup(geo::AttributeOwner::Point, "metaball", false, false)->add(0);
}

TrackedPtr<NodeBase> makeMetaball(const NodeArgs& args) {
    return makeSopNode<Metaball>(args);
}

}  // namespace zv
