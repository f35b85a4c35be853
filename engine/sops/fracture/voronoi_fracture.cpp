/*
 * Declares the fracture parms, reads them into one settings object and runs the fracture kernel on
 * the two inputs. The node has two outputs: the pieces go to the ordinary output, the constraint
 * network to a geometry that the node owns itself. cook builds the pieces in a local geometry and
 * moves them to the output only once the kernel has returned, whereas the network is written in
 * place. Working buffers survive between cooks until releaseCookBuffers drops them.
 */
#include "sops/fracture/voronoi_fracture.h"

#include <utility>

#include "core/cook_error.h"
#include "geo/fracture/voronoi_fracture.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

const char* const kInputLabels[] = {"Geometry to Fracture", "Points for Voronoi Cells"};
const char* const kOutputLabels[] = {"Fractured Geometry", "Constraint Geometry"};

// The folders store kind 2.
constexpr int kFolderKind = params::kFolderSimple;

// Parms without a constant here are spelled out both where they are declared and where readOutput
// reads them, so those two places have to be renamed together.
constexpr const char* kGroup = "group";
constexpr const char* kInteriorSurfaces = "createinteriorsurfaces";
constexpr const char* kNameMethod = "namemethod";
constexpr const char* kNamespace = "fracturenamespace";
constexpr const char* kNamePrefix = "nameprefix";
constexpr const char* kInteriorNormals = "computeinteriornormals";
constexpr const char* kInteriorCusp = "interiorcuspangle";
constexpr const char* kExteriorNormals = "computeexteriornormals";
constexpr const char* kExteriorCusp = "exteriorcuspangle";
constexpr const char* kAttribPrefix = "attribnameprefix";
constexpr const char* kTriangulation = "triangulation";
constexpr const char* kPartition = "connectivitypartition";
constexpr const char* kCutOffset = "cutplaneoffset";

// Menu numbers are turned into settings by readParms and readOutput, mostly by a cast to an enum.
// Numbers, enum values and the bounds passed to readMenu must therefore agree.
constexpr MenuEntry kNameMethodMenu[] = {{0, "overwrite", "Overwrite"}, {1, "append", "Append"}};
constexpr MenuEntry kExteriorMenu[] = {{0, "preserve", "Preserve Existing Normals"},
                                       {1, "recompute", "Recompute Normals"},
                                       {2, "none", "Do Not Compute Normals"}};
constexpr MenuEntry kTriangulationMenu[] = {
    {0, "autodetect", "Auto Detect"}, {1, "2d", "2D"}, {2, "3d", "3D"}, {3, "useexisting", "Use Existing"}};
constexpr MenuEntry kPartitionMenu[] = {{0, "none", "None"},
                                        {1, "overwrite", "Overwrite Piece Numbering"},
                                        {2, "maintain", "Maintain Piece Numbering"}};

// The conditions compare menus by token and toggles by number, so renaming "append" or "none" in a
// menu also means changing the text here.
void declarePieces(params::ParmsList& list) {
    params::addFolderParm(list, "folder_pieces", "Pieces", kFolderKind);
    params::addToggleParm(list, kInteriorSurfaces, "Create Interior Surfaces", 1);
    addMenu(list, kNameMethod, "Name Attribute", kNameMethodMenu, 0);
    params::addStringParm(list, kNamespace, "Fracture Namespace", "")
        .disableWhen("{ namemethod != append }")
        .hideWhen("{ namemethod != append }");
    params::addStringParm(list, kNamePrefix, "Piece Prefix", "piece");
    params::addSeparatorParm(list, "sepparm3");
    params::addToggleParm(list, kInteriorNormals, "Compute Interior Normals", 1);
    params::addFloatParm(list, kInteriorCusp, "Interior Cusp Angle", 15)
        .setRange(0, 180, 1, 1)
        .disableWhen("{ computeinteriornormals == 0 }")
        .hideWhen("{ computeinteriornormals == 0 }");
    addMenu(list, kExteriorNormals, "Exterior Normals", kExteriorMenu, 0);
    params::addFloatParm(list, kExteriorCusp, "Exterior Cusp Angle", 60)
        .setRange(0, 180, 1, 1)
        .disableWhen("{ computeexteriornormals == none }")
        .hideWhen("{ computeexteriornormals == none }");
    list.endFolder();
}

// The order of declaration sets the layout. Most outputs come as a toggle with a name, and the
// name is disabled while its toggle is off.
void declareAttribs(params::ParmsList& list) {
    constexpr const char* kInterior = "{ createinteriorsurfaces == 0 }";
    params::addFolderParm(list, "folder_attribs", "Output Attributes", kFolderKind);
    // All five tests stand in one brace group, so the prefix is disabled only when every output
    // that would use it is off. One active toggle is enough to enable it.
    params::addStringParm(list, kAttribPrefix, "Attribute Name Prefix", "")
        .disableWhen(
            "{ outputpieceattrib == 0 outputcellptattrib == 0 outputclippieceattrib == 0 "
            "outputinteriorgroup == 0 outputexteriorgroup == 0 }");
    params::addToggledString(list, "outputpieceattrib", "Output Primitive Piece", 0, "pieceattrib",
                             "Primitive Piece", "piece");
    params::addToggledString(list, "outputcellptattrib", "Output Primitive Cell Point", 0, "cellptattrib",
                             "Primitive Cell Point", "cellpt");
    // Toggle and name are declared separately, unlike the two pairs above, because both also carry
    // a condition on interior surfaces. The interior group below is built the same way.
    params::addRowToggle(list, "outputclippieceattrib", "Output Primitive Clip Piece", 0)
        .disableWhen(kInterior);
    params::addStringParm(list, "clippieceattrib", "Primitive Clip Piece", "clippiece")
        .disableWhen("{ outputclippieceattrib == 0 } { createinteriorsurfaces == 0 }");
    params::addSeparatorParm(list, "sepparm");
    params::addRowToggle(list, "outputinteriorgroup", "Output Interior Group", 1).disableWhen(kInterior);
    params::addStringParm(list, "interiorgroup", "Interior Group", "inside")
        .disableWhen("{ outputinteriorgroup == 0 } { createinteriorsurfaces == 0 }");
    params::addToggledString(list, "outputexteriorgroup", "Output Exterior Group", 1, "exteriorgroup",
                             "Exterior Group", "outside");
    // Merging concerns the two groups only, so it disappears when both are off; with either one on
    // it stays available.
    params::addToggleParm(list, "mergegroups", "Merge with Existing Groups", 1)
        .disableWhen("{ outputinteriorgroup == 0 outputexteriorgroup == 0 }")
        .hideWhen("{ outputinteriorgroup == 0 outputexteriorgroup == 0 }");
    params::addSeparatorParm(list, "sepparm2");
    params::addToggleParm(list, "copycellattribs", "Copy Cell Point Attributes", 0);
    // One condition serves for disabling and hiding the three patterns, so they show only while
    // cell attributes are being copied.
    constexpr const char* kNoCopy = "{ copycellattribs == 0 }";
    params::addStringParm(list, "ptattributes", "To Piece Points", "").disableWhen(kNoCopy).hideWhen(kNoCopy);
    params::addStringParm(list, "primattributes", "To Piece Primitives", "")
        .disableWhen(kNoCopy)
        .hideWhen(kNoCopy);
    params::addStringParm(list, "constraintptattributes", "To Constraint Points", "")
        .disableWhen(kNoCopy)
        .hideWhen(kNoCopy);
    list.endFolder();
}

void declareCut(params::ParmsList& list) {
    params::addFolderParm(list, "folder_cut", "Cut", kFolderKind);
    addMenu(list, kTriangulation, "Triangulation", kTriangulationMenu, 0);
    // The default is entry 1, overwriting the piece numbering.
    addMenu(list, kPartition, "Connectivity Partition", kPartitionMenu, 1);
    const double zero[] = {0.0};
    params::addFloatParm(list, kCutOffset, "Cut Plane Offset", zero, 1).setRange(0, 10, 0, 0);
    list.endFolder();
}

// The group comes first, outside any folder; each helper closes the folder it opens, so the three
// folders stand side by side.
void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group", "");
    declarePieces(list);
    declareAttribs(list);
    declareCut(list);
}

// The name is built even when the toggle is off; the toggle travels with it, and whoever uses the
// pair has to test it.
geo::fracture::OutputAttribute outputAttribute(const params::ParmsList& list, const TrackedString& prefix,
                                               const char* toggle, const char* name) {
    return {params::readToggle(list, toggle), prefix + params::readText(list, name)};
}

// Copies the output parms as they stand. Conditions between them are not applied here: the
// interior group can be requested while interior surfaces are off, and both values are passed on.
geo::fracture::OutputSettings readOutput(const params::ParmsList& list) {
    geo::fracture::OutputSettings o;
    o.interiorSurfaces = params::readToggle(list, kInteriorSurfaces);
    const params::Parm* nameMethod = list.findParm(kNameMethod);
    // A missing parm counts as overwrite, as does 0; only a value above zero appends.
    o.appendNames = nameMethod && params::readInt(nameMethod) > 0;
    o.fractureNamespace = params::readText(list, kNamespace);
    o.namePrefix = params::readText(list, kNamePrefix);
    o.interiorNormals = params::readToggle(list, kInteriorNormals);
    o.interiorCuspAngle = params::readSingle(list, kInteriorCusp);
    // 0 and 2 are the first and last numbers of the partition menu. A further menu entry needs a
    // higher upper bound here as well as an enum value.
    o.partition = static_cast<geo::fracture::Partition>(params::readMenu(list, kPartition, 0, 2));
    // Put before three attribute names and two group names, without a separator: "vf_" turns
    // "inside" into "vf_inside". The cell attribute patterns below do not get it, since they
    // select existing attributes.
    const TrackedString& prefix = params::readText(list, kAttribPrefix);
    o.pieceAttribute = outputAttribute(list, prefix, "outputpieceattrib", "pieceattrib");
    o.cellAttribute = outputAttribute(list, prefix, "outputcellptattrib", "cellptattrib");
    o.clipPieceAttribute = outputAttribute(list, prefix, "outputclippieceattrib", "clippieceattrib");
    o.groups.outputInterior = params::readToggle(list, "outputinteriorgroup");
    o.groups.outputExterior = params::readToggle(list, "outputexteriorgroup");
    o.groups.merge = params::readToggle(list, "mergegroups");
    o.groups.interiorName = prefix + params::readText(list, "interiorgroup");
    o.groups.exteriorName = prefix + params::readText(list, "exteriorgroup");
    o.copyCellAttributes = params::readToggle(list, "copycellattribs");
    o.pointPattern = params::readText(list, "ptattributes");
    o.primitivePattern = params::readText(list, "primattributes");
    o.constraintPattern = params::readText(list, "constraintptattributes");
    return o;
}

// Covers the group, the exterior normals and the cut; everything about the results is left to
// readOutput. Both menus are cast to enums, so their bounds, 2 and 3, follow the last entry of
// each menu.
geo::fracture::FractureSettings readParms(const params::ParmsList& list) {
    geo::fracture::FractureSettings s;
    s.group = params::readText(list, kGroup);
    s.exteriorNormals =
        static_cast<geo::fracture::ExteriorNormals>(params::readMenu(list, kExteriorNormals, 0, 2));
    s.exteriorCuspAngle = params::readSingle(list, kExteriorCusp);
    s.triangulation = static_cast<geo::fracture::Triangulation>(params::readMenu(list, kTriangulation, 0, 3));
    s.cutPlaneOffset = params::readSingle(list, kCutOffset);
    s.output = readOutput(list);
    return s;
}

}  // namespace

// Two inputs and two outputs. The constraint geometry is allocated once, here, so output 1 has a
// geometry, still without a network, even before the first cook.
VoronoiFracture::VoronoiFracture(uint32_t id, const TrackedString& name, StringsTable* strings,
                                 int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 2),
      constraintGeo_(std::allocate_shared<geo::Detail>(TrackingAllocator<geo::Detail>(), strings)) {
    setInputLabels(kInputLabels, 2);
    setOutputLabels(kOutputLabels, 2);
    declareParms(parms());
}

VoronoiFracture::~VoronoiFracture() = default;

// CookError is given a bare character pointer, so the text is first moved into a member: a local
// string would be destroyed while the exception leaves the function.
void VoronoiFracture::fail(TrackedString message) {
    failMessage_ = std::move(message);
    throw CookError{failMessage_.c_str()};
}

// Only the working buffers go; the constraint geometry is a result and stays available on output
// 1.
void VoronoiFracture::releaseCookBuffers() {
    cookBuffers_.reset();
    SopNode::releaseCookBuffers();
}

// Shares ownership of the same geometry that outputGeo returns as a plain pointer, so the two
// overrides must treat index 1 alike. Since cook writes that geometry in place, a holder of the
// shared pointer sees the next cook's network.
std::shared_ptr<geo::Detail> VoronoiFracture::outputDetail(int n) const {
    if (n == 1) {
        return constraintGeo_;
    }
    return SopNode::outputDetail(n);
}

geo::Detail* VoronoiFracture::outputGeo(int n) const {
    if (n == 1) {
        return constraintGeo_.get();
    }
    return SopNode::outputGeo(n);
}

// Both inputs are required, and both are only read: the pieces are built from nothing instead of
// in a copy of input 0.
void VoronoiFracture::cook() {
    const geo::Detail* source = inputGeo(0);
    const geo::Detail* sites = inputGeo(1);
    if (!source || !sites) {
        fail(TrackedString("Not enough sources specified."));
    }
    // Made on the first cook or after a release, and otherwise reused.
    if (!cookBuffers_) {
        cookBuffers_ = makeTracked<CookBuffers>();
    }
    geo::Detail pieces(strings());
    // failMessage_ is passed along so that a message written by the kernel is also kept in the
    // node, beyond the end of this call.
    geo::fracture::voronoiFracture(*source, *sites, readParms(parms()), cookStop(*this), *cookBuffers_,
                                   &usePatternScratch(), pieces, *constraintGeo_, failMessage_);
    // If an exception ends the kernel call, this line is not reached, so the first output keeps
    // its previous content and the cook is not counted.
    writableOutput() = std::move(pieces);
    countCook();
}

TrackedPtr<NodeBase> makeVoronoiFracture(const NodeArgs& args) {
    return makeSopNode<VoronoiFracture>(args);
}

}  // namespace zv
