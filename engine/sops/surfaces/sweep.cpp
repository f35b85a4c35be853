/*
 * Builds a swept surface in stages that hand their results on through one scratch record. The cook
 * picks and, where needed, converts the inputs, lists the selected primitives and reads the
 * settings; it then plans the pieces and creates the topology before a single position is known.
 * Attribute, group and UV pairings are recorded next, followed by frames and rows, and after that
 * the values are sampled and transferred. The order matters, because later stages read lists,
 * pairs and rows that earlier ones left in the scratch. The scratch outlives the cook, so lists
 * that are appended to must be cleared first.
 */
#include "sops/surfaces/sweep.h"

#include <algorithm>
#include <string_view>

#include "core/element_selection.h"
#include "core/name_pattern.h"
#include "geo/curve/convert_to_polygons.h"
#include "geo/curve/sample_parameters.h"
#include "geo/frame/frame_parms.h"
#include "geo/sweep/element_limit.h"
#include "geo/sweep/layout.h"
#include "geo/sweep/order_attrib.h"
#include "geo/sweep/planning.h"
#include "geo/sweep/positions.h"
#include "geo/sweep/rows.h"
#include "geo/sweep/samples.h"
#include "geo/sweep/settings.h"
#include "geo/sweep/topology.h"
#include "geo/sweep/transfer.h"
#include "geo/sweep/uv_setup.h"
#include "geo/sweep/write_labels.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/ramp.h"
#include "nodes/params/type_codes.h"
#include "sops/frame_parms_read.h"
#include "sops/sop_factories.h"
#include "sops/surfaces/sweep_parms.h"

namespace zv {

namespace {

namespace sw = geo::sweep;

const char* const kInputLabels[] = {"Backbone Curves", "Cross Section(s)"};

// primtype values.
constexpr int64_t kPrimMesh = 2;
constexpr int64_t kPrimNurbs = 3;
constexpr int64_t kPrimBezier = 4;
constexpr int64_t kPrimPolySoup = 5;

// Whether the curves of an input become polygons for this primtype.
bool convertsCurves(int64_t primType) {
    // Values 1, 2 and 5 keep the curves as they are; 0, negative values, 3 and 4 have them turned
    // into polygons first.
    return primType <= 0 || primType == kPrimNurbs || primType == kPrimBezier;
}

// The geometry the sweep uses: the input, or its polygon copy in slot.
const geo::Detail* usedGeometry(const geo::Detail* input, bool convert, TrackedPtr<geo::Detail>& slot,
                                StringsTable* strings) {
    // An early return leaves slot untouched, and it may still hold the copy of an earlier cook.
    // Callers must therefore use the returned pointer and not look at slot. The result is null
    // just when the input is.
    if (!input || !convert || !input->hasCurveData()) {
        return input;
    }
    slot = makeTracked<geo::Detail>(strings);
    geo::curve::convertToPolygons(*slot, *input, geo::curve::kThirteenStepsPerSpan, false);
    return slot.get();
}

bool overInputLimit(const geo::Detail* d) {
    // A missing input passes, so cook can test both without checking which ones are connected.
    return d && (d->vertexCount() > sw::kInputLimit || d->primitiveCount() > sw::kInputLimit);
}

sw::Connectivity connectivityOf(int64_t surfaceType, bool& pointsOnly) {
    // Values of 0 or less mean points without faces; the switch then still returns Quads, which
    // matters only if pointsOnly is ignored. Among the rest, 5 falls to the default as Quads, and
    // 7 or more gives ReverseTriangles.
    pointsOnly = surfaceType <= 0;
    switch (surfaceType) {
        case 1:
            return sw::Connectivity::Rows;
        case 2:
            return sw::Connectivity::Columns;
        case 3:
            return sw::Connectivity::RowsAndColumns;
        case 4:
            return sw::Connectivity::Triangles;
        case 6:
            return sw::Connectivity::AlternatingTriangles;
        default:
            return surfaceType >= 7 ? sw::Connectivity::ReverseTriangles : sw::Connectivity::Quads;
    }
}

// The construction settings, read in their order; with copy order
// "attrib" the look-up is built, falling back to cycling per vertex.
void readSettings(const params::ParmsList& list, sw::Settings& s, sw::Scratch& scratch) {
    // For a square tube the parameter counts columns per side, so 8 becomes 32 around the whole
    // section. The cook divides by 4 again when it builds the built-in section.
    s.columns = std::max<int64_t>(params::readInt(list, "cols"), 1);
    if (s.surfaceShape == sw::kShapeSquare) {
        s.columns *= 4;
    }
    s.copyOrder = static_cast<int32_t>(std::clamp<int64_t>(params::readInt(list, "copyorder"), 0, 4));
    // With one input missing, the chosen order is replaced by cycling per vertex. This must come
    // before the attribute look-up below, which dereferences both inputs.
    if (!s.crossSections || !s.backbones) {
        s.copyOrder = sw::kOrderCycleVertex;
    }
    const int64_t surfaceType = params::readInt(list, "surfacetype");
    s.connectivity = connectivityOf(surfaceType, s.pointsOnly);
    s.unrollSeams = params::readToggle(list, "unrollclosedrowcol");
    s.endCapType = static_cast<int32_t>(std::clamp<int64_t>(params::readInt(list, "endcaptype"), 0, 3));
    const int64_t capDivisions = std::max<int64_t>(params::readInt(list, "capdivs"), 1);
    // Divisions are kept for the grid cap alone: a value of 3 stays 3 with a grid and becomes 0
    // with the other cap types.
    s.capDivisions = s.endCapType == sw::kCapGrid ? capDivisions : 0;
    s.triangularPoles = params::readToggle(list, "triangularpoles");
    s.swapRowsColumns = params::readToggle(list, "swaprowcol");
    s.closeImplicit = params::readToggle(list, "closeifnocurveinput");
    // The look-up is built from crossList, so the primitives have to be selected before the
    // settings are read.
    if (s.copyOrder == sw::kOrderAttrib &&
        !sw::buildOrderAttrib(scratch.orderAttrib, params::readText(list, "crosssectionattrib"), *s.backbones,
                              *s.crossSections, scratch.crossList)) {
        s.copyOrder = sw::kOrderCycleVertex;
    }
}

// The cross-section scale of the frames by surface shape.
double sectionScale(const params::ParmsList& list, int32_t shape) {
    switch (shape) {
        case sw::kShapeTube:
            return params::readSingle(list, "radius");
        case sw::kShapeSquare:
        case sw::kShapeRibbon:
            // The width is halved to get a scale from the centre line: a width of 0.2 gives 0.1,
            // the same scale as a tube of radius 0.1.
            return static_cast<double>(params::readSingle(list, "width")) / 2;
        default:
            return params::readSingle(list, "scale");
    }
}

// 0 normalised, 1 snapped to whole tiles, 2 raw.
int32_t uvMode(const params::ParmsList& list, const char* normalize, const char* wrap) {
    // Normalising wins and wrap is then not read, which is why the wrap parameters are disabled
    // while normalising is on.
    if (params::readToggle(list, normalize)) {
        return 0;
    }
    return params::readToggle(list, wrap) ? 1 : 2;
}

sw::UvRequest readUvRequest(const params::ParmsList& list) {
    sw::UvRequest r;
    r.compute = params::readToggle(list, "computeuvs");
    // Existing UVs can be overridden only when new ones are computed, so the flag is cleared
    // otherwise, even if the disabled toggle is still on.
    r.overrideExisting = r.compute && params::readToggle(list, "overrideexistinguvs");
    r.reversed = params::readToggle(list, "reversecrosssections");
    r.lengthWeighted = params::readToggle(list, "lengthweighteduvs");
    r.uMode = uvMode(list, "normalizeu", "wrapu");
    r.vMode = uvMode(list, "normalizev", "wrapv");
    r.useMeshEdgeLengths = params::readToggle(list, "usemeshedgelengths");
    r.propScalePerCurve = params::readToggle(list, "propscalepercurve");
    r.flipU = params::readToggle(list, "flipu");
    r.uScale = params::readSingle(list, "uvscale");
    r.vScale = params::readSingle(list, "uvscale", 1);
    return r;
}

// The label's name when its toggle is on and the name parameter is text.
TrackedString labelName(const params::ParmsList& list, const char* toggle, const char* nameParm) {
    if (!params::readToggle(list, toggle)) {
        return {};
    }
    const params::Parm* p = list.findParm(nameParm);
    // The type and size are checked before the text is read. A toggle that is on with a missing or
    // non-text name parameter yields the shared empty text.
    return p && p->type == params::kTypeString && p->size >= 1 ? params::readText(p) : params::emptyText();
}

sw::LabelRequest readLabelRequest(const params::ParmsList& list) {
    sw::LabelRequest r;
    // Position is what tells the names apart in these lists: row, column, curve number and
    // cross-section number for points, then row and column for primitives.
    r.pointLabels = {labelName(list, "addptrow", "ptrowattrib"), labelName(list, "addptcol", "ptcolattrib"),
                     labelName(list, "addcurvenum", "curvenumattrib"),
                     labelName(list, "addcrosssectionnum", "crosssectionnumattrib")};
    r.primitiveLabels = {labelName(list, "addprimrow", "primrowattrib"),
                         labelName(list, "addprimcol", "primcolattrib")};
    r.endCaps = params::readToggle(list, "addendcapsgroup");
    if (r.endCaps) {
        r.endCapsGroup = params::readText(list, "endcapsgroup");
    }
    return r;
}

}  // namespace

Sweep::Sweep(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 1) {
    setInputLabels(kInputLabels, 2);
    sops::surfaces::declareParms(parms());
}

Sweep::~Sweep() = default;

void Sweep::releaseCookBuffers() {
    // This also frees the polygon copies of converted inputs, so pointers obtained from
    // cookScratch must not be used afterwards.
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

bool Sweep::selectPrimitives(const geo::Detail& d, const TrackedString& pattern, geo::ElementGroup& group) {
    if (pattern.empty()) {
        return false;
    }
    // The group lives in the scratch and may have the size and members of an earlier cook, so it
    // is resized and emptied before parsing.
    group.resize(d.primitiveCount());
    group.clear();
    group.setOrdered(false);
    if (!geo::parseElementPattern(d, geo::AttributeOwner::Primitive, pattern, group, nullptr,
                                  &usePatternScratch())) {
        failCook("Invalid group pattern.");
    }
    // When nothing matched, the kind of pattern decides. If patternNamesOnly holds, the result is
    // false and the whole input is used; otherwise it is true and the empty group stands, so no
    // primitive is used.
    return group.memberCount() > 0 || !geo::patternNamesOnly(pattern);
}

void Sweep::selectList(const geo::Detail* d, const char* parm, geo::ElementGroup& group,
                       TrackedVector<int32_t>& list, bool& filters) {
    // Set before the null check, so a missing input reports no filter. The list is appended to and
    // not cleared here. With five primitives and a group holding 1 and 3, it receives 1, 3;
    // without a filter, 0 to 4.
    filters = false;
    if (!d) {
        return;
    }
    filters = selectPrimitives(*d, params::readText(parms(), parm), group);
    for (int64_t p = 0; p < d->primitiveCount(); ++p) {
        if (!filters || group.contains(p)) {
            list.push_back(static_cast<int32_t>(p));
        }
    }
}

void Sweep::cook() {
    if (!scratch_) {
        scratch_ = makeTracked<sw::Scratch>();
    }
    sw::Scratch& scratch = *scratch_;
    geo::Detail& out = writableOutput();
    // Cleared before the input checks, so a cook that fails in them leaves an empty output.
    out.clear();

    const params::ParmsList& list = parms();
    const auto shape = static_cast<int32_t>(std::clamp<int64_t>(params::readInt(list, "surfaceshape"), 0, 3));
    const geo::Detail* raw1 = inputGeo(1);
    // Built-in shapes ignore input 1 as a cross section, yet raw1 still counts as a connected
    // input below. A tube with just input 1 thus fails for its missing backbone, not for having no
    // input.
    const geo::Detail* crossInput = shape == sw::kShapeInput ? raw1 : nullptr;
    const int64_t primType = params::readInt(list, "primtype");
    const bool convert = convertsCurves(primType);
    const geo::Detail* cross = usedGeometry(crossInput, convert, scratch.convertedCrossSections, strings());
    const geo::Detail* backbones = usedGeometry(inputGeo(0), convert, scratch.convertedBackbones, strings());
    if (!raw1 && !backbones) {
        failCook("At least one input is required.");
    }
    if (shape == sw::kShapeInput && !cross) {
        failCook("No cross section geometry provided.");
    }
    if (shape != sw::kShapeInput && !backbones) {
        failCook("No backbone curve geometry provided.");
    }
    // Tested after conversion, so the limit applies to the polygon copies, which can have more
    // vertices than the curves they came from.
    if (overInputLimit(cross) || overInputLimit(backbones)) {
        failCook("Too many elements.");
    }

    scratch.backboneList.clear();
    scratch.crossList.clear();
    bool backboneFilters = false;
    bool crossFilters = false;
    selectList(backbones, "curvegroup", scratch.backboneGroup, scratch.backboneList, backboneFilters);
    selectList(cross, "crosssectiongroup", scratch.crossGroup, scratch.crossList, crossFilters);

    sw::Settings settings{.crossSections = cross,
                          .backbones = backbones,
                          .crossGroup = crossFilters ? &scratch.crossGroup : nullptr,
                          .crossList = scratch.crossList,
                          .backboneList = scratch.backboneList,
                          .surfaceShape = shape,
                          .orderAttrib = scratch.orderAttrib,
                          .stop = cookStop(*this)};
    readSettings(list, settings, scratch);

    const bool refuseSurfaces = primType == kPrimMesh || primType == kPrimNurbs || primType == kPrimBezier ||
                                primType == kPrimPolySoup;
    sw::Totals totals;
    sw::planPieces(settings, scratch, totals, refuseSurfaces);
    sw::buildTopology(out, scratch, totals, settings.pointsOnly, settings.swapRowsColumns, settings.stop);
    // With no points there is nothing to pair, place or sample, so the cook ends as a success with
    // what buildTopology left in the output.
    if (totals.points == 0) {
        countCook();
        return;
    }
    const TrackedString& crossPattern = params::readText(list, "attribsfromcrosssection");
    const TrackedString& backbonePattern = params::readText(list, "attribsfrombackbone");
    const sw::UvRequest uvs = readUvRequest(list);
    const bool reversed = uvs.reversed;
    // Pairing and UV set-up come before the sampling, since the lists they leave in the scratch
    // decide further down which samples are taken.
    sw::pairAttributes(out, settings, crossPattern, backbonePattern, uvs.compute, uvs.overrideExisting,
                       scratch);
    sw::pairGroups(out, settings, crossPattern, backbonePattern, scratch);
    sw::setUpUvs(out, settings, uvs, scratch);

    const sw::CapShape caps{settings.capDivisions, params::readSingle(list, "capscale"),
                            params::readSingle(list, "caproundness")};
    // Both are declared outside the block because the look-up captures ramp by reference and
    // frameParms takes its address. Without applyscale the look-up stays empty.
    params::Ramp ramp;
    frame::ScaleRampLookup rampLookup;
    if (backbones) {
        frame::FrameParms frameParms;
        frame::readFrameParms(*this, *backbones, frameParms);
        // The sweep's own scale, ramp and stretch values are set between reading the shared frame
        // parameters and preparing them, so that the preparation sees the final values.
        frameParms.scale = sectionScale(list, shape);
        if (params::readToggle(list, "applyscale")) {
            ramp = params::Ramp::fromParms(list, "scaleramp");
            frameParms.scaleRamp = &ramp;
            rampLookup = [&ramp](double u) {
                return ramp.lookup(u);
            };
        }
        frameParms.stretchAroundTurns = params::readToggle(list, "stretcharoundturns");
        frameParms.maxStretchAroundTurns = params::readSingle(list, "maxstretcharoundturns");
        frame::prepareFrameParms(*backbones, frameParms, false);
        sw::computeFrames(*backbones, frameParms, rampLookup, scratch);
    }
    sw::buildRows(settings, caps, scratch);

    const bool rows = sw::rowCount(scratch) > 0;
    const bool normals = sw::needsXKind(scratch, sw::XKind::Normal, rows);
    const bool quaternions = sw::needsXKind(scratch, sw::XKind::Quaternion, rows);
    if (normals || quaternions) {
        sw::prepareRowTransforms(scratch, normals, quaternions);
    }

    if (!cross) {
        // Undoes the factor of 4 applied when the settings were read: 32 columns around a square
        // tube are 8 per side.
        const int64_t columns = shape == sw::kShapeSquare ? settings.columns / 4 : settings.columns;
        sw::buildBuiltInSection(scratch, shape, columns, reversed);
        sw::placeBuiltInSections(out, scratch, settings);
    }
    // When all cross sections sit at each curve vertex, their number is the divisor: three listed
    // cross sections give 3. The other orders use 1.
    const int64_t divisor =
        settings.copyOrder == sw::kOrderAll ? static_cast<int64_t>(scratch.crossList.size()) : 1;
    // Vertex and primitive samples only for what reads them.
    const auto& sources = scratch.uvSources;
    const bool uvSamples = std::any_of(sources.begin(), sources.end(),
                                       [](const sw::UvSource& u) { return u.cross || u.computed; });
    const bool uvBackbones = std::any_of(sources.begin(), sources.end(),
                                         [](const sw::UvSource& u) { return u.backbone != nullptr; });
    // Owner 0 needs no vertex or primitive samples. One pair with another owner, or one UV source
    // written to owner 1 from the cross section or by computation, is enough to request them.
    const bool elementSamples = std::any_of(scratch.crossPairs.begin(), scratch.crossPairs.end(),
                                            [](const sw::AttribPair& p) { return p.owner != 0; }) ||
                                std::any_of(scratch.crossGroupPairs.begin(), scratch.crossGroupPairs.end(),
                                            [](const sw::GroupPair& p) { return p.owner != 0; }) ||
                                std::any_of(sources.begin(), sources.end(), [](const sw::UvSource& u) {
                                    return u.destOwner == 1 && (u.cross || u.computed);
                                });
    // Sampling is skipped when neither a UV source nor a pair would read the result. Built-in
    // shapes have no cross-section geometry and do not enter.
    if (cross && (uvSamples || !(scratch.crossPairs.empty() && scratch.crossGroupPairs.empty()))) {
        sw::sampleCrossSections(scratch, settings, out.pointCount(), out.vertexCount(), out.primitiveCount(),
                                divisor, reversed, elementSamples);
        sw::transferCrossAttributes(out, scratch, settings);
    }
    if (backbones &&
        (uvBackbones || !(scratch.backbonePairs.empty() && scratch.backboneGroupPairs.empty()))) {
        sw::sampleBackbones(scratch, settings, out.pointCount(), out.vertexCount(), divisor);
        sw::transferBackboneAttributes(out, scratch, settings);
    }
    sw::transferGroups(out, scratch, settings);
    sw::writeUvs(out, settings, uvs, scratch);
    sw::writeLabels(out, settings, readLabelRequest(list), scratch);
    // Counted here and at the early return for an empty result, so a cook that fails on the way is
    // not counted by this method.
    countCook();
}

TrackedPtr<NodeBase> makeSweep(const NodeArgs& args) {
    return makeSopNode<Sweep>(args);
}

}  // namespace zv
