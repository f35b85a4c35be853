/*
 * Turns a shape description into a geometry of one point whose attributes hold the ball. The
 * kernel name is resolved first because threshold mode needs the kernel to work out how far to
 * stretch the radii. The stretched rotation then becomes the transform, and out is emptied before
 * the point, its attributes and its group are added. Center and transform are narrowed to float on
 * the way.
 */
#include "geo/metaball/metaball_point.h"

#include <cmath>

#include "core/attribute.h"
#include "core/math/mat4.h"
#include "core/math/xform.h"
#include "core/type_info.h"
#include "geo/metaball/metaball_field.h"

namespace zv::metaball {

namespace {

constexpr int kBisectionSteps = 100;

// The radius at which the kernel falls to 1 / |weight|, by bisection.
double thresholdRadius(Kernel kernel, double weight) {
    // The kernel is 1 at radius 0 and 0 at radius 1, so a target between them is bracketed by lo
    // and hi. Weight 2 gives the target 0.5.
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

void buildMetaball(geo::Detail& out, const MetaballShape& shape) {
    const Kernel kernel = kernelByName(shape.kernelName);
    const double scale = shape.threshold ? 1 / thresholdRadius(kernel, shape.weight) : 1;
    const math::Mat3<double> rotation = math::linear3(math::rotate(shape.angles, math::kXyz));
    math::Mat3<double> transform;
    for (int row = 0; row < 3; ++row) {
        // At the requested radius the local distance is 1 / scale, the threshold radius, where a
        // positive weight times the kernel is 1. The rows are the local axes, so each takes its
        // own radius.
        transform.setRow(row, rotation.row(row) * (shape.radii[row] * scale));
    }

    out.clear();
    out.setPointCount(1);
    for (int k = 0; k < 3; ++k) {
        out.P()->setFromDouble(0, k, static_cast<float>(shape.center[k]));
    }
    const double identity[] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    geo::Attribute* t = out.addAttribute(geo::AttributeOwner::Point, "metatransform", geo::Storage::Float, 9,
                                         geo::kTypeInfoMatrix3, identity);
    for (int c = 0; c < 9; ++c) {
        t->setFromDouble(0, c, static_cast<float>(transform.m[c]));
    }
    setScalar(out, "metaweight", shape.weight);
    geo::Attribute* k = out.addAttribute(geo::AttributeOwner::Point, "metakernel", geo::Storage::String, 1,
                                         geo::kTypeInfoNone, nullptr);
    k->setFromDouble(0, 0, k->addString(shape.kernelName));
    setScalar(out, "metaexpxy", shape.expXY);
    setScalar(out, "metaexpz", shape.expZ);
    out.addGroup(geo::AttributeOwner::Point, "metaball", false, false)->add(0);
}

}  // namespace zv::metaball
