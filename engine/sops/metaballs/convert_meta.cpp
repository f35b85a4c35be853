/*
 * Converts the metaballs of one input into a polygon surface: cook checks the input, turns the
 * group text into a point selection, gathers the settings from the parms and hands all of it to
 * metaball::convertMetaballs. The parms are declared in the constructor and read afresh on each
 * cook. The selection and the scratch are made by the first cook that needs them and reused until
 * releaseCookBuffers drops them. The failures raised in cook itself come before writableOutput is
 * called.
 */
#include "sops/metaballs/convert_meta.h"

#include "core/group_type_selection.h"
#include "geo/metaball/convert_meta.h"
#include "nodes/node_cook_stop.h"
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

// Values of the style folder switch, in the order declareParms adds the folders, so moving a
// folder means changing these numbers; 0 is the step size.
constexpr int kDivisionsStyle = 1;
constexpr int kLod = 2;
constexpr int kSections = 3;

const char* const kInputLabels[] = {"Metaballs to Convert"};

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
    addMenu(list, "axis", "Axis", params::kAxis, 2);
    const int five[] = {5};
    params::addIntParm(list, "maxdepth", "Maximum Depth", five, 1).setRange(1, 10, 0, 0);
    list.endFolder();
}

// Any style but kDivisionsStyle is read as step sizes, which is enough because cook has already
// refused the LOD and Sections styles.
metaball::ConvertSettings readSettings(const params::ParmsList& list, int64_t style) {
    metaball::ConvertSettings settings;
    const params::Parm* step = list.findParm(kStep);
    const params::Parm* divisions = list.findParm(kDivisions);
    for (int a = 0; a < 3; ++a) {
        metaball::AxisSpacing& spacing = settings.spacing[a];
        if (style == kDivisionsStyle) {
            spacing.divisions = true;
            const int64_t n = params::readInt(divisions, a);
            // Counts below 2 become 1, so 0 or -3 gives 1 division while 10 stays 10.
            spacing.count = n < 2 ? 1 : n;
        } else {
            spacing.step = params::readFloat(step, a);
        }
    }
    settings.adjustBox = params::readToggle(list, kAdjust);
    settings.normals = params::readToggle(list, kNormals);
    return settings;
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
        // The lines below use the input without another check, so they rely on failCook not
        // returning.
        failCook("Not enough sources specified.");
    }
    countCook();
    const params::ParmsList& list = parms();
    const int64_t style = params::readInt(list, kStyle);
    if (style == kLod || style == kSections) {
        failCook("LOD and Sections conversion are not supported.");
    }
    const int64_t inPoints = in->pointCount();
    // An input of exactly kMaxPoints is refused too.
    if (inPoints >= metaball::kMaxPoints) {
        failCook("Too many points.");
    }

    if (!selection_) {
        selection_ = makeTracked<geo::ElementGroup>(nullptr, std::string_view(), geo::AttributeOwner::Point,
                                                    0, false, false);
    }
    // The group outlives the cook, so members and ordering left by the last pattern are cleared
    // and it is resized to this input's points before selecting.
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
    metaball::ConvertSettings settings = readSettings(list, style);
    // The point count of the existing output is passed as the expected size, read before
    // writableOutput is called below; it is 0 when there is no output yet.
    settings.expectedPoints = output() ? output()->pointCount() : 0;
    settings.stop = cookStop(*this);
    // A null selection stands for all points, so a selection that covers the whole input is not
    // passed on.
    metaball::convertMetaballs(writableOutput(), *in, all ? nullptr : &selection, settings, *scratch_);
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
