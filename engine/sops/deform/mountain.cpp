/*
 * Displaces the selected points of a copy of the input along their normals by noise. The
 * constructor declares the parameters, and each cook reads them back by the same names into one
 * settings struct. The cook then settles where the normals come from, resolves the point group,
 * displaces the points in the output and last refreshes the stored normals. Both normal passes
 * share the buffers of a scratch that lives on the node between cooks, so the order of these steps
 * matters.
 */
#include "sops/deform/mountain.h"

#include <algorithm>
#include <cstdint>

#include "core/group_type_selection.h"
#include "geo/normals/normals.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gd = geo::deform;

// These names tie declareParms to readParms, so both follow a change made here. The disableWhen
// conditions do not: they spell out basis, dogain, dobias, dolwarp and dogwarp as text, and a
// renamed parameter has to be renamed there too.
constexpr const char* kGroup = "group";
constexpr const char* kCentreNoise = "centernoise";
constexpr const char* kHeight = "height";
constexpr const char* kElementSize = "elementsize";
constexpr const char* kElementScale = "elementscale";
constexpr const char* kOffset = "offset";
constexpr const char* kPulseLength = "pulselength";
constexpr const char* kTime = "time";
constexpr const char* kBasis = "basis";
constexpr const char* kFractal = "fractal";
constexpr const char* kOctaves = "oct";
constexpr const char* kLacunarity = "lac";
constexpr const char* kRoughness = "rough";
constexpr const char* kFlowRotation = "flowrot";
constexpr const char* kFold = "fold";
constexpr const char* kComplement = "complement";
constexpr const char* kDoGain = "dogain";
constexpr const char* kGain = "gain";
constexpr const char* kDoBias = "dobias";
constexpr const char* kBias = "bias";
constexpr const char* kClipMin = "clipmin";
constexpr const char* kClipMax = "clipmax";
constexpr const char* kLatticeWarp = "dolwarp";
constexpr const char* kAccumulateLattice = "accuml";
constexpr const char* kWarpFrequency = "dispfreq";
constexpr const char* kWarpAmount = "disp";
constexpr const char* kGradientWarp = "dogwarp";
constexpr const char* kAccumulateGradient = "accumg";
constexpr const char* kGradientAmount = "gflow";
constexpr const char* kUpdateNormals = "updatenmls";

const char* const kInputLabels[] = {"Sub-Network Input #1"};

// The numbers are what readParms passes on as the noise basis, and its readMenu call repeats the
// range 0 to 13. A new entry needs that upper bound raised as well. The tokens flow and pflow are
// also matched by the disable condition of Flow Rotation.
constexpr MenuEntry kBases[] = {
    {0, "sine", "Sinusoid"},
    {1, "perlin", "Perlin"},
    {2, "pperlin", "Periodic Perlin"},
    {3, "simplex", "Simplex"},
    {4, "sparse", "Sparse Convolution"},
    {5, "flow", "Perlin Flow"},
    {6, "pflow", "Periodic Perlin Flow"},
    {7, "worleyFA", "Worley Cellular F1"},
    {8, "worleyFB", "Worley Cellular F2-F1"},
    {9, "mworleyFA", "Manhattan Cellular F1"},
    {10, "mworleyFB", "Manhattan Cellular F2-F1"},
    {11, "cworleyFA", "Chebyshev Cellular F1"},
    {12, "cworleyFB", "Chebyshev Cellular F2-F1"},
    {13, "alligator", "Alligator"},
};

// As with the bases, the last number here, 3, is repeated as the upper bound in readParms.
constexpr MenuEntry kFractals[] = {
    {0, "none", "None"},
    {1, "fBm", "Standard (fBm)"},
    {2, "mfT", "Terrain"},
    {3, "hmfT", "Hybrid Terrain"},
};

// The order of the calls is the order of the parameters, and a folder holds whatever is added
// until its endFolder. Each addFolderParm therefore needs exactly one endFolder, or the parameters
// after it land in the wrong folder.
void declareParms(params::ParmsList& list) {
    list.add(params::Template(params::kTypeString, 1, kGroup, "Group", TrackedString()));
    params::addToggleParm(list, kCentreNoise, "Center Noise", 1);
    params::addFloatParm(list, kHeight, "Height", 1).setRange(0, 10, 0, 0);
    params::addFloatParm(list, kElementSize, "Element Size", 1).setRange(0, 10, 0, 0);
    params::addFloatParm(list, kElementScale, "Scale", {1, 1, 1}).setRange(0, 10, 0, 0);
    params::addFloatParm(list, kOffset, "Offset", {0, 0, 0}).setRange(0, 10, 0, 0);
    params::addFloatParm(list, kPulseLength, "Pulse Length", 1).setRange(0, 1, 0, 0);
    params::addFloatParm(list, kTime, "Time", 0).setRange(0, 1, 0, 0);

    params::addFolderParm(list, "folder0", "Noise Settings", params::kFolderCollapsible);
    addMenu(list, kBasis, "Noise Type", kBases, 3);
    addMenu(list, kFractal, "Fractal Type", kFractals, 3);
    const int octaves = 8;
    params::addIntParm(list, kOctaves, "Max Octaves", &octaves, 1).setRange(0, 16, 0, 0);
    params::addFloatParm(list, kLacunarity, "Lacunarity", 1.841).setRange(0, 4, 0, 0);
    params::addFloatParm(list, kRoughness, "Roughness", 0.5).setRange(0, 1, 0, 0);
    // The condition compares menu tokens, not numbers: rotation stays enabled for the two flow
    // bases and is disabled for the others.
    params::addFloatParm(list, kFlowRotation, "Flow Rotation", 0)
        .setRange(0, 1, 0, 0)
        .disableWhen("{ basis != flow basis != pflow }");
    list.endFolder();

    params::addFolderParm(list, "folder1", "Post Processing", params::kFolderSimple);
    params::addToggleParm(list, kFold, "Fold", 0);
    params::addToggleParm(list, kComplement, "Complement", 0);
    params::addRowToggle(list, kDoGain, "Do Gain", 0);
    params::addFloatParm(list, kGain, "Gain", 0.5).setRange(0, 1, 0, 0).disableWhen("{ dogain == 0 }");
    params::addRowToggle(list, kDoBias, "Do Bias", 0);
    params::addFloatParm(list, kBias, "Bias", 0.5).setRange(0, 1, 0, 0).disableWhen("{ dobias == 0 }");
    // Clipping is opened while Post Processing is still open, so it nests inside it. The first of
    // the two endFolder calls below closes Clipping, the second Post Processing.
    params::addFolderParm(list, "folder2", "Clipping", params::kFolderCollapsible);
    params::addFloatParm(list, kClipMin, "Clipping Minimum", 0).setRange(0, 1, 0, 0);
    params::addFloatParm(list, kClipMax, "Clipping Maximum", 1).setRange(0, 1, 0, 0);
    list.endFolder();
    list.endFolder();

    // Lattice Warp and Gradient Warp both nest in Distortion, which is closed by the second
    // endFolder after the gradient parameters.
    params::addFolderParm(list, "folder3", "Distortion", params::kFolderSimple);
    params::addFolderParm(list, "folder4", "Lattice Warp", params::kFolderCollapsible);
    params::addToggleParm(list, kLatticeWarp, "Enable Lattice Warp", 0);
    params::addToggleParm(list, kAccumulateLattice, "Accumulate Lattice Warp", 1)
        .disableWhen("{ dolwarp == 0 }");
    params::addFloatParm(list, kWarpFrequency, "Freq", 1)
        .setRange(0, 1, 0, 0)
        .disableWhen("{ dolwarp == 0 }");
    params::addFloatParm(list, kWarpAmount, "Lattice Warp", 0.1)
        .setRange(-0.5, 0.5, 0, 0)
        .disableWhen("{ dolwarp == 0 }");
    list.endFolder();
    params::addFolderParm(list, "folder5", "Gradient Warp", params::kFolderCollapsible);
    params::addToggleParm(list, kGradientWarp, "Enable Gradient Warp", 0);
    params::addToggleParm(list, kAccumulateGradient, "Accumulate Gradient Warp", 0)
        .disableWhen("{ dogwarp == 0 }");
    params::addFloatParm(list, kGradientAmount, "Gradient Warp", 0.1)
        .setRange(-0.5, 0.5, 0, 0)
        .disableWhen("{ dogwarp == 0 }");
    list.endFolder();
    list.endFolder();

    params::addToggleParm(list, kUpdateNormals, "Recompute Normals", 1);
}

// A zero denominator gives 0 instead of an infinity, so a zero element size, scale or pulse length
// yields a zero frequency or time that later arithmetic can still use.
float ratio(float numerator, float denominator) {
    return denominator == 0 ? 0.0f : numerator / denominator;
}

struct CookParms {
    gd::MountainSettings settings;
    bool updateNormals = false;
};

// Turns sizes into frequencies. With an element size of 2 and a scale of 1, 2, 4 the frequencies
// are 0.5, 0.25 and 0.125.
CookParms readParms(const params::ParmsList& list) {
    CookParms p;
    gd::MountainSettings& s = p.settings;
    const float elementSize = params::readSingle(list, kElementSize);
    // Starts at 1, so the lattice warp amount below is scaled up by high frequencies but not
    // reduced by low ones.
    float largest = 1;
    for (int i = 0; i < 3; ++i) {
        s.frequency[i] = ratio(1, params::readSingle(list, kElementScale, i) * elementSize);
        // The offset is multiplied by the frequency, which makes it a distance in the units of the
        // positions. An offset of 3 at frequency 0.5 gives 1.5 + 123 = 124.5.
        s.shift[i] = s.frequency[i] * params::readSingle(list, kOffset, i) + 123;
        largest = std::max(largest, s.frequency[i]);
    }
    // Time is counted in pulses: time 3 with pulse length 2 gives 1.5. A zero pulse length holds
    // it at 0, so the noise stops changing with time.
    s.time = ratio(params::readSingle(list, kTime), params::readSingle(list, kPulseLength));
    s.complement = params::readToggle(list, kComplement);
    s.doBias = params::readToggle(list, kDoBias);
    s.bias = params::readSingle(list, kBias);
    s.doGain = params::readToggle(list, kDoGain);
    s.gain = params::readSingle(list, kGain);
    s.clipMin = params::readSingle(list, kClipMin);
    s.clipMax = params::readSingle(list, kClipMax);
    // The toggle becomes a number here, -0.5 for on and 0 for off.
    s.centre = params::readToggle(list, kCentreNoise) ? -0.5f : 0.0f;
    s.height = params::readSingle(list, kHeight);

    noise::UnifiedParms& n = s.noise;
    n.basis = params::readMenu(list, kBasis, 0, 13);
    n.fractal = params::readMenu(list, kFractal, 0, 3);
    n.fold = params::readToggle(list, kFold);
    n.accumulateLatticeWarp = params::readToggle(list, kAccumulateLattice);
    n.accumulateGradientWarp = params::readToggle(list, kAccumulateGradient);
    n.latticeWarp = params::readToggle(list, kLatticeWarp);
    n.gradientWarp = params::readToggle(list, kGradientWarp);
    // Element size 2, scale 1 and warp 0.1 give 2 * 0.5 * 0.1 * 1 = 0.1. With element size 0.5 the
    // frequency is 2, and the result is 0.5 * 0.5 * 0.1 * 2 = 0.05.
    n.latticeWarpAmount = elementSize * 0.5f * params::readSingle(list, kWarpAmount) * largest;
    n.latticeWarpFrequency = params::readSingle(list, kWarpFrequency);
    n.gradientWarpAmount = params::readSingle(list, kGradientAmount);
    n.flowRotation = params::readSingle(list, kFlowRotation);
    // No parameter feeds the period, so it is 1 on every axis.
    std::fill(std::begin(n.period), std::end(n.period), 1);
    n.octaves = static_cast<float>(params::readInt(list, kOctaves));
    n.lacunarity = params::readSingle(list, kLacunarity);
    n.roughness = params::readSingle(list, kRoughness);
    p.updateNormals = params::readToggle(list, kUpdateNormals);
    return p;
}

// Recomputes the existing point and vertex normals of the whole geometry.
void updateNormals(geo::Detail& d, gd::MountainScratch& s) {
    // Both blocks compute into s.normals, so the point normals have to be written out before the
    // vertex pass overwrites them. The buffer may also hold the normals used for the displacement,
    // which is why this runs after displacePoints.
    if (geo::Attribute* n = gd::usableNormals(d, geo::AttributeOwner::Point)) {
        geo::normals::computePointNormals(d, geo::normals::kWeightAngle, s.normals, s.normalScratch);
        gd::writeNormals(*n, d.pointCount(), s.normals.data());
    }
    if (geo::Attribute* n = gd::usableNormals(d, geo::AttributeOwner::Vertex)) {
        geo::normals::computeVertexNormals(d, geo::normals::kWeightAngle, 60.0, s.normals, s.normalScratch);
        gd::writeNormals(*n, d.vertexCount(), s.normals.data());
    }
}

}  // namespace

Mountain::Mountain(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    setInputLabels(kInputLabels, 1);
    declareParms(parms());
}

Mountain::~Mountain() = default;

void Mountain::releaseCookBuffers() {
    // cook creates the scratch again when it finds it null, so the buffers can be released between
    // any two cooks.
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

// Works in place on the output once the input has been copied there, so the group and the
// attributes are looked up on that copy and the input stays as it was.
void Mountain::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<gd::MountainScratch>();
    }
    gd::MountainScratch& s = *scratch_;
    geo::Detail& out = writableOutput();
    const CookParms p = readParms(parms());

    // This points into the output's own "N", which updateNormals later overwrites. The
    // displacement must read it first.
    const geo::Attribute* normals = gd::usableNormals(out, geo::AttributeOwner::Point);
    if (!normals) {
        if (out.findAttribute(geo::AttributeOwner::Detail, "N")) {
            failCook("Invalid data storage size for input value 'N'.");
        }
        // These normals stay in the scratch and are not added to the output, so geometry that
        // arrives without "N" also leaves without it. They use uniform weights, while
        // updateNormals weights by angle.
        geo::normals::computePointNormals(out, geo::normals::kWeightUniform, s.normals, s.normalScratch);
    }
    const geo::Attribute* heights = gd::heightFactors(out);

    bool all = false;
    // The bits are sized to the current point count first, because the scratch may still hold the
    // selection of an earlier cook with another count.
    s.selection.bits.reset(out.pointCount());
    if (!geo::selectElements(out, params::readText(parms(), kGroup), geo::GroupTypeParm::Points,
                             geo::AttributeOwner::Point, s.selection, all, &errorText(),
                             &usePatternScratch())) {
        failCook(errorText().c_str());
    }
    // The normals come either from the attribute or from the scratch array, and the argument for
    // the other is null. A null selection stands for all points, so the bits are not passed on
    // when all is set.
    if (gd::displacePoints(out, p.settings, normals, normals ? nullptr : s.normals.data(), heights,
                           all ? nullptr : &s.selection)) {
        // A warning does not end the cook: the displaced geometry stays in the output and its
        // normals are still recomputed.
        addNodeMessage(*this, kMessageWarning, "Some displaced positions are not finite.");
    }
    if (p.updateNormals) {
        updateNormals(out, s);
    }
    countCook();
}

TrackedPtr<NodeBase> makeMountain(const NodeArgs& args) {
    return makeSopNode<Mountain>(args);
}

}  // namespace zv
