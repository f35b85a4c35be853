#include "sops/metaballs/convert_meta.h"

#include <algorithm>
#include <string_view>

#include "core/attribute.h"
#include "core/build_subset.h"
#include "core/cook_error.h"
#include "core/group_type_selection.h"
#include "core/page_attribute.h"
#include "core/subset_plan.h"
#include "core/type_info.h"
#include "geo/metaball/metaball_field.h"
#include "geo/normals/normals.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/shared_menus.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

constexpr const char* kGroup = "group";
constexpr const char* kNormals = "nml";
constexpr const char* kAdjust = "adjust";
constexpr const char* kStyle = "style1";
constexpr const char* kStep = "s";
constexpr const char* kDivisions = "div";
constexpr const char* kMetaGroup = "metaball";
constexpr int64_t kPointLimit = int64_t{1} << 31;

constexpr int kDivisionsStyle = 1;
constexpr int kLod = 2;
constexpr int kSections = 3;

const char* const kInputLabels[] = {"Metaballs to Convert"};

constexpr const char* kMetaAttributes[] = {"metatransform", "metaweight", "metakernel", "metaexpxy",
                                           "metaexpz"};

void declareParms(params::ParmsList& list) {
    list.add(params::Template(params::kTypeString, 1, kGroup, "Group", TrackedString()));
    params::addToggleParm(list, kNormals, "Compute Accurate Normals", 1);
    params::addToggleParm(list, kAdjust, "Adjust Bounding Box", 1);
    params::addToggleParm(list, "buildpolysoup", "Build Polygon Soup", 0);

    params::addFolderParm(list, "style", "Step Size", params::kFolderRadio, kStyle);
    const double step[] = {0.1, 0.1, 0.1};
    params::addFloatParm(list, kStep, "Step Size", step, 3).setRange(0, 1, 0, 0);
    list.endFolder();

    params::addFolderParm(list, "style_1", "Divisions", params::kFolderRadio);
    const int divisions[] = {10, 10, 10};
    params::addIntParm(list, kDivisions, "Divisions", divisions, 3).setRange(1, 50, 0, 0);
    list.endFolder();

    params::addFolderParm(list, "style_2", "LOD", params::kFolderRadio);
    params::addToggleParm(list, "cluster", "Clustering", 0);
    const double one[] = {1};
    params::addFloatParm(list, "lod", "Detail Level", one, 1).setRange(0, 5, 0, 0);
    list.endFolder();

    params::addFolderParm(list, "style_3", "Sections", params::kFolderRadio);
    const int twenty[] = {20};
    params::addIntParm(list, "nsect", "Sections", twenty, 1).setRange(1, 100, 0, 0);
    addMenu(list, "axis", "Axis", menus::kAxis, 2);
    const int five[] = {5};
    params::addIntParm(list, "maxdepth", "Maximum Depth", five, 1).setRange(1, 10, 0, 0);
    list.endFolder();
}

bool isMetaballAttributeName(std::string_view name) {
    return std::find(std::begin(kMetaAttributes), std::end(kMetaAttributes), name) !=
           std::end(kMetaAttributes);
}

std::string_view attributeName(const geo::Attribute& a, TrackedString& text) {
    text.clear();
    if (a.strings) {
        a.strings->get(a.nameId, text);
    }
    return text;
}

bool isReal(geo::Storage storage) {
    return storage == geo::Storage::Float || storage == geo::Storage::Double;
}

// Step 9: the input without the metaball points that no vertex uses.
void copyKeptGeometry(geo::Detail& out, const geo::Detail& in, const TrackedVector<uint8_t>& isMeta,
                      const TrackedVector<uint8_t>& used) {
    bool dropAny = false;
    for (size_t p = 0; p < isMeta.size(); ++p) {
        dropAny = dropAny || (isMeta[p] && !used[p]);
    }
    if (!dropAny) {
        out = in;
        return;
    }
    geo::SubsetPlan plan;
    TrackedVector<int32_t> pointMap(isMeta.size(), -1);
    for (size_t p = 0; p < isMeta.size(); ++p) {
        if (!isMeta[p] || used[p]) {
            pointMap[p] = static_cast<int32_t>(plan.pointSources.size());
            plan.pointSources.push_back(static_cast<int32_t>(p));
        }
    }
    plan.pointMap.assign(pointMap.begin(), pointMap.end());
    for (int64_t prim = 0; prim < in.primitiveCount(); ++prim) {
        geo::appendWholePrimitive(plan, in, prim, pointMap.data());
    }
    geo::buildSubset(out, in, plan);
}

void removeMetaballItems(geo::Detail& out) {
    geo::ElementGroup* group = out.groupTables[0].find(kMetaGroup);
    if (group && group->memberCount() > 0) {
        return;
    }
    out.groupTables[0].remove(kMetaGroup);
    for (const char* name : kMetaAttributes) {
        out.attributes(geo::AttributeOwner::Point).remove(name);
    }
}

void writeVec3Attribute(geo::Attribute& attribute, int64_t firstNew, const TrackedVector<float>& triples) {
    const auto count = static_cast<int64_t>(triples.size() / 3);
    auto* store = std::get_if<geo::PageAttribute<float>>(&attribute.values);
    if (!store) {
        for (int64_t i = 0; i < count; ++i) {
            for (int64_t k = 0; k < 3; ++k) {
                attribute.setFromDouble(firstNew + i, k, triples[static_cast<size_t>(3 * i + k)]);
            }
        }
        return;
    }
    // Whole output pages per task; those before the new points get nothing.
    geo::parallelForPages(firstNew + count, [&](int64_t begin, int64_t end) {
        store->writePageRange(std::max(begin, firstNew), end, [&](int64_t b, int64_t e, float* values) {
            for (int64_t i = b; i < e; ++i) {
                for (int64_t k = 0; k < 3; ++k) {
                    values[(i & geo::kPageMask) * 3 + k] =
                        triples[static_cast<size_t>(3 * (i - firstNew) + k)];
                }
            }
        });
    });
}

}  // namespace

ConvertMeta::ConvertMeta(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

void ConvertMeta::cook() {
    const geo::Detail* in = inputGeo(0);
    if (!in) {
        failCook("Not enough sources specified.");
    }
    countCook();
    const params::ParmsList& list = parms();
    const int64_t style = params::readInt(list, kStyle);
    if (style == kLod || style == kSections) {
        failCook("LOD and Sections conversion are not supported.");
    }
    const int64_t inPoints = in->pointCount();
    if (inPoints >= kPointLimit) {
        failCook("Too many points.");
    }
    const geo::ElementGroup* metaGroup = in->groupTables[0].find(kMetaGroup);

    if (!selection_) {
        selection_ = makeTracked<geo::ElementGroup>(nullptr, std::string_view(), geo::AttributeOwner::Point,
                                                    0, false, false);
    }
    geo::ElementGroup& selection = *selection_;
    selection.clear();
    selection.setOrdered(false);
    selection.resize(inPoints);
    bool all = true;
    if (!geo::selectElements(*in, params::readText(list, kGroup), geo::GroupTypeParm::Points,
                             geo::AttributeOwner::Point, selection, all, &groupErrorText_,
                             &usePatternScratch())) {
        failCook(groupErrorText_.c_str());
    }

    if (!scratch_) {
        scratch_ = makeTracked<metaball::ConvertMetaScratch>();
    }
    metaball::ConvertMetaScratch& s = *scratch_;
    s.balls.clear();
    s.ballPoints.clear();
    TrackedVector<uint8_t> isMeta(static_cast<size_t>(inPoints), 0);
    if (metaGroup) {
        for (int64_t p = 0; p < inPoints; ++p) {
            if (!metaGroup->contains(p) || !(all || selection.contains(p))) {
                continue;
            }
            isMeta[static_cast<size_t>(p)] = 1;
            metaball::Ball ball;
            if (metaball::readBall(*in, p, ball) && ball.weight != 0) {
                s.balls.push_back(ball);
                s.ballPoints.push_back(static_cast<int32_t>(p));
            }
        }
    }
    TrackedVector<uint8_t> used(static_cast<size_t>(inPoints), 0);
    for (int64_t v = 0; v < in->vertexCount(); ++v) {
        const long long q = in->vertexPoint.get(v, 0);
        if (q >= 0 && q < inPoints) {
            used[static_cast<size_t>(q)] = 1;
        }
    }

    const int64_t previousPoints = output() ? output()->pointCount() : 0;
    geo::Detail& out = writableOutput();
    copyKeptGeometry(out, *in, isMeta, used);
    if (metaGroup) {
        removeMetaballItems(out);
    }
    if (s.balls.empty()) {
        return;
    }

    const bool adjust = params::readToggle(list, kAdjust);
    math::Vec3d lo;
    math::Vec3d hi;
    metaball::ballBox(s, lo, hi);
    const params::Parm* step = list.findParm(kStep);
    const params::Parm* divisions = list.findParm(kDivisions);
    for (int a = 0; a < 3; ++a) {
        metaball::AxisSpacing spacing;
        if (style == kDivisionsStyle) {
            spacing.divisions = true;
            const int64_t n = params::readInt(divisions, a);
            spacing.count = n < 2 ? 1 : n;
        } else {
            spacing.step = params::readFloat(step, a);
            if (!(spacing.step > 0)) {
                failCook("Invalid step size.");
            }
        }
        metaball::setUpGridAxis(s, a, lo[a], hi[a], adjust, spacing);
    }
    metaball::finishGrid(s);
    metaball::binBalls(s);
    const int64_t p0 = out.pointCount();
    metaball::sweep(s, p0, previousPoints);
    metaball::releaseSweepBuffers(s);
    const auto newPoints = static_cast<int64_t>(s.vertexKeys.size());
    if (p0 + newPoints >= kPointLimit) {
        failCook("Too many points.");
    }
    const bool normals = params::readToggle(list, kNormals);
    metaball::placeVertices(s, normals);

    TrackedVector<float> keptNormals;
    if (normals && p0 > 0 && !out.findAttribute(geo::AttributeOwner::Point, "N") &&
        !out.findAttribute(geo::AttributeOwner::Vertex, "N")) {
        NormalScratch normalScratch;
        computePointNormals(out, 1, keptNormals, normalScratch);
    }

    const int64_t w0 = out.vertexCount();
    const int64_t r0 = out.primitiveCount();
    out.setPointCount(p0 + newPoints);
    out.setVertexAndPrimitiveCounts(w0 + static_cast<int64_t>(s.polygonVertices.size()),
                                    r0 + static_cast<int64_t>(s.polygonSizes.size()));
    int64_t first = w0;
    for (size_t i = 0; i < s.polygonSizes.size(); ++i) {
        out.setPrimitive(r0 + static_cast<int64_t>(i), first, s.polygonSizes[i], true);
        first += s.polygonSizes[i];
    }
    for (size_t j = 0; j < s.polygonVertices.size(); ++j) {
        out.setVertexPoint(w0 + static_cast<int64_t>(j), p0 + s.polygonVertices[j]);
    }
    writeVec3Attribute(*out.P(), p0, s.positions);
    if (normals) {
        geo::Attribute* n = out.addAttribute(geo::AttributeOwner::Point, "N", geo::Storage::Float, 3,
                                             geo::kTypeInfoNormal, nullptr);
        writeVec3Attribute(*n, p0, s.normals);
        for (size_t i = 0; i < keptNormals.size(); ++i) {
            n->setFromDouble(static_cast<int64_t>(i / 3), static_cast<int64_t>(i % 3), keptNormals[i]);
        }
    }

    TrackedString name;
    TrackedVector<double> values;
    const geo::AttributeSet& inPointsSet = in->attributes(geo::AttributeOwner::Point);
    for (const TrackedPtr<geo::Attribute>& live : inPointsSet.live) {
        const geo::Attribute& a = *live;
        const std::string_view attrName = attributeName(a, name);
        if (attrName.empty() || !isReal(a.storage) || attrName == "P" || (normals && attrName == "N") ||
            isMetaballAttributeName(attrName)) {
            continue;
        }
        geo::Attribute* target = out.findAttribute(geo::AttributeOwner::Point, attrName);
        if (!target || !isReal(target->storage)) {
            continue;
        }
        const int64_t t = std::min(a.tupleSize, target->tupleSize);
        values.clear();
        for (int32_t point : s.ballPoints) {
            for (int64_t k = 0; k < t; ++k) {
                values.push_back(a.getAsDouble(point, k));
            }
        }
        metaball::blendBallAttribute(s, *target, p0, newPoints, t, values);
    }
}

void ConvertMeta::releaseCookBuffers() {
    scratch_.reset();
    selection_.reset();
    SopNode::releaseCookBuffers();
    MemoryTracker::trim();
}

TrackedPtr<NodeBase> makeConvertMeta(const NodeArgs& args) {
    return makeSopNode<ConvertMeta>(args);
}

}  // namespace zv
