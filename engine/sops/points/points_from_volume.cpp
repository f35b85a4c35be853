/*
 * Fills a geometry with lattice points and can add points scattered over its surface. cook reads
 * the parameters into a CookParms, builds the field in scratch_ from the input's triangles, and
 * lets either the sparse or the dense fill leave positions in sdf.points. Those positions become
 * the output, merged with the result of an inner Scatter node when asked; detail attributes,
 * pscale and the group follow once the points are final. scratch_ is shared by the stages and kept
 * between cooks, so each cook clears what it reuses.
 */
#include "sops/points/points_from_volume.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "core/cook_error.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "geo/merge/merge_details.h"
#include "geo/scatter/transfer.h"
#include "geo/volume/dense_lattice.h"
#include "geo/volume/field.h"
#include "geo/volume/iso_surface.h"
#include "geo/volume/oversampling.h"
#include "geo/volume/point_positions.h"
#include "geo/volume/sparse_cells.h"
#include "geo/volume/triangle_soup.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm.h"
#include "nodes/params/type_codes.h"
#include "sops/internal_node.h"
#include "sops/points/scatter.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace vol = geo::volume;

constexpr const char* kSource = "source";
constexpr const char* kPointMethod = "pointmethod";
constexpr const char* kInvert = "invert";
constexpr const char* kInitType = "inittype";
constexpr const char* kSep = "particlesep";
constexpr const char* kIso = "iso";
constexpr const char* kDoMinIso = "dominiso";
constexpr const char* kMinIso = "miniso";
constexpr const char* kJitterSeed = "jitterseed";
constexpr const char* kJitterScale = "jitterscale";
constexpr const char* kConvertToFog = "converttofog";
constexpr const char* kOffset = "offset";
constexpr const char* kAddScale = "addscale";
constexpr const char* kRadiusScale = "radiusscale";
constexpr const char* kDoDither = "dodither";
constexpr const char* kDitherNormal = "dithernormal";
constexpr const char* kDitherAngle = "ditherangle";
constexpr const char* kDoScatter = "doscatter";
constexpr const char* kScatter = "scatter";
constexpr const char* kRelaxPoints = "relaxpoints";
constexpr const char* kRelaxIterations = "relaxiterations";
constexpr const char* kDoOversampling = "dooversampling";
constexpr const char* kOversampling = "oversampling";
constexpr const char* kBandwidth = "oversamplingbandwidth";
constexpr const char* kNewGroup = "newg";
constexpr const char* kOutputGroup = "outputgroup";

constexpr const char* kSparseOnlyIso = "{ pointmethod != sparse } { source == fog }";
constexpr const char* kHiddenUnlessSparse = "{ pointmethod != sparse }";
constexpr const char* kHiddenUnlessDither = "{ pointmethod != sparse } { dodither == 0 }";
constexpr const char* kNeedsScatter = "{ doscatter == 0 }";
constexpr const char* kNeedsOversampling = "{ dooversampling == 0 }";

const char* const kInputLabels[] = {"Geometry to Fill with Points"};

// readParms casts these values straight to VolumeSource, so they have to stay in step with that
// enum.
constexpr MenuEntry kSourceMenu[] = {
    {0, "auto", "Auto Detect"},
    {1, "geometry", "Geometry"},
    {2, "fog", "Fog"},
    {3, "sdf", "Signed Distance Field"},
};
constexpr MenuEntry kMethodMenu[] = {
    {0, "dense", "Dense Grid"},
    {1, "sparse", "Sparse Volume"},
};
constexpr MenuEntry kInitTypeMenu[] = {
    {0, "grid", "Grid"},
    {1, "tetrahedral", "Tetrahedral"},
};

void declareParms(params::ParmsList& list) {
    addMenu(list, kSource, "Source Type", kSourceMenu, 0);
    addMenu(list, kPointMethod, "Construction Method", kMethodMenu, 1);
    params::addToggleParm(list, kInvert, "Invert Volume", 0);
    addMenu(list, kInitType, "Point Configuration", kInitTypeMenu, 0);
    params::addFloatParm(list, kSep, "Point Separation", 0.1).setRange(0, 10, 1, 0);
    params::addFloatParm(list, kIso, "Isovalue", 0).setRange(-10, 10, 0, 0).disableWhen(kSparseOnlyIso);
    params::addRowToggle(list, kDoMinIso, kDoMinIso, 0).disableWhen(kSparseOnlyIso);
    params::addFloatParm(list, kMinIso, "Min Isovalue", 0)
        .setRange(-10, 10, 0, 0)
        .disableWhen("{ pointmethod != sparse } { dominiso == 0 } { source == fog }");
    params::addFloatParm(list, kJitterSeed, "Jitter Seed", 0).setRange(0, 10, 0, 0);
    params::addFloatParm(list, kJitterScale, "Jitter Scale", 0).setRange(0, 10, 0, 0);
    params::addToggleParm(list, kConvertToFog, "Convert to Fog", 1)
        .disableWhen("{ source == fog } { source == sdf } { pointmethod == sparse }");
    const double offset[] = {0, 0, 0};
    params::addFloatParm(list, kOffset, "Grid Offset", offset, 3).setRange(-1, 1, 0, 0);
    params::addToggleParm(list, kAddScale, "Add Scale Attribute", 0);
    params::addFloatParm(list, kRadiusScale, "Particle Radius Scale", 2)
        .setRange(0, 10, 0, 0)
        .disableWhen("{ addscale == 0 }");
    params::addToggleParm(list, kDoDither, "Dither Surface", 0).hideWhen(kHiddenUnlessSparse);
    const double normal[] = {0, 1, 0};
    params::addFloatParm(list, kDitherNormal, "Dither Normal", normal, 3)
        .setRange(-1, 1, 0, 0)
        .hideWhen(kHiddenUnlessDither);
    params::addFloatParm(list, kDitherAngle, "Dither Angle", 45)
        .setRange(0, 180, 0, 0)
        .hideWhen(kHiddenUnlessDither);
    params::addRowToggle(list, kDoScatter, "doshell", 0);
    params::addFloatParm(list, kScatter, "Scatter Density", 1)
        .setRange(0, 10, 0, 0)
        .disableWhen(kNeedsScatter);
    params::addRowToggle(list, kRelaxPoints, "Relax Points", 0).disableWhen(kNeedsScatter);
    const int iterations[] = {10};
    params::addIntParm(list, kRelaxIterations, "Relax Iterations", iterations, 1)
        .setRange(0, 100, 1, 0)
        .disableWhen("{ doscatter == 0 } { relaxpoints == 0 }");
    params::addRowToggle(list, kDoOversampling, kDoOversampling, 0);
    params::addFloatParm(list, kOversampling, "Oversampling", 2)
        .setRange(1, 10, 0, 0)
        .disableWhen(kNeedsOversampling);
    params::addFloatParm(list, kBandwidth, "Oversampling Bandwidth", 1)
        .setRange(0, 10, 0, 0)
        .disableWhen(kNeedsOversampling);
    params::addToggleParm(list, kNewGroup, "Create Output Group", 0);
    params::addStringParm(list, kOutputGroup, "Output Group", "").disableWhen("{ newg == 0 }");
}

// Scans in list order, so the first of several parameters with one name wins. Null entries are
// skipped.
const params::Parm* firstParm(const SopNode& node, std::string_view name) {
    const params::ParmsList& list = node.parms();
    for (int32_t i = 0; i < list.count(); ++i) {
        const params::Parm* parm = list.parmAt(i);
        if (parm && parm->name == name) {
            return parm;
        }
    }
    return nullptr;
}

// Integer-valued kinds truncated; 0 for a missing, textual or empty one.
double numericParm(const SopNode& node, const char* name) {
    const params::Parm* parm = firstParm(node, name);
    if (!parm || parm->size < 1 || parm->type == params::kTypeString) {
        return 0;
    }
    // Truncation goes toward zero, so an integer kind holding 2.7 reads as 2 and one holding -0.5
    // as 0.
    const double v = parm->evalNumeric(0);
    return params::isIntegerValued(parm->type) ? std::trunc(v) : v;
}

bool toggleParm(const SopNode& node, const char* name) {
    return numericParm(node, name) != 0;
}

// The parameters as plain values for one cook, so the helpers that fill the volume settings need
// no access to the node.
struct CookParms {
    vol::VolumeSource source = vol::VolumeSource::Auto;
    bool sparse = true;
    bool invert = false;
    bool tetrahedral = false;
    bool doMinIso = false;
    bool convertToFog = true;
    bool addScale = false;
    bool doDither = false;
    bool doScatter = false;
    bool doOversampling = false;
    bool newGroup = false;
    double relaxPoints = 0;
    double relaxIterations = 10;
    double sep = 0.1;
    double iso = 0;
    double minIso = 0;
    double jitterSeed = 0;
    double jitterScale = 0;
    double offset[3] = {0, 0, 0};
    double radiusScale = 2;
    double scatter = 1;
    double oversampling = 2;
    double bandwidth = 1;
    double ditherNormal[3] = {0, 1, 0};
    double ditherAngle = 45;
    TrackedString outputGroup;

    // Auto and Geometry are handled alike: both build the field from the input's triangles. The
    // fog and sdf sources skip that step in cook.
    bool meshSource() const {
        return source == vol::VolumeSource::Auto || source == vol::VolumeSource::Geometry;
    }
};

CookParms readParms(const SopNode& node) {
    CookParms c;
    // The clamp runs before the cast, so a number beyond the menu does not reach the enum; 7
    // becomes 3.
    c.source = static_cast<vol::VolumeSource>(std::clamp(numericParm(node, kSource), 0.0, 3.0));
    c.sparse = numericParm(node, kPointMethod) != 0;
    c.invert = toggleParm(node, kInvert);
    c.tetrahedral = numericParm(node, kInitType) == 1;
    c.doMinIso = toggleParm(node, kDoMinIso);
    c.convertToFog = toggleParm(node, kConvertToFog);
    c.addScale = toggleParm(node, kAddScale);
    c.doDither = toggleParm(node, kDoDither);
    c.doScatter = toggleParm(node, kDoScatter);
    c.doOversampling = toggleParm(node, kDoOversampling);
    c.newGroup = toggleParm(node, kNewGroup);
    c.relaxPoints = toggleParm(node, kRelaxPoints) ? 1.0 : 0.0;
    c.relaxIterations = std::max(numericParm(node, kRelaxIterations), 0.0);
    // Real values go through evalFloatParm so that a separation stored as the float nearest 0.1
    // enters the later divisions as 0.1.
    c.sep = evalFloatParm(node, kSep, 0);
    c.iso = evalFloatParm(node, kIso, 0);
    c.minIso = evalFloatParm(node, kMinIso, 0);
    c.jitterSeed = evalFloatParm(node, kJitterSeed, 0);
    c.jitterScale = evalFloatParm(node, kJitterScale, 0);
    for (int a = 0; a < 3; ++a) {
        c.offset[a] = evalFloatParm(node, kOffset, a);
        c.ditherNormal[a] = evalFloatParm(node, kDitherNormal, a);
    }
    c.radiusScale = evalFloatParm(node, kRadiusScale, 0);
    c.scatter = evalFloatParm(node, kScatter, 0);
    c.oversampling = evalFloatParm(node, kOversampling, 0);
    c.bandwidth = evalFloatParm(node, kBandwidth, 0);
    c.ditherAngle = evalFloatParm(node, kDitherAngle, 0);
    const params::Parm* group = firstParm(node, kOutputGroup);
    if (group && group->type == params::kTypeString && group->size >= 1) {
        c.outputGroup = group->strings.empty() ? TrackedString() : group->strings[0];
    }
    return c;
}

// A band width in voxels computed in double, as a 32-bit count (NaN as 0).
int32_t bandVoxels(double v) {
    // NaN needs its own case because clamping would hand it on to the integer conversion, which is
    // undefined for it.
    if (std::isnan(v)) {
        return 0;
    }
    // The limits are the ends of the int32_t range, so 1e30 gives 2147483647 instead of an
    // undefined conversion.
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

vol::FieldBounds fieldBounds(const geo::Detail& in, const CookParms& c) {
    vol::FieldBounds b;
    const math::BBox3<float> box = in.boundingBox();
    bool valid = true;
    for (int a = 0; a < 3; ++a) {
        valid = valid && box.min[a] <= box.max[a];
    }
    // World limits become voxel units: with a separation of 0.1, a maximum of 2 gives 20. A box
    // that is invalid on one axis gets 0 for all its limits.
    for (int a = 0; a < 3; ++a) {
        b.min[a] = valid ? static_cast<float>(box.min[a] / c.sep) : 0.0;
        b.max[a] = valid ? static_cast<float>(box.max[a] / c.sep) : 0.0;
    }
    b.voxelSize = c.sep;
    b.bandOut = 3;
    // A bandwidth of 1.5 gives ceil(2.5), so 3 voxels, and a bandwidth of 4 gives 5; without
    // oversampling the width is 3.
    b.bandIn = c.doOversampling ? bandVoxels(std::ceil(1 + c.bandwidth)) : 3;
    b.bandOutWorld = static_cast<float>(3 * c.sep);
    b.bandInWorld = static_cast<float>(b.bandIn * c.sep);
    return b;
}

vol::SparseParms sparseParms(const CookParms& c) {
    vol::SparseParms p;
    p.sep = c.sep;
    p.jitterScale = c.jitterScale;
    p.jitterSeed = c.jitterSeed;
    p.doMinIso = c.doMinIso;
    p.minIso = c.minIso;
    p.iso = c.iso;
    p.doOversampling = c.doOversampling;
    p.oversampling = c.oversampling;
    p.oversamplingBandwidth = c.bandwidth;
    p.tetrahedral = c.tetrahedral;
    p.doDither = c.doDither;
    p.ditherAngle = c.ditherAngle;
    p.invert = c.invert;
    for (int a = 0; a < 3; ++a) {
        p.offset[a] = c.offset[a];
        p.ditherNormal[a] = c.ditherNormal[a];
    }
    return p;
}

vol::DenseSettings denseSettings(const CookParms& c) {
    vol::DenseSettings s;
    s.sep = c.sep;
    s.tetrahedral = c.tetrahedral;
    s.jitterScale = c.jitterScale;
    s.jitterSeed = c.jitterSeed;
    s.invert = c.invert;
    s.source = c.source;
    s.convertToFog = c.convertToFog;
    for (int a = 0; a < 3; ++a) {
        s.offset[a] = c.offset[a];
    }
    return s;
}

// Swapping with an empty temporary hands the memory back at once, where clear() would keep the
// capacity.
template <class T>
void release(TrackedVector<T>& v) {
    TrackedVector<T>().swap(v);
}

// Every point of out holds v in a float "pscale".
void writeScale(geo::Detail& out, double v) {
    const double defaults[] = {v};
    geo::Attribute* a =
        out.addAttribute(geo::AttributeOwner::Point, "pscale", geo::Storage::Float, 1, 0, defaults);
    auto& store = std::get<geo::PageAttribute<float>>(a->values);
    const auto value = static_cast<float>(v);
    store.setRange(0, out.pointCount(), &value);
    store.renewDataId();
}

}  // namespace

// Recovers a short decimal from a value held as float. It tries one to nine significant digits and
// returns the first rounded value that converts to the same float, or the value itself when none
// does. A missing or non-float parameter or a component out of range gives 0.
double evalFloatParm(const SopNode& node, std::string_view name, int component) {
    const params::Parm* parm = firstParm(node, name);
    if (!parm || parm->type != params::kTypeFloat || component < 0 || component >= parm->size) {
        return 0.0;
    }
    const double v = parm->evalNumeric(component);
    // Zero and non-finite values have no usable logarithm, and a value that does not survive the
    // trip through float carries real double precision that rounding would lose.
    if (v == 0 || !std::isfinite(v) || static_cast<double>(static_cast<float>(v)) != v) {
        return v;
    }
    // g is the decimal exponent of v, so scaling by 10^(k-g) leaves k+1 digits before the point.
    // The float nearest 0.1 widens to 0.10000000149: g is -1, and k = 0 scales by 10, rounds to 1
    // and returns 1/10. For 0.25, k = 0 gives 0.3, which fails, and k = 1 gives 0.25.
    const auto g = static_cast<int>(std::floor(std::log10(std::fabs(v))));
    for (int k = 0; k <= 8; ++k) {
        const double s = std::pow(10.0, k - g);
        const double r = std::round(v * s) / s;
        if (static_cast<float>(r) == static_cast<float>(v)) {
            return r;
        }
    }
    return v;
}

PointsFromVolume::PointsFromVolume(uint32_t id, const TrackedString& name, StringsTable* strings,
                                   int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

PointsFromVolume::~PointsFromVolume() {
    scratch_.reset();
}

void PointsFromVolume::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

void PointsFromVolume::cook() {
    geo::Detail& out = writableOutput();
    const geo::Detail* in = inputGeo(0);
    if (!in) {
        failCook("Not enough sources specified.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<vol::Sdf>();
    }
    vol::Sdf& sdf = *scratch_;
    const CookParms c = readParms(*this);
    // Written as a negation so that NaN fails too; later steps divide by the separation.
    if (!(c.sep > 0)) {
        failCook("Point Separation must be greater than zero.");
    }
    if (c.newGroup && c.outputGroup.empty()) {
        failCook("No name has been specified for the renaming of the group.");
    }
    // The lattice is placed at the offset: an infinite or NaN one places none.
    if (!std::all_of(std::begin(c.offset), std::end(c.offset), [](double v) { return std::isfinite(v); })) {
        failCook("Grid Offset must be finite.");
    }

    // Without a minimum the huge value loses the std::min below, so in practice the isovalue
    // decides alone.
    const double minIso = c.doMinIso ? c.minIso : 1e23;
    // The bandwidth goes to one side only: a enters the first band width when inverting, b the
    // second when not.
    const double a = c.doOversampling && c.invert ? c.bandwidth : 0.0;
    const double b = c.doOversampling && !c.invert ? c.bandwidth : 0.0;
    // Clearing first matters for the fog and sdf sources: they add no triangles, and build could
    // otherwise see those of an earlier cook.
    sdf.staging.clear();
    if (c.meshSource()) {
        vol::buildTriangleSoup(*in, c.sep, sdf);
    }
    const CookStop stop = cookStop(*this);
    const double isoVoxels = c.iso / c.sep;
    stop.check();
    // Two widths in voxels. With a separation of 0.1, isovalue 0 and neither minimum nor
    // oversampling, they are ceil(1) = 1 and -ceil(0 - 1) = 1. A minimum of -0.5 is -5 voxels, so
    // the second becomes -ceil(-6) = 6; a bandwidth of 1 without inversion makes it -ceil(-2) = 2.
    // bandVoxels catches quotients beyond the integer range.
    sdf.build(sdf.staging, bandVoxels(std::ceil(isoVoxels - a + 1)),
              bandVoxels(-std::ceil(std::min(minIso / c.sep, isoVoxels - b) - 1)), c.sep, stop);
    const vol::FieldBounds bounds = fieldBounds(*in, c);
    sdf.points.clear();

    // Stays true except for an inverted dense fill, where the group is still created but gets no
    // points here.
    bool groupAll = true;
    if (c.sparse && !c.meshSource()) {
        if (c.invert) {
            failCook("No volume to invert: the input has no Fog or SDF volume.");
        }
    } else if (c.sparse) {
        vol::SparseParms sparse = sparseParms(c);
        sparse.stop = stop;
        vol::fillSparse(sdf, bounds, sparse);
    } else {
        const math::BBox3<float> box = in->boundingBox();
        const double boxMin[3] = {box.min.x, box.min.y, box.min.z};
        const double boxMax[3] = {box.max.x, box.max.y, box.max.z};
        stop.check();
        vol::fillDenseLattice(sdf, bounds, boxMin, boxMax, denseSettings(c));
        // The sparse fill gets its oversampling values through SparseParms; the dense one needs
        // this extra pass, which a factor of 1 or less skips.
        if (c.doOversampling && c.meshSource() && c.oversampling > 1.0) {
            stop.check();
            vol::oversampleSurface(
                sdf, bounds, {c.sep, c.oversampling, c.bandwidth, c.jitterScale, c.jitterSeed, c.invert});
        }
        groupAll = !c.invert;
    }

    // The fills are done with these buffers; freeing them now lowers the peak while the output is
    // built.
    release(sdf.latticePoints);
    release(sdf.keep);
    release(sdf.nearSurface);
    out = geo::Detail(strings());
    // points holds x, y and z in sequence, so 12 numbers make 4 points.
    const auto count = static_cast<int64_t>(sdf.points.size() / 3);

    stop.check();
    if (c.doScatter && c.meshSource()) {
        // A private Scatter node: its one source is filled by hand, and its output lives until the
        // end of this block, after the merge has read it.
        InternalNode<Scatter> scatter(id(), strings(), 1);
        scatter.node.setNodeLookup(nodeLookup());
        geo::Detail& surface = *scatter.sources[0]->output();
        // An isovalue other than 0 moves the surface away from the input, so a sparse fill
        // extracts it from the field; otherwise the input itself serves.
        if (c.sparse && c.iso != 0) {
            const vol::Field field{&sdf, &bounds, 0, 0};
            vol::isoSurface(field, static_cast<float>(c.iso), surface, sdf.surfaceBuffer);
        } else {
            surface = *in;
        }
        // Has to follow isoSurface, whose field points into sdf. The positions are still needed by
        // writePointPositions below, so this relies on clear() leaving sdf.points alone.
        sdf.clear();
        scatter.setToggle("forcetotal", 0, false);
        // Density is taken relative to the separation: 1 at a separation of 0.1 gives about 100,
        // and half the separation gives four times the value.
        scatter.setFloat("densityscale", 0, c.scatter / (c.sep * c.sep));
        scatter.setToggle("useemergencylimit", 0, false);
        scatter.setFloat("seed", 0, c.jitterSeed);
        scatter.setToggle("relaxpoints", 0, c.relaxPoints != 0);
        scatter.setNumeric("relaxiterations", 0, c.relaxIterations);
        scatter.setFloat("maxradius", 0, 1.0);
        scatter.setString("vertattribs", 0, "");
        // A reference to this node's own message, so the text the inner cook reports becomes the
        // text of this failure.
        TrackedString& message = errorText();
        if (!scatter.cook(message)) {
            failCook(message.c_str());
        }
        geo::Detail lattice(strings());
        vol::writePointPositions(count, sdf, lattice);
        // The lattice comes first, which the cut to count below relies on: for an inverted dense
        // fill it keeps the lattice points and drops the scattered ones.
        const geo::Detail* sources[] = {&lattice, scatter.output()};
        geo::merge::mergeDetailsWhole(out, sources, 2);
        if (!c.sparse && c.invert) {
            out.setPointCount(count);
        }
    } else {
        vol::writePointPositions(count, sdf, out);
    }
    release(sdf.points);
    sdf.clear();

    // Has to come after out was reset, as the reset would wipe the attributes. The input is still
    // read here.
    geo::scatter::copyDetailAttributes(out, *in, "*", sdf.defaults);
    // Runs after the merge so that scattered points get the value too; a separation of 0.1 and a
    // radius scale of 2 give 0.2.
    if (c.addScale) {
        writeScale(out, c.sep * c.radiusScale);
    }
    if (c.newGroup) {
        // Looks for the group first, since the merge may already have brought one of that name.
        geo::ElementGroup* group = out.groupTables[0].find(c.outputGroup);
        if (!group) {
            group = out.addGroup(geo::AttributeOwner::Point, c.outputGroup, false, false);
        }
        if (!group) {
            failCook("Invalid output group name.");
        }
        if (groupAll) {
            group->setRange(0, out.pointCount(), true);
        }
    }
    countCook();
}

TrackedPtr<NodeBase> makePointsFromVolume(const NodeArgs& args) {
    return makeSopNode<PointsFromVolume>(args);
}

}  // namespace zv
