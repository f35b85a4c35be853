#include "sops/fracture/voronoi_fracture.h"

#include <tbb/parallel_invoke.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/cook_error.h"
#include "core/element_group.h"
#include "core/element_selection.h"
#include "geo/fracture/cell_phase.h"
#include "geo/fracture/element_copy.h"
#include "geo/fracture/extract_primitives.h"
#include "geo/fracture/fracture_scale.h"
#include "geo/fracture/input_preparation.h"
#include "geo/fracture/neighbour_phase.h"
#include "geo/fracture/normals_choice.h"
#include "geo/fracture/piece_assembly.h"
#include "geo/fracture/piece_transfer.h"
#include "geo/fracture/principal_axes.h"
#include "geo/fracture/site_links.h"
#include "nodes/node_cook_stop.h"
#include "nodes/params/builders.h"
#include "nodes/params/menu_entries.h"
#include "nodes/params/parm_reads.h"
#include "nodes/params/type_codes.h"
#include "sops/fracture/fracture_normals.h"
#include "sops/fracture/fracture_output.h"
#include "sops/internal_node.h"
#include "sops/network/merge.h"
#include "sops/sop_factories.h"

namespace zv {

namespace {

const char* const kInputLabels[] = {"Geometry to Fracture", "Points for Voronoi Cells"};
const char* const kOutputLabels[] = {"Fractured Geometry", "Constraint Geometry"};

// The folders store kind 2.
constexpr int kFolderKind = params::kFolderSimple;

constexpr int64_t kMaxElements = 0x1FFFFFFE;
constexpr geo::fracture::OutputLimits kOutputLimits{kMaxElements, 0x7FFFFFFF, kMaxElements};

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

constexpr MenuEntry kNameMethodMenu[] = {{0, "overwrite", "Overwrite"}, {1, "append", "Append"}};
constexpr MenuEntry kExteriorMenu[] = {{0, "preserve", "Preserve Existing Normals"},
                                       {1, "recompute", "Recompute Normals"},
                                       {2, "none", "Do Not Compute Normals"}};
constexpr MenuEntry kTriangulationMenu[] = {
    {0, "autodetect", "Auto Detect"}, {1, "2d", "2D"}, {2, "3d", "3D"}, {3, "useexisting", "Use Existing"}};
constexpr MenuEntry kPartitionMenu[] = {{0, "none", "None"},
                                        {1, "overwrite", "Overwrite Piece Numbering"},
                                        {2, "maintain", "Maintain Piece Numbering"}};

using geo::fracture::ExteriorNormals;
enum class Triangulation { AutoDetect = 0, Flat = 1, Space = 2, UseExisting = 3 };

struct CookParms {
    bool interiorSurfaces = false;
    bool overwriteNames = true;
    TrackedString fractureNamespace;
    TrackedString namePrefix;
    bool interiorNormals = false;
    double interiorCuspAngle = 0;
    ExteriorNormals exteriorNormals = ExteriorNormals::Preserve;
    double exteriorCuspAngle = 0;
    TrackedString attribPrefix;
    Triangulation triangulation = Triangulation::AutoDetect;
    int64_t partition = 0;
    double cutPlaneOffset = 0;
};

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

void declareAttribs(params::ParmsList& list) {
    constexpr const char* kInterior = "{ createinteriorsurfaces == 0 }";
    params::addFolderParm(list, "folder_attribs", "Output Attributes", kFolderKind);
    params::addStringParm(list, kAttribPrefix, "Attribute Name Prefix", "")
        .disableWhen(
            "{ outputpieceattrib == 0 outputcellptattrib == 0 outputclippieceattrib == 0 "
            "outputinteriorgroup == 0 outputexteriorgroup == 0 }");
    params::addToggledString(list, "outputpieceattrib", "Output Primitive Piece", 0, "pieceattrib",
                             "Primitive Piece", "piece");
    params::addToggledString(list, "outputcellptattrib", "Output Primitive Cell Point", 0, "cellptattrib",
                             "Primitive Cell Point", "cellpt");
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
    params::addToggleParm(list, "mergegroups", "Merge with Existing Groups", 1)
        .disableWhen("{ outputinteriorgroup == 0 outputexteriorgroup == 0 }")
        .hideWhen("{ outputinteriorgroup == 0 outputexteriorgroup == 0 }");
    params::addSeparatorParm(list, "sepparm2");
    params::addToggleParm(list, "copycellattribs", "Copy Cell Point Attributes", 0);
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
    addMenu(list, kPartition, "Connectivity Partition", kPartitionMenu, 1);
    const double zero[] = {0.0};
    params::addFloatParm(list, kCutOffset, "Cut Plane Offset", zero, 1).setRange(0, 10, 0, 0);
    list.endFolder();
}

void declareParms(params::ParmsList& list) {
    params::addStringParm(list, kGroup, "Group", "");
    declarePieces(list);
    declareAttribs(list);
    declareCut(list);
}

CookParms readParms(const params::ParmsList& list) {
    CookParms c;
    c.interiorSurfaces = params::readToggle(list, kInteriorSurfaces);
    const params::Parm* nameMethod = list.findParm(kNameMethod);
    c.overwriteNames = !nameMethod || params::readInt(nameMethod) <= 0;
    c.fractureNamespace = params::readText(list, kNamespace);
    c.namePrefix = params::readText(list, kNamePrefix);
    c.interiorNormals = params::readToggle(list, kInteriorNormals);
    c.interiorCuspAngle = params::readSingle(list, kInteriorCusp);
    c.exteriorNormals = static_cast<ExteriorNormals>(params::readMenu(list, kExteriorNormals, 0, 2));
    c.exteriorCuspAngle = params::readSingle(list, kExteriorCusp);
    c.attribPrefix = params::readText(list, kAttribPrefix);
    c.triangulation = static_cast<Triangulation>(params::readMenu(list, kTriangulation, 0, 3));
    c.partition = params::readMenu(list, kPartition, 0, 2);
    c.cutPlaneOffset = params::readSingle(list, kCutOffset);
    return c;
}

// Sites as read and working sites, with one empty neighbour list each.
void readSites(const geo::Detail& siteGeo, geo::fracture::CookBuffers& buffers) {
    const int64_t count = siteGeo.pointCount();
    buffers.sites.resize(static_cast<size_t>(3 * count));
    for (int64_t i = 0; i < count; ++i) {
        for (int k = 0; k < 3; ++k) {
            buffers.sites[static_cast<size_t>(3 * i + k)] = siteGeo.P()->getAsDouble(i, k);
        }
    }
    buffers.workSites = buffers.sites;
    buffers.neighbours.clear();
    buffers.neighbours.resize(static_cast<size_t>(count));
}

// The sorted neighbour lists of every site: the edges of the site geometry
// with "useexisting", else the Voronoi neighbours, found in the plane of the
// sites for a 2D triangulation and skipped where the sites span no space.
void findNeighbours(const geo::Detail& siteGeo, const geo::fracture::FractureScale& scale, Triangulation mode,
                    const CookStop& stop, geo::fracture::CookBuffers& buffers) {
    const int64_t siteCount = siteGeo.pointCount();
    bool search = mode != Triangulation::UseExisting;
    if (!search) {
        geo::fracture::linkExistingEdges(siteGeo, buffers.sites.data(), buffers.neighbours);
    } else if (mode != Triangulation::AutoDetect && scale.principalAxes && siteCount > 0) {
        const geo::fracture::PrincipalAxes axes =
            geo::fracture::principalAxes(buffers.sites.data(), siteCount);
        if (mode == Triangulation::Space) {
            search = siteCount >= 4 && !axes.coplanar();
        } else {
            search = siteCount >= 3 && !axes.collinear();
            if (search) {
                geo::fracture::flattenSites(axes, buffers.workSites.data(), siteCount);
            }
        }
    }
    if (search) {
        geo::fracture::runNeighbourPhase(buffers, scale.box, scale.length, stop);
    }
    geo::fracture::tidyNeighbourLists(buffers.neighbours);
}

bool hasNormals(const geo::Detail& d) {
    return d.findAttribute(geo::AttributeOwner::Vertex, "N") ||
           d.findAttribute(geo::AttributeOwner::Point, "N");
}

OutputSettings outputSettings(const CookParms& c) {
    OutputSettings o;
    o.interiorSurfaces = c.interiorSurfaces;
    o.interiorNormals = c.interiorNormals;
    o.interiorCuspAngle = c.interiorCuspAngle;
    o.partition = static_cast<geo::fracture::Partition>(c.partition);
    o.naming = {!c.overwriteNames, c.fractureNamespace, c.namePrefix};
    o.attribPrefix = c.attribPrefix;
    return o;
}

}  // namespace

VoronoiFracture::VoronoiFracture(uint32_t id, const TrackedString& name, StringsTable* strings,
                                 int32_t parentId)
    : SopNode(id, name, strings, parentId, 2, 2),
      constraintGeo_(std::allocate_shared<geo::Detail>(TrackingAllocator<geo::Detail>(), strings)) {
    setInputLabels(kInputLabels, 2);
    setOutputLabels(kOutputLabels, 2);
    declareParms(parms());
}

VoronoiFracture::~VoronoiFracture() = default;

void VoronoiFracture::fail(TrackedString message) {
    failMessage_ = std::move(message);
    throw CookError{failMessage_.c_str()};
}

void VoronoiFracture::releaseCookBuffers() {
    cookBuffers_.reset();
    SopNode::releaseCookBuffers();
}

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

void VoronoiFracture::cook() {
    const geo::Detail* source = inputGeo(0);
    const geo::Detail* sites = inputGeo(1);
    if (!source || !sites) {
        fail(TrackedString("Not enough sources specified."));
    }
    if (!cookBuffers_) {
        cookBuffers_ = makeTracked<CookBuffers>();
    }
    const CookParms settings = readParms(parms());
    geo::Detail working(strings());
    working = *source;
    if (settings.exteriorNormals == ExteriorNormals::Recompute || settings.interiorNormals) {
        geo::fracture::pointNormalsToVertices(working, strings());
    }
    if (working.pointCount() > kMaxElements || working.primitiveCount() > kMaxElements ||
        sites->pointCount() > kMaxElements) {
        fail(TrackedString("Too much geometry to fracture."));
    }
    const int64_t primitives = working.primitiveCount();
    geo::ElementGroup selection(nullptr, {}, geo::AttributeOwner::Primitive, primitives, false, false);
    bool partial = false;
    const TrackedString& group = params::readText(parms(), kGroup);
    if (group.empty()) {
        selection.setRange(0, primitives, true);
    } else {
        if (!geo::parseElementPattern(working, geo::AttributeOwner::Primitive, group, selection,
                                      &failMessage_, &usePatternScratch())) {
            throw CookError{failMessage_.c_str()};
        }
        partial = selection.memberCount() != primitives;
    }
    geo::Detail part(strings());
    geo::Detail kept(strings());
    if (partial) {
        geo::fracture::extractPrimitives(working, selection, true, part);
        geo::fracture::extractPrimitives(working, selection, false, kept);
    } else {
        part = std::move(working);
    }
    working = geo::Detail(strings());
    const std::optional<double> cusp = geo::fracture::cuspAngleBeforeCutting(
        settings.exteriorNormals, settings.interiorNormals, hasNormals(part), settings.exteriorCuspAngle);
    // The normals change no position, so the box is measured first and the
    // neighbour search runs beside the normals and the input preparation.
    const geo::fracture::FractureScale scale = geo::fracture::measureFracture(part);
    const CookStop stop = cookStop(*this);
    readSites(*sites, *cookBuffers_);
    const int64_t siteCount = sites->pointCount();
    const bool cutting = part.primitiveCount() > 0 && siteCount > 0;
    bool normalsDone = true;
    geo::fracture::PreparedInput arrays;
    tbb::parallel_invoke(
        [&] {
            if (cusp && part.primitiveCount() > 0) {
                normalsDone = runInternalNormal(id(), strings(), part, nullptr, failMessage_, *cusp);
            }
            if (normalsDone && cutting) {
                geo::fracture::prepareInput(part, arrays);
            }
        },
        [&] { findNeighbours(*sites, scale, settings.triangulation, stop, *cookBuffers_); });
    if (!normalsDone) {
        throw CookError{failMessage_.c_str()};
    }
    bool fits = true;
    cookBuffers_->cells.clear();
    // Without primitives or sites no cell takes anything.
    if (cutting) {
        const geo::fracture::CellInputs cellInputs =
            geo::fracture::makeCellInputs(part, arrays, scale, cookBuffers_->sites.data(),
                                          settings.cutPlaneOffset, settings.interiorSurfaces);
        fits = geo::fracture::buildCellPieces(cookBuffers_->neighbours, cellInputs, kOutputLimits,
                                              cookBuffers_->cells, stop);
    }
    TrackedVector<TrackedVector<int32_t>>().swap(cookBuffers_->neighbours);
    if (!fits) {
        fail(TrackedString("Too much geometry to fracture."));
    }
    stop.check();
    geo::Detail pieces(strings());
    if (geo::fracture::assemblePieces(*cookBuffers_, part, strings(), pieces)) {
        geo::fracture::transferAttributes(pieces, part, *cookBuffers_);
        geo::fracture::transferGroups(pieces, part, *cookBuffers_);
        geo::fracture::writeExactPositions(pieces, *cookBuffers_);
    }
    stop.check();
    if (!finishPieces(id(), strings(), parms(), outputSettings(settings), *sites, *cookBuffers_, pieces,
                      *constraintGeo_, failMessage_)) {
        throw CookError{failMessage_.c_str()};
    }
    if (partial && kept.pointCount() + kept.primitiveCount() > 0) {
        InternalNode<Merge> merge(id(), strings(), 2);
        merge.setInput(0, pieces);
        merge.setInput(1, kept);
        if (!merge.cook(failMessage_)) {
            throw CookError{failMessage_.c_str()};
        }
        writableOutput() = *merge.output();
    } else {
        writableOutput() = std::move(pieces);
    }
    countCook();
}

TrackedPtr<NodeBase> makeVoronoiFracture(const NodeArgs& args) {
    return makeSopNode<VoronoiFracture>(args);
}

}  // namespace zv
