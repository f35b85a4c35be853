#pragma once

// What one measurement computes and reports, read from the operator's
// parameters, and the inputs the cook has checked.

#include <array>
#include <cstdint>

#include "core/attribute.h"
#include "core/cook_stop.h"
#include "core/element_group.h"
#include "core/memory_tracker.h"

namespace zv::geo::measure {

enum Quantity : int32_t {
    kPerimeter = 0,
    kArea = 1,
    kVolume = 2,
    kCentroid = 3,
    kCurvature = 4,
    kGradient = 5,
    kLaplacian = 6,
    kBoundaryIntegral = 7,
    kSurfaceIntegral = 8,
};

enum CurvatureType : int32_t { kGaussian = 0, kMean = 1, kPrincipal = 2, kCurvedness = 3 };
enum ReportAs : int32_t { kReportScalar = 0, kReportDirection = 1, kReportVector = 2 };
enum IntegrationMode : int32_t { kComponentwise = 0, kTangent = 1, kNormal = 2 };
enum Domain : int32_t { kPerElement = 0, kPerPiece = 1, kThroughout = 2 };
enum CenterType : int32_t { kCenterFixed = 0, kCenterMean = 1, kCenterMedian = 2 };
enum WidthScale : int32_t { kWidthUnit = 0, kWidthSd = 1, kWidthMad = 2 };

struct Settings {
    bool points = false;
    int32_t measure = kArea;
    int32_t curvatureType = kCurvedness;
    int32_t reportAs = kReportScalar;
    bool larger = false;
    bool absolute = false;
    int32_t domain = kPerElement;
    int32_t integrationMode = kComponentwise;
    bool scaleIndependent = true;
    bool divideByArea = false;  // only when the domain is per element
    double umbilicCutoff = 0;   // rounded to float precision

    bool refine = true;
    TrackedString pieceAttrib;

    bool useMin = false;
    bool useMax = false;
    bool useCenterWidth = true;
    double rangeMin = -1;
    double rangeMax = 1;
    double width = 6;
    int32_t widthScale = kWidthMad;
    int32_t centerType = kCenterMedian;
    double fixedCenter = 0;
    bool useRangeGroup = false;
    TrackedString rangeGroup;
    bool bake = false;
    bool remap = false;
    std::array<double, 2> remapRange{0, 1};

    TrackedString attribName;
    bool useTotal = false;
    TrackedString totalName;

    // Looked at between the passes and along them.
    CookStop stop;

    AttributeOwner owner() const { return points ? AttributeOwner::Point : AttributeOwner::Primitive; }
    // Principal curvature reported as a direction or a vector.
    bool directional() const {
        return measure == kCurvature && curvatureType == kPrincipal && reportAs != kReportScalar;
    }
    // Measures whose values are integrated over their element's area.
    bool scaled() const {
        return measure == kGradient || measure == kLaplacian || measure == kSurfaceIntegral ||
               (measure == kCurvature && curvatureType != kGaussian && !directional());
    }
};

// The attributes a measurement reads, already checked by the cook.
struct Sources {
    const Attribute* position = nullptr;      // null: every position is the origin
    const Attribute* source = nullptr;        // gradient and later measures only
    int32_t sourceValues = 1;                 // values per point taken from source: 1 or 3
    int32_t sourceComponent = 0;              // the component read when sourceValues is 1
    bool vectorSource = false;                // three or more components and "xyz" asked for
    const ElementGroup* selection = nullptr;  // null: everything is selected
};

// Components of the output: 1 or 3.
int32_t outputComponents(const Settings& s, bool vectorSource);

}  // namespace zv::geo::measure
