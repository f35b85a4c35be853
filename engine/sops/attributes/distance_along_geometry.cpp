#include "sops/attributes/distance_along_geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "core/element_selection.h"
#include "core/page_attribute.h"
#include "core/valid_name.h"
#include "geo/attributes/distance_graph.h"
#include "geo/attributes/distance_heat.h"
#include "nodes/group_selection.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/ramp.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace ga = geo::attributes;

constexpr const char* kStartPoints = "startpts";
constexpr const char* kMetric = "distmetric";
constexpr const char* kEnableAttrib = "enableoutattrib";
constexpr const char* kOutAttrib = "outattrib";
constexpr const char* kEnableMask = "enableoutmask";
constexpr const char* kOutMask = "outmask";
constexpr const char* kRadiusFrom = "radiusfrom";
constexpr const char* kRadius = "rad";
constexpr const char* kRemap = "remap";

constexpr int64_t kMaxElements = 2147483647;
constexpr int64_t kHeat = 2;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

constexpr MenuEntry kMetricMenu[] = {
    {0, "edge", "Edge"}, {1, "surface", "Surface"}, {2, "heat", "Heat Geodesic"}};
constexpr MenuEntry kRadiusFromMenu[] = {{0, "parm", "Parameter"}, {1, "maxdist", "Maximum Distance"}};

void declareParms(params::ParmsList& list) {
    params::addGroupParms(list, "");
    params::addStringParm(list, kStartPoints, "Start Points", "");
    addMenu(list, kMetric, "Distance Metric", kMetricMenu, 1);
    params::addToggledString(list, kEnableAttrib, "Enable Attribute", 1, kOutAttrib, "Output Attribute",
                             "dist");
    params::addToggledString(list, kEnableMask, "Enable Mask", 0, kOutMask, "Output Mask", "mask");
    addMenu(list, kRadiusFrom, "Radius From", kRadiusFromMenu, 0).hideWhen("{ enableoutmask == 0 }");
    const double radius = 1;
    params::addFloatParm(list, kRadius, "Radius", &radius, 1)
        .setRange(0, 10, 0, 0)
        .hideWhen("{ enableoutmask == 0 } { radiusfrom != parm }");
    const params::Ramp::Key keys[] = {{0, 1, params::kRampMonotoneCubic}, {1, 0, params::kRampMonotoneCubic}};
    params::addRampParm(list, kRemap, "Remap", keys, 2, 0, 1).hideWhen("{ enableoutmask == 0 }");
}

bool isBlankText(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

bool usableName(std::string_view name) {
    return isValidName(name) && name != "P";
}

// Point and vertex attributes of that name removed, a new float point
// attribute of one component added.
geo::Attribute* freshFloat(geo::Detail& d, std::string_view name) {
    d.attributes(geo::AttributeOwner::Point).remove(name);
    d.attributes(geo::AttributeOwner::Vertex).remove(name);
    return d.addAttribute(geo::AttributeOwner::Point, name, geo::Storage::Float, 1, 0, nullptr);
}

// value(i, v) may change v, the point's old value, page by page in parallel.
template <class Value>
void writePoints(geo::Attribute& a, int64_t n, Value value) {
    auto& store = std::get<geo::PageAttribute<float>>(a.values);
    store.renewDataId();
    geo::parallelForPages(n, [&](int64_t first, int64_t last) {
        for (int64_t b = first; b < last; b += geo::kPageSize) {
            geo::PageSlot& slot = store.slot(b >> geo::kPageShift);
            store.prepareRangeWrite(slot, false);
            float* values = geo::PageAttribute<float>::pageValues(slot);
            for (int64_t i = b; i < std::min(b + geo::kPageSize, last); ++i) {
                value(i, values[i & geo::kPageMask]);
            }
        }
    });
}

double maskValue(double m, double radius, const params::Ramp& ramp) {
    if (m < 0) {
        m = radius;
    }
    double t = 0;
    if (radius == 0) {
        t = 1;
    } else if (!std::isnan(m)) {
        t = std::max(std::min(m / radius, 1.0), 0.0);
    }
    return std::clamp(ramp.lookup(t), 0.0, 1.0);
}

}  // namespace

DistanceAlongGeometry::DistanceAlongGeometry(uint32_t id, const TrackedString& name, StringsTable* strings,
                                             int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
}

DistanceAlongGeometry::~DistanceAlongGeometry() = default;

void DistanceAlongGeometry::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void DistanceAlongGeometry::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    geo::Detail& out = writableOutput();
    if (out.pointCount() > kMaxElements || out.vertexCount() > kMaxElements) {
        failCook("Too many elements.");
    }
    const params::ParmsList& list = parms();
    const bool enableAttrib = params::readToggle(list, kEnableAttrib);
    const bool enableMask = params::readToggle(list, kEnableMask);
    if (!enableAttrib && !enableMask) {
        countCook();
        return;
    }
    const int64_t metric = params::readMenu(list, kMetric, 0, 2);
    const int64_t n = out.pointCount();

    // The domain is kept apart from the pattern scratch, whose groups the
    // start-point pattern below works in.
    geo::ElementGroup domain(nullptr, {}, geo::AttributeOwner::Point, n, false, true);
    bool all = true;
    if (!evalGroupSelection(*this, geo::AttributeOwner::Point, domain, all, &errorText())) {
        failCook(errorText().c_str());
    }
    if (!scratch_) {
        scratch_ = makeTracked<ga::DistanceScratch>();
    }
    ga::DistanceScratch& s = *scratch_;

    const TrackedString& startText = params::readText(list, kStartPoints);
    s.starts.resize(n);
    s.starts.clear();
    if (!isBlankText(startText) && !geo::parseElementPattern(out, geo::AttributeOwner::Point, startText,
                                                             s.starts, &errorText(), &usePatternScratch())) {
        failCook(errorText().c_str());
    }
    const bool hasStarts = s.starts.memberCount() > 0;

    const auto& positions = std::get<geo::PageAttribute<float>>(out.P()->values);
    s.positions.resize(static_cast<size_t>(n));
    geo::parallelForPages(n, [&](int64_t first, int64_t last) {
        for (int64_t i = first; i < last; ++i) {
            s.positions[i] = {positions.get(i, 0), positions.get(i, 1), positions.get(i, 2)};
        }
    });
    s.vertexPoint.resize(static_cast<size_t>(out.vertexCount()));
    geo::parallelForPages(out.vertexCount(), [&](int64_t first, int64_t last) {
        for (int64_t v = first; v < last; ++v) {
            s.vertexPoint[v] = static_cast<int32_t>(out.vertexPoint.get(v, 0));
        }
    });
    s.distance.assign(static_cast<size_t>(n), kInfinity);

    bool valid = true;
    if (metric == kHeat) {
        valid = hasStarts;
        ga::computeHeatDistances(out, s, domain, all, s.starts, hasStarts);
    } else {
        ga::computeGraphDistances(out, s, s.starts, hasStarts, metric == 1);
    }
    const auto inDomain = [&](int64_t i) {
        return all || domain.contains(i);
    };

    if (enableAttrib && valid) {
        const TrackedString& name = params::readText(list, kOutAttrib);
        geo::Attribute* a = freshFloat(out, usableName(name) ? std::string_view(name) : "__dist");
        const bool everyPoint = metric == kHeat || all;
        writePoints(*a, n, [&](int64_t i, float& v) {
            v = everyPoint || domain.contains(i) ? static_cast<float>(s.distance[i]) : 0.0f;
        });
    }

    if (enableMask) {
        const auto reached = [&](int64_t i) {
            return valid && (metric == kHeat || inDomain(i)) ? s.distance[i] : 0.0;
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
            s.maskedDistance[i] = metric != kHeat && v < 0 && inDomain(i) ? fill : v;
        }
        double radius = params::readFloat(list, kRadius);
        if (params::readInt(list, kRadiusFrom) == 1) {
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
        const params::Ramp ramp = params::Ramp::fromParms(list, kRemap);
        const TrackedString& name = params::readText(list, kOutMask);
        if (usableName(name)) {
            geo::Attribute* mask = out.findAttribute(geo::AttributeOwner::Point, name);
            const bool reused = mask && mask->storage == geo::Storage::Float && mask->tupleSize == 1;
            if (!reused) {
                mask = freshFloat(out, name);
            }
            writePoints(*mask, n, [&](int64_t i, float& v) {
                if (inDomain(i)) {
                    v = static_cast<float>(maskValue(s.maskedDistance[i], radius, ramp));
                } else if (!reused) {
                    v = 0;
                }
            });
        }
    }
    countCook();
}

TrackedPtr<NodeBase> makeDistanceAlongGeometry(const NodeArgs& args) {
    return makeSopNode<DistanceAlongGeometry>(args);
}

}  // namespace zv
