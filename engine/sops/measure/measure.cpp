/*
 * Copies the input geometry, turns the node's parameters into one settings record and lets
 * measureDetail write the measured quantity into the copy. The constructor declares the
 * parameters; each cook reads them afresh through the same name constants. Before measuring, cook
 * resolves the position and source attributes and the group selection on the output copy, and
 * stops with an error text if one of them is unfit. The measure scratch carries over from cook to
 * cook: it is made on first use and dropped by releaseCookBuffers.
 */
#include "sops/measure/measure.h"

#include <algorithm>
#include <limits>

#include "core/element_group.h"
#include "core/group_type_selection.h"
#include "geo/measure/measure_detail.h"
#include "geo/measure/measure_settings.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

namespace gm = geo::measure;

// These names serve both the declare functions and readParms, but the hide and disable conditions
// below spell them out again as plain text. Renaming a parameter means changing its constant and
// the conditions that mention it; the compiler does not notice a stale condition.
constexpr const char* kGroup = "group";
constexpr const char* kElementType = "grouptype";
constexpr const char* kMeasure = "measure";
constexpr const char* kCurvatureType = "curvaturetype";
constexpr const char* kPrincipalType = "principaltype";
constexpr const char* kPrincipalSign = "principalsign";
constexpr const char* kPrincipalReportAs = "principalreportas";
constexpr const char* kUmbilicCutoff = "umbiliccutoff";
constexpr const char* kIntegrationMode = "integrationmode";
constexpr const char* kSourceAttrib = "srcattrib";
constexpr const char* kSourceComponent = "srccomp";
constexpr const char* kDivideByArea = "divideelementarea";
constexpr const char* kScaleNormalize = "scalenormalize";
constexpr const char* kDomain = "integrationdomain";
constexpr const char* kRefine = "refinetomanifold";
constexpr const char* kPieceAttrib = "pieceattrib";
constexpr const char* kUseCustomPos = "usecustompos";
constexpr const char* kPosAttrib = "posattrib";
constexpr const char* kUseRangeMin = "userangemin";
constexpr const char* kRangeMin = "rangemin";
constexpr const char* kUseRangeMax = "userangemax";
constexpr const char* kRangeMax = "rangemax";
constexpr const char* kUseCenterWidth = "usecenterwidth";
constexpr const char* kWidth = "width";
constexpr const char* kWidthScale = "widthscale";
constexpr const char* kCenterType = "centertype";
constexpr const char* kFixedCenter = "fixedcenter";
constexpr const char* kColorRamp = "colorramp";
constexpr const char* kVectorScale = "vectorscale";
constexpr const char* kAttribName = "attribname";
constexpr const char* kUseTotalAttrib = "usetotalattrib";
constexpr const char* kTotalAttribName = "totalattribname";
constexpr const char* kUseRangeGroup = "userangegroup";
constexpr const char* kRangeGroup = "rangegroup";
constexpr const char* kBake = "bakeintooutput";
constexpr const char* kUseRemapRange = "useremaprange";
constexpr const char* kRemapRange = "remaprange";

constexpr MenuEntry kElementTypeMenu[] = {{0, "points", "Points"}, {1, "prims", "Primitives"}};
// The numbers go unchanged into the settings, where readSources compares them with the gm
// constants. Order matters too: entries from gradient on need a source attribute, which
// readSources decides with a single less-than test, so a new measure has to go on the right side
// of gradient.
constexpr MenuEntry kMeasureMenu[] = {
    {0, "perimeter", "Perimeter / Length"},
    {1, "area", "Area"},
    {2, "volume", "Volume"},
    {3, "centroid", "Centroid"},
    {4, "curvature", "Curvature"},
    {5, "gradient", "Gradient"},
    {6, "laplacian", "Laplacian"},
    {7, "boundaryintegral", "Boundary Integral"},
    {8, "surfaceintegral", "Surface Integral"},
};
// Entry 3, curvedness, is the default, so the principal controls stay hidden until principal is
// picked along with the curvature measure.
constexpr MenuEntry kCurvatureTypeMenu[] = {{0, "gaussian", "Gaussian"},
                                            {1, "mean", "Mean"},
                                            {2, "principal", "Principal"},
                                            {3, "curvedness", "Curvedness"}};
constexpr MenuEntry kPrincipalTypeMenu[] = {{0, "min", "Smaller"}, {1, "max", "Larger"}};
constexpr MenuEntry kPrincipalSignMenu[] = {{0, "signed", "Signed"}, {1, "absolute", "Absolute"}};
constexpr MenuEntry kReportAsMenu[] = {
    {0, "scalar", "Curvature"}, {1, "direction", "Direction"}, {2, "vector", "Vector"}};
constexpr MenuEntry kIntegrationModeMenu[] = {{0, "componentwise", "Component-wise"},
                                              {1, "tangent", "Tangent Component"},
                                              {2, "normal", "Normal Component"}};
// The first three values are component indices, while 3 asks for the whole vector and is not used
// as an index: readSources turns it into a vector source or into component 0.
constexpr MenuEntry kComponentMenu[] = {
    {0, "x", "X Component"}, {1, "y", "Y Component"}, {2, "z", "Z Component"}, {3, "xyz", "Full Vector"}};
constexpr MenuEntry kDomainMenu[] = {
    {0, "element", "Per Element"}, {1, "piece", "Per Piece"}, {2, "throughout", "Throughout"}};
constexpr MenuEntry kWidthScaleMenu[] = {{0, "unit", "x 1.0"}, {1, "sd", "x SD"}, {2, "mad", "x MAD"}};
constexpr MenuEntry kCenterTypeMenu[] = {{0, "fixed", "Fixed"}, {1, "mean", "Mean"}, {2, "median", "Median"}};

// A condition is a list of braces: one matching brace is enough, and within a brace each term must
// hold. This one switches the range controls off for centroids, and for curvature when the report
// is a direction.
constexpr const char* kRangeCondition =
    "{ measure == centroid } { measure == curvature principalreportas == direction }";
// Two braces rather than one, because either mismatch alone must hide the principal controls: the
// area measure hides them whatever the curvature type, and so does mean curvature.
constexpr const char* kPrincipalHide = "{ measure != curvature } { curvaturetype != principal }";
// Names the five measures that take no source attribute, the same set that readSources lets
// through before looking one up; keep the two in step.
constexpr const char* kSourceHide =
    "{ measure == curvature } { measure == volume } { measure == perimeter } { measure == area } { measure "
    "== centroid }";
// Adds a third alternative to the range condition: the minimum, maximum and center-width toggles
// all off. Center-width is on by default, so the range outputs start enabled.
constexpr const char* kRangeOutputDisable =
    "{ measure == centroid } { measure == curvature principalreportas == direction } "
    "{ userangemin == 0 userangemax == 0 usecenterwidth == 0 }";

// What one cook reads from the parameters. settings goes on to measureDetail; the other fields are
// names and choices that cook and readSources first resolve against the geometry.
struct CookParms {
    gm::Settings settings;
    TrackedString group;
    bool customPosition = false;
    TrackedString positionName;
    TrackedString sourceName;
    int32_t component = 0;
};

// The range condition, one blank and the further condition.
std::string rangeCondition(const char* more) {
    // Appending a brace adds an alternative, so the result triggers on the range condition or on
    // the extra one. With "{ userangemin == 0 }" the minimum is disabled for centroids and also
    // whenever its toggle is off.
    return std::string(kRangeCondition) + " " + more;
}

// Parameters added between addFolderParm and endFolder belong to the folder, so the closing call
// must come last. The defaults here give an area per element, which agrees with the default output
// name set in declareOutput.
void declareMeasurement(params::ParmsList& list) {
    params::addFolderParm(list, "measurement", "Measurement", params::kFolderSimple);
    params::ParmHandle measure = addMenu(list, kMeasure, "Measure", kMeasureMenu, 1);
    measure.joinNext();
    params::ParmHandle curvature = addMenu(list, kCurvatureType, "Curvature Type", kCurvatureTypeMenu, 3);
    curvature.hideLabel().hideWhen("{ measure != curvature }");
    params::ParmHandle type = addMenu(list, kPrincipalType, "Report", kPrincipalTypeMenu, 0);
    type.joinNext().hideWhen(kPrincipalHide);
    params::ParmHandle sign = addMenu(list, kPrincipalSign, kPrincipalSign, kPrincipalSignMenu, 0);
    sign.joinNext().hideLabel().hideWhen(kPrincipalHide);
    params::ParmHandle report = addMenu(list, kPrincipalReportAs, kPrincipalReportAs, kReportAsMenu, 0);
    report.hideLabel().hideWhen(kPrincipalHide);
    // The third brace also hides the filter for the scalar report, on top of the two that hide the
    // other principal controls.
    params::addFloatParm(list, kUmbilicCutoff, "Difference Filter", 0)
        .setRange(0, 1, 1, 1)
        .hideWhen("{ measure != curvature } { curvaturetype != principal } { principalreportas == scalar }");
    // One brace with two terms, since both must hold: gradient satisfies both and hides the menu,
    // while surfaceintegral breaks the second and shows it. Split into two braces, the menu would
    // be hidden for every measure.
    addMenu(list, kIntegrationMode, "Integration Mode", kIntegrationModeMenu, 0)
        .hideWhen("{ measure != boundaryintegral measure != surfaceintegral }");
    params::ParmHandle source = params::addStringParm(list, kSourceAttrib, "Source Attribute", "P");
    source.joinNext().hideWhen(kSourceHide);
    params::ParmHandle component = addMenu(list, kSourceComponent, " ", kComponentMenu, 0);
    component.hideLabel().hideWhen(kSourceHide);
    params::addToggleParm(list, kDivideByArea, "Divide by Element Area", 0)
        .hideWhen("{ measure != curvature } { integrationdomain != element }");
    // The first brace hides the toggle for measures outside the four it names; the second also
    // hides it for Gaussian curvature. Mean curvature matches neither and keeps it visible.
    params::addToggleParm(list, kScaleNormalize, "Make Scale Independent", 1)
        .hideWhen(
            "{ measure != curvature measure != gradient measure != laplacian measure != surfaceintegral } "
            "{ measure == curvature curvaturetype == gaussian }");
    params::addSeparatorParm(list, "sepparm");
    params::ParmHandle domain = addMenu(list, kDomain, "Accumulate", kDomainMenu, 0);
    domain.joinNext();
    params::addToggleParm(list, kRefine, "Refine to Connected Manifold Pieces", 1)
        .hideWhen("{ integrationdomain != piece }");
    params::addStringParm(list, kPieceAttrib, "Piece Attribute", "class")
        .hideWhen("{ integrationdomain != piece }");
    params::ParmHandle custom = params::addToggleParm(list, kUseCustomPos, "Label", 0);
    custom.joinNext().hideLabel();
    params::addStringParm(list, kPosAttrib, "Position Attribute", "P").disableWhen("{ usecustompos == 0 }");
    list.endFolder();
}

// Minimum, maximum and center-width each have their own toggle. By default just the last is on: a
// width of 6 in units of the MAD, centered on the median, since both menus start at entry 2.
void declareVisualizedRange(params::ParmsList& list) {
    params::addFolderParm(list, "visrange", "Visualized Range", params::kFolderSimple);
    // Kept in a local because four controls share it and disableWhen takes a character pointer,
    // which has to stay valid across those calls.
    const std::string centreWidth = rangeCondition("{ usecenterwidth == 0 }");
    params::ParmHandle useMin = params::addToggleParm(list, kUseRangeMin, "Label", 0);
    useMin.joinNext().hideLabel().disableWhen(kRangeCondition);
    // The string built in this statement lives until the statement ends, so the pointer from c_str
    // is good for the duration of the call.
    params::addFloatParm(list, kRangeMin, "Minimum", -1)
        .setRange(-10, 10, 0, 0)
        .disableWhen(rangeCondition("{ userangemin == 0 }").c_str());
    params::ParmHandle useMax = params::addToggleParm(list, kUseRangeMax, "Label", 0);
    useMax.joinNext().hideLabel().disableWhen(kRangeCondition);
    params::addFloatParm(list, kRangeMax, "Maximum", 1)
        .setRange(-10, 10, 0, 0)
        .disableWhen(rangeCondition("{ userangemax == 0 }").c_str());
    params::ParmHandle useCentre = params::addToggleParm(list, kUseCenterWidth, "Label", 1);
    useCentre.joinNext().hideLabel().disableWhen(kRangeCondition);
    params::ParmHandle width = params::addFloatParm(list, kWidth, "Width", 6);
    width.joinNext().setRange(0, 40, 1, 0).disableWhen(centreWidth.c_str());
    params::ParmHandle scale = addMenu(list, kWidthScale, " ", kWidthScaleMenu, 2);
    scale.hideLabel().disableWhen(centreWidth.c_str());
    params::ParmHandle centre = addMenu(list, kCenterType, "Center", kCenterTypeMenu, 2);
    centre.joinNext().disableWhen(centreWidth.c_str());
    params::addFloatParm(list, kFixedCenter, "\"\"", 0)
        .setRange(-1, 1, 0, 0)
        .disableWhen(centreWidth.c_str())
        .hideWhen("{ centertype != fixed }");
    // Each key is a position, a color and an interpolation: blue at 0, white at 0.5, red at 1.
    // Linear blending at 0.25 gives 0.5, 0.5, 1.
    const params::ColorRampDefaultKey keys[] = {{0, 0, 0, 1, params::kRampLinear},
                                                {0.5, 1, 1, 1, params::kRampLinear},
                                                {1, 1, 0, 0, params::kRampLinear}};
    params::addColorRampParm(list, kColorRamp, "Color Mapping", keys, 3).disableWhen(kRangeCondition);
    // Laplacian and the two integrals lose the scale unless the full vector is chosen; gradient
    // appears in no brace and keeps it enabled.
    params::addFloatParm(list, kVectorScale, "Vector Scale", 1)
        .setRange(0, 2, 1, 0)
        .disableWhen(
            "{ measure == curvature principalreportas == scalar } { measure == volume } { measure == "
            "perimeter } "
            "{ measure == area } { measure == centroid } { measure == laplacian srccomp != xyz } "
            "{ measure == surfaceintegral srccomp != xyz } { measure == boundaryintegral srccomp != xyz }");
    list.endFolder();
}

// The controls form a chain: range group and baking need a range toggle, and remapping needs
// baking. The total attribute depends on its own toggle alone.
void declareOutput(params::ParmsList& list) {
    params::addFolderParm(list, "output", "Output", params::kFolderSimple);
    params::addStringParm(list, kAttribName, "Attribute Name", "area");
    params::ParmHandle useTotal = params::addToggleParm(list, kUseTotalAttrib, kUseTotalAttrib, 0);
    useTotal.joinNext().hideLabel();
    params::addStringParm(list, kTotalAttribName, "Total Attribute Name", "totalarea")
        .disableWhen("{ usetotalattrib == 0 }");
    params::ParmHandle useGroup = params::addToggleParm(list, kUseRangeGroup, kUseRangeGroup, 0);
    useGroup.joinNext().hideLabel().disableWhen(kRangeOutputDisable);
    params::addStringParm(list, kRangeGroup, "Range Group", "inrange").disableWhen("{ userangegroup == 0 }");
    params::addToggleParm(list, kBake, "Bake Visualized Range Into Output", 0)
        .disableWhen(kRangeOutputDisable);
    params::ParmHandle useRemap = params::addToggleParm(list, kUseRemapRange, "Label", 0);
    useRemap.joinNext().hideLabel().disableWhen("{ bakeintooutput == 0 }");
    const double remap[] = {0, 1};
    // Two braces, so the pair can be edited only while baking and the remap toggle are both on.
    params::addFloatParm(list, kRemapRange, "Remap Range", remap, 2)
        .setRange(0, 10, 0, 0)
        .disableWhen("{ bakeintooutput == 0 } { useremaprange == 0 }");
    list.endFolder();
}

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group", "");
    addMenu(list, kElementType, "Element Type", kElementTypeMenu, 1);
    declareMeasurement(list);
    declareVisualizedRange(list);
    declareOutput(list);
}

// Takes a snapshot of the parameters without looking at the geometry, so a name may still refer to
// nothing; readSources and selectElements find that out. The stop setting needs the node, so cook
// fills it in afterwards.
CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    gm::Settings& s = c.settings;
    s.points = params::readInt(list, kElementType) < 1;
    // The bounds given to readMenu are the first and last values of the matching menu; extending a
    // menu means raising the upper bound here.
    s.measure = params::readMenu(list, kMeasure, 0, 8);
    s.curvatureType = params::readMenu(list, kCurvatureType, 0, 3);
    s.reportAs = params::readMenu(list, kPrincipalReportAs, 0, 2);
    s.larger = params::readInt(list, kPrincipalType) == 1;
    s.absolute = params::readInt(list, kPrincipalSign) == 1;
    s.domain = params::readMenu(list, kDomain, 0, 2);
    s.integrationMode = params::readMenu(list, kIntegrationMode, 0, 2);
    s.scaleIndependent = params::readToggle(list, kScaleNormalize);
    // Forced off for piece and throughout accumulation, so a toggle left on from a per-element
    // setup has no effect there. The domain must be read before this line.
    s.divideByArea = params::readToggle(list, kDivideByArea) && s.domain == gm::kPerElement;
    s.umbilicCutoff = params::readSingle(list, kUmbilicCutoff);
    s.refine = params::readToggle(list, kRefine);
    s.pieceAttrib = params::readText(list, kPieceAttrib);
    s.useMin = params::readToggle(list, kUseRangeMin);
    s.useMax = params::readToggle(list, kUseRangeMax);
    s.useCenterWidth = params::readToggle(list, kUseCenterWidth);
    s.rangeMin = params::readFloat(list, kRangeMin);
    s.rangeMax = params::readFloat(list, kRangeMax);
    s.width = params::readFloat(list, kWidth);
    s.widthScale = static_cast<int32_t>(params::readInt(list, kWidthScale));
    s.centerType = static_cast<int32_t>(params::readInt(list, kCenterType));
    s.fixedCenter = params::readFloat(list, kFixedCenter);
    s.useRangeGroup = params::readToggle(list, kUseRangeGroup);
    s.rangeGroup = params::readText(list, kRangeGroup);
    s.bake = params::readToggle(list, kBake);
    s.remap = params::readToggle(list, kUseRemapRange);
    s.remapRange = {params::readFloat(list, kRemapRange), params::readFloat(list, kRemapRange, 1)};
    s.attribName = params::readText(list, kAttribName);
    s.useTotal = params::readToggle(list, kUseTotalAttrib);
    s.totalName = params::readText(list, kTotalAttribName);
    c.group = params::readText(list, kGroup);
    c.customPosition = params::readToggle(list, kUseCustomPos);
    c.positionName = params::readText(list, kPosAttrib);
    c.sourceName = params::readText(list, kSourceAttrib);
    c.component = params::readMenu(list, kSourceComponent, 0, 3);
    return c;
}

// 2147483647, held in 64 bits so that the limit can be compared with larger element counts.
constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max();

// The position and source attributes the settings name; false with the
// reason in error when one is unfit.
bool readSources(const geo::Detail& d, const CookParms& c, gm::Sources& sources, TrackedString& error) {
    sources.position = d.P();
    // P stands unless a custom position is asked for; then a missing attribute, text or fewer than
    // three components is an error, not a reason to fall back to P. A four-component attribute
    // passes.
    if (c.customPosition) {
        const geo::Attribute* a = d.findAttribute(geo::AttributeOwner::Point, c.positionName);
        if (!a || a->storage == geo::Storage::String || a->tupleSize < 3) {
            error = "Invalid position attribute '" + c.positionName + "'.";
            return false;
        }
        sources.position = a;
    }
    const gm::Settings& s = c.settings;
    // Perimeter up to curvature end here without looking at the source name, so a name that
    // matches nothing does not fail them while its field is hidden.
    if (s.measure < gm::kGradient) {
        return true;
    }
    const geo::Attribute* a = d.findAttribute(geo::AttributeOwner::Point, c.sourceName);
    if (!a || a->storage == geo::Storage::String) {
        error = "Invalid source attribute '" + c.sourceName + "'.";
        return false;
    }
    sources.source = a;
    // Both tests are needed: the full vector chosen on a single float is no error by itself and
    // ends up as component 0 below. Only tangent and normal integration insist on a vector.
    sources.vectorSource = a->tupleSize > 2 && c.component == 3;
    const bool integral = s.measure == gm::kBoundaryIntegral || s.measure == gm::kSurfaceIntegral;
    if (integral && s.integrationMode != gm::kComponentwise && !sources.vectorSource) {
        error = "Source attribute must be vector3. ";
        return false;
    }
    // Clamps the index to the components present: z, index 2, reads index 1 of a two-component
    // attribute and index 0 of a single float.
    sources.sourceComponent =
        c.component == 3 ? 0 : static_cast<int32_t>(std::min<int64_t>(c.component, a->tupleSize - 1));
    return true;
}

}  // namespace

Measure::Measure(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, 1, 1) {
    declareParms(parms());
}

Measure::~Measure() = default;

// The null pointer left here is a valid state: the next cook tests for it and allocates a new
// scratch.
void Measure::releaseCookBuffers() {
    scratch_.reset();
    SopNode::releaseCookBuffers();
}

// The steps are ordered so that measureDetail runs only on checked input, and the code after each
// failCook relies on that call not returning. The parameters are read once, so the whole cook
// works from one set of values.
void Measure::cook() {
    if (!copyInputGeometry(*this, 0)) {
        failCook("Not enough sources specified.");
    }
    if (!scratch_) {
        scratch_ = makeTracked<gm::MeasureScratch>();
    }
    CookParms c = readParms(parms());
    c.settings.stop = cookStop(*this);
    const gm::Settings& s = c.settings;
    geo::Detail& out = writableOutput();
    if (out.pointCount() > kMaxElements || out.primitiveCount() > kMaxElements) {
        failCook("Too many elements.");
    }

    gm::Sources sources;
    // The reason is written straight into the node's own error text, which failCook then receives.
    if (!readSources(out, c, sources, errorText())) {
        failCook(errorText().c_str());
    }

    const geo::AttributeOwner owner = s.owner();
    // Sized for the element class being measured; the group type below must name the same class as
    // owner.
    geo::ElementGroup selection(nullptr, {}, owner, out.attributes(owner).elementCount, false, true);
    bool all = true;
    const geo::GroupTypeParm type = s.points ? geo::GroupTypeParm::Points : geo::GroupTypeParm::Prims;
    if (!geo::selectElements(out, c.group, type, owner, selection, all, &errorText(), &usePatternScratch())) {
        failCook(errorText().c_str());
    }
    // Null means no restriction. Otherwise the pointer leads to a local, so nothing may hold on to
    // it after cook returns.
    sources.selection = all ? nullptr : &selection;
    // Tested after the group selection, so a bad group is reported before an excess of vertices,
    // while too many points or primitives are reported before either.
    if (out.vertexCount() > kMaxElements) {
        failCook("Too many elements.");
    }
    // The geometry is read and written in the same call: the position and source pointers were
    // looked up in the output that receives the result.
    gm::measureDetail(out, s, sources, *scratch_);
    countCook();
}

TrackedPtr<NodeBase> makeMeasure(const NodeArgs& args) {
    return makeSopNode<Measure>(args);
}

}  // namespace zv
