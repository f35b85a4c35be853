/*
 * Turns start points into a distance attribute and a mask on the points. writeDistances first
 * stages positions and vertex points in the scratch, then runs the graph search or the heat
 * method, and both outputs read the result from s.distance. The graph search marks points it did
 * not reach with -1; the mask pass replaces that mark inside the domain by the largest distance
 * before it scales by the radius.
 */
#include "geo/attributes/distance_along.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/page_attribute.h"
#include "core/valid_name.h"
#include "geo/attributes/distance_graph.h"
#include "geo/attributes/distance_heat.h"

namespace zv::geo::attributes {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool usableName(std::string_view name) {
    // "P" is refused because freshFloat removes the attribute of the given name, which would take
    // the positions away.
    return isValidName(name) && name != "P";
}

// Point and vertex attributes of that name removed, a new float point
// attribute of one component added.
Attribute* freshFloat(Detail& d, std::string_view name) {
    d.attributes(AttributeOwner::Point).remove(name);
    d.attributes(AttributeOwner::Vertex).remove(name);
    return d.addAttribute(AttributeOwner::Point, name, Storage::Float, 1, 0, nullptr);
}

// value(i, v) may change v, the point's old value, page by page in parallel.
template <class Value>
void writePoints(Attribute& a, int64_t n, Value value) {
    auto& store = std::get<PageAttribute<float>>(a.values);
    store.renewDataId();
    parallelForPages(n, [&](int64_t first, int64_t last) {
        for (int64_t b = first; b < last; b += kPageSize) {
            PageSlot& slot = store.slot(b >> kPageShift);
            // The flag is false because value may read the old number or leave it alone, so the
            // page's contents must survive.
            store.prepareRangeWrite(slot, false);
            float* values = PageAttribute<float>::pageValues(slot);
            for (int64_t i = b; i < std::min(b + kPageSize, last); ++i) {
                value(i, values[i & kPageMask]);
            }
        }
    });
}

// A distance of 3 with radius 4 passes 0.75 to remap, whose result is clamped to 0 to 1 again. A
// negative distance is taken as the radius itself. Radius 0 gives t = 1 without dividing, and a
// NaN distance gives t = 0. remap is called without a check, so it must be set.
double maskValue(double m, double radius, const std::function<double(double)>& remap) {
    if (m < 0) {
        m = radius;
    }
    double t = 0;
    if (radius == 0) {
        t = 1;
    } else if (!std::isnan(m)) {
        t = std::max(std::min(m / radius, 1.0), 0.0);
    }
    return std::clamp(remap(t), 0.0, 1.0);
}

// The positions and vertex points staged for the searches, every distance
// +infinity.
void stagePoints(const Detail& out, DistanceScratch& s) {
    const int64_t n = out.pointCount();
    const auto& positions = std::get<PageAttribute<float>>(out.P()->values);
    s.positions.resize(static_cast<size_t>(n));
    parallelForPages(n, [&](int64_t first, int64_t last) {
        for (int64_t i = first; i < last; ++i) {
            s.positions[i] = {positions.get(i, 0), positions.get(i, 1), positions.get(i, 2)};
        }
    });
    s.vertexPoint.resize(static_cast<size_t>(out.vertexCount()));
    parallelForPages(out.vertexCount(), [&](int64_t first, int64_t last) {
        for (int64_t v = first; v < last; ++v) {
            s.vertexPoint[v] = static_cast<int32_t>(out.vertexPoint.get(v, 0));
        }
    });
    // The graph search accepts only a smaller distance, so every point has to start at infinity
    // for its first candidate to count.
    s.distance.assign(static_cast<size_t>(n), kInfinity);
}

}  // namespace

void writeDistances(Detail& out, const ElementGroup& domain, bool all, const DistanceSettings& settings,
                    DistanceScratch& s) {
    const int64_t n = out.pointCount();
    const bool hasStarts = s.starts.memberCount() > 0;

    stagePoints(out, s);

    bool valid = true;
    if (settings.metric == kDistanceHeat) {
        // Heat without start points has no usable result: the distance attribute is not written
        // and the mask is built from zeros. The graph metrics stay valid and report -1 instead.
        valid = hasStarts;
        computeHeatDistances(out, s, domain, all, s.starts, hasStarts, settings.stop);
    } else {
        computeGraphDistances(out, s, s.starts, hasStarts, settings.metric == kDistanceSurface,
                              settings.stop);
    }
    const auto inDomain = [&](int64_t i) {
        return all || domain.contains(i);
    };

    if (settings.writeDistance && valid) {
        const TrackedString& name = settings.distanceName;
        Attribute* a = freshFloat(out, usableName(name) ? std::string_view(name) : "__dist");
        // Heat results are written at every point. The graph metrics write 0 outside the domain.
        const bool everyPoint = settings.metric == kDistanceHeat || all;
        writePoints(*a, n, [&](int64_t i, float& v) {
            v = everyPoint || domain.contains(i) ? static_cast<float>(s.distance[i]) : 0.0f;
        });
    }

    if (settings.writeMask) {
        const auto reached = [&](int64_t i) {
            // Points outside the domain count as distance 0 for the graph metrics, so they take
            // part in the maximum without raising it above a reached distance.
            return valid && (settings.metric == kDistanceHeat || inDomain(i)) ? s.distance[i] : 0.0;
        };
        double maximum = -kInfinity;
        for (int64_t i = 0; i < n; ++i) {
            const double v = reached(i);
            if (!std::isnan(v)) {
                maximum = std::max(v, maximum);
            }
        }
        const double fill = maximum == -kInfinity ? 0.0 : maximum;
        s.maskedDistance.resize(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) {
            const double v = reached(i);
            // Distances 0, 2 and -1 become 0, 2 and 2, so an unreached point is treated as being
            // as far away as the farthest reached one.
            s.maskedDistance[i] = settings.metric != kDistanceHeat && v < 0 && inDomain(i) ? fill : v;
        }
        double radius = settings.radius;
        if (settings.radiusFromMaximum) {
            // With the values 0, 2 and 2 the radius becomes 2 and the points enter the remapping
            // at 0, 1 and 1. If there is no value other than NaN, the radius is 0.
            radius = -kInfinity;
            for (const double m : s.maskedDistance) {
                if (!std::isnan(m)) {
                    radius = std::max(radius, m);
                }
            }
            if (radius == -kInfinity) {
                radius = 0;
            }
        }
        const TrackedString& name = settings.maskName;
        if (usableName(name)) {
            // The lookup follows the distance write, so when both names are equal the mask reuses
            // that attribute and overwrites it in the domain. s.maskedDistance is a separate copy
            // and is not affected.
            Attribute* mask = out.findAttribute(AttributeOwner::Point, name);
            const bool reused = mask && mask->storage == Storage::Float && mask->tupleSize == 1;
            if (!reused) {
                mask = freshFloat(out, name);
            }
            writePoints(*mask, n, [&](int64_t i, float& v) {
                if (inDomain(i)) {
                    v = static_cast<float>(maskValue(s.maskedDistance[i], radius, settings.remap));
                } else if (!reused) {
                    // A new attribute is set to 0 outside the domain, while a reused one keeps its
                    // old values there.
                    v = 0;
                }
            });
        }
    }
}

}  // namespace zv::geo::attributes
