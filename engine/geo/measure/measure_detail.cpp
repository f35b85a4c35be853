/*
 * Runs a whole measurement in a fixed order: inputs and selection masks, primitive geometry, the
 * topology tables that the settings call for, the values, their scaling, the pieces, and last the
 * output attributes. The passes share one Context, which refers to the geometry, the settings and
 * the caller's scratch tables. Later passes read what earlier ones left in that scratch, so their
 * order matters. The stop is checked between the stages.
 */
#include "geo/measure/measure_detail.h"

#include <algorithm>

#include "core/valid_name.h"
#include "geo/measure/measure_context.h"
#include "geo/measure/measure_curvature.h"
#include "geo/measure/measure_final.h"
#include "geo/measure/measure_integrals.h"
#include "geo/measure/measure_pieces.h"
#include "geo/measure/measure_range.h"
#include "geo/measure/measure_shapes.h"
#include "geo/measure/measure_topology.h"

namespace zv::geo::measure {

namespace {

// primMask and elementMask of the selection; a point selection grows to
// every point of the primitives it touches.
void selectionMasks(Context& c) {
    MeasureScratch& m = c.m;
    // Without a selection everything is measured, so both masks start at 1.
    refill<uint8_t>(m.primMask, c.R, 1);
    refill<uint8_t>(m.elementMask, c.N, 1);
    const ElementGroup* group = c.sources.selection;
    if (!group) {
        return;
    }
    forRange(c.N, 4096, [&](int64_t first, int64_t last) {
        for (int64_t e = first; e < last; ++e) {
            m.elementMask[static_cast<size_t>(e)] = group->contains(e);
        }
    });
    if (!c.s.points) {
        m.primMask = m.elementMask;
        return;
    }
    // Tests the group itself, so the selection grows by one step only: one selected corner of a
    // quad brings in its other three points, but not the polygons that touch only those.
    forRange(c.R, 256, [&](int64_t first, int64_t last) {
        for (int64_t r = first; r < last; ++r) {
            const PrimitiveInfo i = c.info(r);
            bool touched = false;
            for (int64_t h = i.start; h < i.start + i.vertexCount && !touched; ++h) {
                touched = group->contains(c.point(h));
            }
            m.primMask[static_cast<size_t>(r)] = touched;
        }
    });
    // Serial because primitives share points and would write the same mask entries.
    for (int64_t r = 0; r < c.R; ++r) {
        checkStretch(c.s.stop, r);
        if (!m.primMask[static_cast<size_t>(r)]) {
            continue;
        }
        const PrimitiveInfo i = c.info(r);
        for (int64_t h = i.start; h < i.start + i.vertexCount; ++h) {
            m.elementMask[static_cast<size_t>(c.point(h))] = 1;
        }
    }
}

void chooseReferencePoint(Context& c) {
    // Takes the first vertex of the first selected primitive that has one, which is why the masks
    // come first. If there is none, hasRef stays false.
    for (int64_t r = 0; r < c.R; ++r) {
        const PrimitiveInfo i = c.info(r);
        if (i.vertexCount >= 1 && c.m.primMask[static_cast<size_t>(r)]) {
            c.ref = c.at(i.start);
            c.hasRef = true;
            return;
        }
    }
}

void integralPass(Context& c) {
    const bool points = c.s.points;
    switch (c.s.measure) {
        case kGradient:
            points ? pointIntegral(c) : primitiveIntegral(c);
            break;
        case kLaplacian:
            cotangentLaplacian(c);
            break;
        case kBoundaryIntegral:
            // On points, a tangent integral of a three-component source is left alone here; the
            // other cases go through sourceCopy.
            if (!points) {
                boundaryIntegral(c);
            } else if (!(c.s.integrationMode == kTangent && c.Q == 3)) {
                sourceCopy(c);
            }
            break;
        case kSurfaceIntegral:
            points ? pointSampledIntegral(c) : primitiveIntegral(c);
            break;
        default:
            break;
    }
}

void scalePass(Context& c) {
    // Gaussian curvature with divideByArea set is divided here even when scaled() is false.
    const bool gaussianByArea =
        c.s.measure == kCurvature && c.s.curvatureType == kGaussian && c.s.divideByArea;
    if (c.s.scaled() || gaussianByArea) {
        areaDivision(c);
    }
}

void writeOutputs(Context& c, Detail& detail, const std::array<double, 3>& totals) {
    const Settings& s = c.s;
    // P is refused because the removal below would take away an attribute of that name, on points
    // the positions themselves.
    if (isValidName(s.attribName) && s.attribName != "P") {
        // Removing first lets the result have its own storage type and component count, whatever
        // an attribute of that name had before.
        detail.attributes(s.owner()).remove(s.attribName);
        if (s.points) {
            detail.attributes(AttributeOwner::Vertex).remove(s.attribName);
        }
        Attribute* out = detail.addAttribute(s.owner(), s.attribName, Storage::Float, c.C, 0, nullptr);
        outputStore(c, *out);
    }
    if (s.useTotal && isValidName(s.totalName)) {
        AttributeSet& set = detail.attributes(AttributeOwner::Detail);
        set.remove(s.totalName);
        Attribute* total = set.create(s.totalName, Storage::Float, c.C, 0, nullptr);
        for (int32_t k = 0; k < c.C; ++k) {
            total->setFromDouble(0, k, totals[static_cast<size_t>(k)]);
        }
    }
}

}  // namespace

void measureDetail(Detail& detail, const Settings& s, const Sources& sources, MeasureScratch& scratch) {
    // The passes' parallel loops look at the current stop.
    const CookStopScope scope(s.stop);
    const CookStop& stop = s.stop;
    Context c(detail, s, sources, scratch);
    MeasureScratch& m = scratch;
    c.C = outputComponents(s, sources.vectorSource);
    // A gradient reads one value per point even when a vector source is given.
    c.Q = sources.vectorSource && s.measure != kGradient ? 3 : 1;
    gatherPositions(c);
    // Depends on the order of the measure enumerators: those from kGradient on read source values.
    if (s.measure >= kGradient) {
        gatherSources(c);
    }
    selectionMasks(c);
    stop.check();
    chooseReferencePoint(c);
    stop.check();
    primitiveGeometry(c);
    mapVerticesToPrimitives(c);
    // Works out which tables are needed. A per-element measure on primitives, other than curvature
    // or the Laplacian, builds neither the point fans nor the edges.
    const bool fan = s.measure == kCurvature || s.points || s.measure == kLaplacian;
    const bool edgesNeeded = s.measure == kCurvature || (!s.points && s.domain != kPerElement);
    if (fan || edgesNeeded) {
        buildPointVertices(c);
    }
    if (fan) {
        pointFanAccumulation(c);
    }
    // The scratch belongs to the caller and may still hold the edges of another geometry.
    m.edges.clear();
    if (edgesNeeded) {
        buildEdgeTable(c);
    }
    stop.check();
    if (s.measure == kCurvature) {
        curvaturePasses(c);
    }
    stop.check();
    // principalTensor skips flat, degenerate and umbilic elements without writing them, so the
    // table has to be reset first.
    refill(m.values, c.N * c.C, 0.0);
    // Has to be set before any pass calls c.area(), which dereferences this pointer.
    c.elementAreas = s.points ? &m.pointArea : &m.primArea;
    measurementWrite(c);
    if (s.directional()) {
        principalTensor(c);
    }
    stop.check();
    integralPass(c);
    // Comes before the pieces are combined, so they work on values that are already divided.
    scalePass(c);
    stop.check();
    Pieces pieces;
    labelPieces(c, pieces);
    stop.check();
    combinePieces(c, pieces);
    stop.check();
    // Without a selection every element lies in a piece.
    if (sources.selection) {
        outsidePieceZero(c);
    }
    std::array<double, 3> totals{0, 0, 0};
    if (s.useTotal) {
        totals = pieceTotals(c, pieces);
    }
    stop.check();
    const TurningSums sums = curveTurningAngles(c, pieces);
    stop.check();
    // The totals were taken before curveTurningAngles ran, so a scalar total is corrected by the
    // difference it reports.
    if (c.C == 1) {
        totals[0] += sums.added - sums.replaced;
    }
    visualisedRange(c, detail);
    writeOutputs(c, detail, totals);
}

}  // namespace zv::geo::measure
