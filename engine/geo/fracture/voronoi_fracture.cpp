/*
 * Cuts the selected primitives into pieces, one step after another, and merges the primitives left
 * out back in at the end. voronoiFracture copies the source, splits it by the group, and then
 * prepares the input and searches the neighbours side by side. The cells are cut once both are
 * done; assembly, attribute transfer and the network follow. CookBuffers carries the sites,
 * neighbour lists and cells between the steps, and a failed step ends the cook with a CookError.
 */
#include "geo/fracture/voronoi_fracture.h"

#include <tbb/parallel_invoke.h>

#include <optional>
#include <utility>

#include "core/cook_error.h"
#include "core/cook_stop_work.h"
#include "core/element_group.h"
#include "core/element_selection.h"
#include "geo/fracture/cell_phase.h"
#include "geo/fracture/element_copy.h"
#include "geo/fracture/extract_primitives.h"
#include "geo/fracture/fracture_normals.h"
#include "geo/fracture/fracture_scale.h"
#include "geo/fracture/input_preparation.h"
#include "geo/fracture/neighbour_phase.h"
#include "geo/fracture/piece_assembly.h"
#include "geo/fracture/piece_transfer.h"
#include "geo/fracture/principal_axes.h"
#include "geo/fracture/site_links.h"
#include "geo/merge/merge_details.h"

namespace zv::geo::fracture {

namespace {

constexpr int64_t kMaxElements = 0x1FFFFFFE;
constexpr OutputLimits kOutputLimits{kMaxElements, 0x7FFFFFFF, kMaxElements};

[[noreturn]] void fail(TrackedString& message, const char* text) {
    // The text is stored in the caller's string first, so it outlives the unwinding of this call.
    message = text;
    throw CookError{message.c_str()};
}

// Sites as read and working sites, with one empty neighbour list each.
void readSites(const Detail& siteGeo, CookBuffers& buffers, const CookStop& stop) {
    const int64_t count = siteGeo.pointCount();
    buffers.sites.resize(static_cast<size_t>(3 * count));
    for (int64_t i = 0; i < count; ++i) {
        checkStretch(stop, i);
        for (int k = 0; k < 3; ++k) {
            buffers.sites[static_cast<size_t>(3 * i + k)] = siteGeo.P()->getAsDouble(i, k);
        }
    }
    // The search may flatten workSites, while sites keeps the positions as read for the linking of
    // edges and for the cell cutting.
    buffers.workSites = buffers.sites;
    // Cleared before resizing, because resize alone would keep the neighbours that an earlier call
    // left in the first lists.
    buffers.neighbours.clear();
    buffers.neighbours.resize(static_cast<size_t>(count));
}

// The sorted neighbour lists of every site: the edges of the site geometry
// with "useexisting", else the Voronoi neighbours, found in the plane of the
// sites for a 2D triangulation and skipped where the sites span no space.
void findNeighbours(const Detail& siteGeo, const FractureScale& scale, Triangulation mode,
                    const CookStop& stop, CookBuffers& buffers) {
    const int64_t siteCount = siteGeo.pointCount();
    // AutoDetect goes straight to the search, without a test of how the sites lie. The other two
    // modes are tested only where scale.principalAxes is set.
    bool search = mode != Triangulation::UseExisting;
    if (!search) {
        linkExistingEdges(siteGeo, buffers.sites.data(), buffers.neighbours);
    } else if (mode != Triangulation::AutoDetect && scale.principalAxes && siteCount > 0) {
        const PrincipalAxes axes = principalAxes(buffers.sites.data(), siteCount);
        if (mode == Triangulation::Space) {
            // Cells in space need four sites that do not share a plane. Otherwise search turns
            // false and the lists stay empty.
            search = siteCount >= 4 && !axes.coplanar();
        } else {
            // In the plane, three sites off a common line are enough.
            search = siteCount >= 3 && !axes.collinear();
            if (search) {
                flattenSites(axes, buffers.workSites.data(), siteCount);
            }
        }
    }
    if (search) {
        runNeighbourPhase(buffers, scale.box, scale.length, stop);
    }
    // Both sources of neighbours pass through here, so later steps get sorted lists without
    // repeats whichever mode filled them.
    tidyNeighbourLists(buffers.neighbours);
}

bool hasNormals(const Detail& d) {
    return d.findAttribute(AttributeOwner::Vertex, "N") || d.findAttribute(AttributeOwner::Point, "N");
}

}  // namespace

void voronoiFracture(const Detail& source, const Detail& sites, const FractureSettings& settings,
                     const CookStop& stop, CookBuffers& buffers, PatternScratch* scratch, Detail& pieces,
                     Detail& network, TrackedString& message) {
    StringsTable* strings = pieces.strings();
    const OutputSettings& output = settings.output;
    // A copy, because normals may be moved to the vertices and source is const. It is built on the
    // string table of pieces.
    Detail working(strings);
    working = source;
    if (settings.exteriorNormals == ExteriorNormals::Recompute || output.interiorNormals) {
        pointNormalsToVertices(working, strings);
    }
    if (working.pointCount() > kMaxElements || working.primitiveCount() > kMaxElements ||
        sites.pointCount() > kMaxElements) {
        fail(message, "Too much geometry to fracture.");
    }
    const int64_t primitives = working.primitiveCount();
    ElementGroup selection(nullptr, {}, AttributeOwner::Primitive, primitives, false, false);
    bool partial = false;
    if (settings.group.empty()) {
        selection.setRange(0, primitives, true);
    } else {
        if (!parseElementPattern(working, AttributeOwner::Primitive, settings.group, selection, &message,
                                 scratch)) {
            throw CookError{message.c_str()};
        }
        // A pattern that matches every primitive is treated like no group at all, which spares the
        // two extractions and the merge at the end.
        partial = selection.memberCount() != primitives;
    }
    Detail part(strings);
    Detail kept(strings);
    if (partial) {
        extractPrimitives(working, selection, true, part);
        extractPrimitives(working, selection, false, kept);
    } else {
        part = std::move(working);
    }
    // Lets go of the working copy before the cutting starts; from here on the geometry lives in
    // part and kept.
    working = Detail(strings);
    // Without a value no normals are computed before the cut.
    const std::optional<double> cusp = cuspAngleBeforeCutting(
        settings.exteriorNormals, output.interiorNormals, hasNormals(part), settings.exteriorCuspAngle);
    // The normals change no position, so the box is measured first and the
    // neighbour search runs beside the normals and the input preparation.
    const FractureScale scale = measureFracture(part);
    // Has to finish before the parallel section, where findNeighbours reads the sites and fills
    // the lists that are sized here.
    readSites(sites, buffers, stop);
    const int64_t siteCount = sites.pointCount();
    const bool cutting = part.primitiveCount() > 0 && siteCount > 0;
    // Written only by the first of the two tasks below and read after both have ended, so it needs
    // no lock. That task also owns part, arrays and message, while the other one changes only
    // buffers.
    bool normalsDone = true;
    PreparedInput arrays;
    // Either side may run on another thread: each makes the stop current
    // for the shared passes it runs.
    tbb::parallel_invoke(
        [&] {
            const CookStopScope current(stop);
            if (cusp && part.primitiveCount() > 0) {
                normalsDone = computeVertexNormals(part, nullptr, *cusp, message, stop);
            }
            // Runs in the same task as the normals and after them, since both work on part.
            if (normalsDone && cutting) {
                prepareInput(part, arrays, stop);
            }
        },
        [&] {
            const CookStopScope current(stop);
            findNeighbours(sites, scale, settings.triangulation, stop, buffers);
        });
    // The failure is thrown here, after both tasks have joined, with the text that the normals
    // left in message.
    if (!normalsDone) {
        throw CookError{message.c_str()};
    }
    bool fits = true;
    // Cleared even when nothing is cut, or the cells of an earlier call would reach the assembly.
    buffers.cells.clear();
    // Without primitives or sites no cell takes anything.
    if (cutting) {
        const CellInputs cellInputs = makeCellInputs(part, arrays, scale, buffers.sites.data(),
                                                     settings.cutPlaneOffset, output.interiorSurfaces);
        fits = buildCellPieces(buffers.neighbours, cellInputs, kOutputLimits, buffers.cells, stop);
    }
    // The swap frees the memory of the lists, which clear would partly keep. The cells are built
    // by now and the lists have no further use.
    TrackedVector<TrackedVector<int32_t>>().swap(buffers.neighbours);
    if (!fits) {
        fail(message, "Too much geometry to fracture.");
    }
    stop.check();
    Detail cut(strings);
    // The transfers read part and buffers, which therefore stay alive up to here. The exact
    // positions are written last, so they are the ones that remain.
    if (assemblePieces(buffers, part, strings, cut, stop)) {
        transferAttributes(cut, part, buffers);
        transferGroups(cut, part, buffers);
        writeExactPositions(cut, buffers);
    }
    stop.check();
    // Called with an empty cut as well, when assemblePieces returned false.
    if (!finishPieces(strings, output, sites, buffers, cut, network, message, stop)) {
        throw CookError{message.c_str()};
    }
    if (partial && kept.pointCount() + kept.primitiveCount() > 0) {
        // The order of the sources puts the cut pieces ahead of the primitives outside the group.
        const Detail* sources[] = {&cut, &kept};
        mergeDetails(pieces, sources, 2);
    } else {
        pieces = std::move(cut);
    }
}

}  // namespace zv::geo::fracture
