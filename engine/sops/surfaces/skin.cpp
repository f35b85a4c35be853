#include "sops/surfaces/skin.h"

#include <algorithm>
#include <limits>
#include <span>

#include "core/build_subset.h"
#include "geo/curve/convert_to_polygons.h"
#include "geo/curve/sample_parameters.h"
#include "geo/merge/merge_details.h"
#include "geo/skin/select_cross_sections.h"
#include "geo/skin/skin_base.h"
#include "geo/skin/skin_layout.h"
#include "geo/skin/skin_set.h"
#include "geo/skin/skin_transfer.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gs = geo::skin;

constexpr const char* kInputLabels[] = {"U (and possibly V) Cross-sections", "V Cross-sections"};

constexpr const char* kNoV = "{ hasinput(1) == 1 } { vprims != \"\" }";
constexpr const char* kNoOrder = "{ hasinput(1) == 1 } { vprims != \"\" } { force == 0 }";
constexpr const char* kNoStep = "{ hasinput(1) == 1 } { vprims != \"\" } { skinops == all }";

enum class SetOperation { All = 0, Groups = 1, Skip = 2 };

constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max();
constexpr const char* kTooMany = "Too many elements.";
constexpr const char* kNoSources = "Not enough sources specified.";
constexpr const char* kUnskinnable = "Some primitive types in the source geometry cannot be skinned. ";

void declareParms(params::ParmsList& list) {
    list.add(params::Template(params::kTypeString, 1, "uprims", "U Cross-sections", TrackedString()));
    list.add(params::Template(params::kTypeString, 1, "vprims", "V Cross-sections", TrackedString()));
    addMenu(list, "surftype", "Connectivity", menus::kConnectivity, 4);
    params::addToggleParm(list, "keepshape", "Preserve Shape", 0);
    addMenu(list, "closev", "V Wrap", menus::kWrapV, 0).disableWhen(kNoV);
    params::ParmHandle force = params::addToggleParm(list, "force", "Use V Order", 0);
    force.disableWhen(kNoV);
    if (force.tmpl) {
        force.tmpl->joinNext = true;
        force.tmpl->labelNone = true;
    }
    const int order = 4;
    params::addIntParm(list, "orderv", "V Order", &order, 1).setRange(2, 11, 1, 1).disableWhen(kNoOrder);
    addMenu(list, "skinops", "Skin", menus::kPrimitiveSets, 0).disableWhen(kNoV);
    const int step = 2;
    params::addIntParm(list, "inc", "N", &step, 1).setRange(1, 20, 1, 0).disableWhen(kNoStep);
    params::addToggleParm(list, "prim", "Keep Primitives", 0);
    params::addToggleParm(list, "polys", "Output Polygons", 1);
}

bool fitsElements(const geo::Detail& d) {
    return d.pointCount() <= kMaxElements && d.vertexCount() <= kMaxElements &&
           d.primitiveCount() <= kMaxElements;
}

// Whether every listed primitive has at least two vertices.
bool skinnable(const geo::Detail& source, const TrackedVector<int32_t>& prims) {
    return std::all_of(prims.begin(), prims.end(),
                       [&](int32_t p) { return source.primitiveInfo(p).vertexCount >= 2; });
}

// The sets of U cross sections, each of at least two.
void formSets(gs::SkinScratch& s, SetOperation op, int64_t step, bool twoDirection) {
    s.sets.clear();
    const int64_t count = static_cast<int64_t>(s.uPrims.size());
    const auto at = [&](int64_t i) {
        return s.uPrims[static_cast<size_t>(i)];
    };
    if (op == SetOperation::Groups && !twoDirection) {
        for (int64_t first = 0; first < count; first += step) {
            auto& set = s.sets.emplace_back();
            for (int64_t i = first; i < std::min(first + step, count); ++i) {
                set.push_back(at(i));
            }
        }
    } else if (op == SetOperation::Skip && !twoDirection && count >= 2 * step) {
        for (int64_t first = 0; first < std::min(step, count); ++first) {
            auto& set = s.sets.emplace_back();
            for (int64_t i = first; i < count; i += step) {
                set.push_back(at(i));
            }
        }
    } else {
        s.sets.emplace_back(s.uPrims);
    }
    std::erase_if(s.sets, [](const TrackedVector<int32_t>& set) { return set.size() < 2; });
}

}  // namespace

Skin::Skin(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    declareParms(parms());
}

Skin::~Skin() = default;

void Skin::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void Skin::cook() {
    countCook();
    const geo::Detail* in0 = inputGeo(0);
    if (!copyInputGeometry(*this, 0) || !in0) {
        writableOutput() = geo::Detail(strings());
        failCook(kNoSources);
    }
    const geo::Detail* in1 = inputGeo(1);
    if (!fitsElements(*in0) || (in1 && !fitsElements(*in1))) {
        failCook(kTooMany);
    }
    if (!scratch_) {
        scratch_ = makeTracked<gs::SkinScratch>(strings());
    }
    gs::SkinScratch& s = *scratch_;
    const geo::Detail* uSource = in0;
    if (in0->hasCurveData()) {
        s.uSource = makeTracked<geo::Detail>(strings());
        geo::curve::convertToPolygons(*s.uSource, *in0, geo::curve::kThirteenStepsPerSpan, false);
        uSource = s.uSource.get();
    }
    const geo::Detail* in1Source = in1;
    if (in1 && in1->hasCurveData()) {
        s.vSource = makeTracked<geo::Detail>(strings());
        geo::curve::convertToPolygons(*s.vSource, *in1, geo::curve::kThirteenStepsPerSpan, false);
        in1Source = s.vSource.get();
    }
    if (!fitsElements(*uSource) || (in1Source && !fitsElements(*in1Source))) {
        failCook(kTooMany);
    }
    const params::ParmsList& list = parms();
    const TrackedString vText = params::readText(list, "vprims");
    const TrackedString& uText = params::readText(list, "uprims");
    const auto select = [&](const geo::Detail& source, const TrackedString& pattern,
                            TrackedVector<int32_t>& out) {
        if (!gs::selectCrossSections(source, pattern, s.selection, usePatternScratch(), errorText(), out)) {
            failCook(errorText().c_str());
        }
        if (!skinnable(source, out)) {
            failCook(kUnskinnable);
        }
    };
    select(*uSource, uText, s.uPrims);
    const geo::Detail* vSource = in1 ? in1Source : (vText.empty() ? nullptr : uSource);
    s.vPrims.clear();
    if (vSource) {
        select(*vSource, vText, s.vPrims);
    }
    const bool twoDirection = s.vPrims.size() >= 2 && s.uPrims.size() >= 2;
    if (!twoDirection) {
        s.vPrims.clear();
    }

    const auto connectivity = static_cast<gs::Connectivity>(params::readMenu(list, "surftype", 0, 6));
    const auto wrap = static_cast<gs::VWrap>(params::readMenu(list, "closev", 0, 2));
    const auto op = static_cast<SetOperation>(params::readMenu(list, "skinops", 0, 2));
    const int64_t step = std::max<int64_t>(params::readInt(list, "inc"), 1);
    const bool keep = params::readToggle(list, "prim");
    formSets(s, op, step, twoDirection);
    if (s.sets.empty()) {
        return;
    }

    TrackedVector<gs::Grid> grids(s.sets.size());
    gs::skinSets({s.sets, s.vPrims, twoDirection, *uSource, twoDirection ? vSource : nullptr, wrap}, grids);

    geo::Detail& out = writableOutput();
    if (!keep) {
        s.skinnedPrims.assign(static_cast<size_t>(in0->primitiveCount()), 0);
        for (const auto& set : s.sets) {
            for (const int32_t p : set) {
                s.skinnedPrims[static_cast<size_t>(p)] = 1;
            }
        }
        if (!in1 && twoDirection) {
            for (const int32_t p : s.vPrims) {
                s.skinnedPrims[static_cast<size_t>(p)] = 1;
            }
        }
        gs::planKeptPrimitives(s.plan, *in0, s.skinnedPrims);
        geo::buildSubset(out, *in0, s.plan);
        if (in1 && twoDirection) {
            gs::addMissingAttributes(out, *in1, s.attribDefaults);
        }
    } else if (in1 && twoDirection) {
        gs::planCrossSections(s.plan, *in1, s.vPrims);
        geo::Detail sections(strings());
        geo::buildSubset(sections, *in1, s.plan);
        const geo::Detail* sources[] = {&out, &sections};
        mergeDetails(out, sources, 2);
    }

    const int64_t oldPoints = out.pointCount();
    const int64_t oldVertices = out.vertexCount();
    const int64_t oldPrims = out.primitiveCount();
    s.pointOffsets.assign(1, 0);
    s.vertexOffsets.assign(1, 0);
    s.primOffsets.assign(1, 0);
    for (gs::Grid& grid : grids) {
        const gs::ElementCounts counts = gs::layOutGrid(grid, connectivity);
        s.pointOffsets.push_back(s.pointOffsets.back() + counts.points);
        s.vertexOffsets.push_back(s.vertexOffsets.back() + counts.vertices);
        s.primOffsets.push_back(s.primOffsets.back() + counts.primitives);
    }
    if (oldPoints + s.pointOffsets.back() > kMaxElements ||
        oldVertices + s.vertexOffsets.back() > kMaxElements ||
        oldPrims + s.primOffsets.back() > kMaxElements) {
        copyInputGeometry(*this, 0);
        failCook(kTooMany);
    }
    out.setPointCount(oldPoints + s.pointOffsets.back());
    out.setVertexAndPrimitiveCounts(oldVertices + s.vertexOffsets.back(), oldPrims + s.primOffsets.back());
    const gs::SkinLayout layout{grids,     s.pointOffsets, s.vertexOffsets, s.primOffsets,
                                oldPoints, oldVertices,    oldPrims,        connectivity};
    if (oldPrims + s.primOffsets.back() > 0) {
        gs::writeSkinPrimitives(out, layout);
    }
    if (oldVertices + s.vertexOffsets.back() > 0) {
        gs::writeSkinVertices(out, layout);
    }
    gs::transferSkinAttributes(out, *uSource, layout, s.blendValues);
}

TrackedPtr<NodeBase> makeSkin(const NodeArgs& args) {
    return makeSopNode<Skin>(args);
}

}  // namespace zv
