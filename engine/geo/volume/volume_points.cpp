/*
 * Turns a surface into a point fill: builds the distance field in sdf, fills the lattice sparsely
 * or densely into sdf.points, and writes those points to out, merged with points scattered over
 * the surface when asked. Attributes, the "pscale" value and the group follow once the points
 * exist. The large buffers live in sdf and are released as soon as their last reader is done, so
 * the order of the steps in fillWithPoints matters: the iso surface needs the field before sdf is
 * cleared, and sdf.points must last until the positions are written.
 */
#include "geo/volume/volume_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/element_group.h"
#include "core/math/single.h"
#include "geo/merge/merge_details.h"
#include "geo/scatter/scatter.h"
#include "geo/scatter/transfer.h"
#include "geo/volume/field.h"
#include "geo/volume/iso_surface.h"
#include "geo/volume/oversampling.h"
#include "geo/volume/point_positions.h"
#include "geo/volume/sparse_cells.h"
#include "geo/volume/triangle_soup.h"

namespace zv::geo::volume {

namespace {

namespace sc = scatter;

// A band width in voxels computed in double, as a 32-bit count (NaN as 0).
int32_t bandVoxels(double v) {
    // std::clamp hands a NaN back, and converting that to an integer is undefined.
    if (std::isnan(v)) {
        return 0;
    }
    // Clamping first keeps the conversion in range: 1e23 becomes 2147483647.
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

FieldBounds fieldBounds(const Detail& in, const PointFillSettings& c) {
    FieldBounds b;
    const math::BBox3<float> box = in.boundingBox();
    bool valid = true;
    for (int a = 0; a < 3; ++a) {
        // A box with min above max on some axis, or with a NaN, fails here, and the bounds then
        // collapse to the origin.
        valid = valid && box.min[a] <= box.max[a];
    }
    for (int a = 0; a < 3; ++a) {
        b.min[a] = valid ? static_cast<float>(box.min[a] / c.sep) : 0.0;
        b.max[a] = valid ? static_cast<float>(box.max[a] / c.sep) : 0.0;
    }
    b.voxelSize = c.sep;
    b.bandOut = 3;
    // The inner band grows with the oversampling bandwidth: 2.5 gives ceil(3.5) = 4 voxels. The
    // outer band stays at 3.
    b.bandIn = c.doOversampling ? bandVoxels(std::ceil(1 + c.bandwidth)) : 3;
    b.bandOutWorld = static_cast<float>(3 * c.sep);
    b.bandInWorld = static_cast<float>(b.bandIn * c.sep);
    return b;
}

// The stop is not part of the settings; fillWithPoints sets it on the result before the fill.
SparseParms sparseParms(const PointFillSettings& c) {
    SparseParms p;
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

// As with sparseParms, the stop is left for fillWithPoints to set.
DenseSettings denseSettings(const PointFillSettings& c) {
    DenseSettings s;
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

// The shell's scatter: by density over the surface at the separation's
// density, unlimited, seeded by the jitter seed, at most 100 relax
// iterations, no vertex attributes carried.
sc::ScatterSettings scatterSettings(const PointFillSettings& c) {
    sc::ScatterSettings s;
    s.forcedTotal = false;
    // Points per unit area: scatter 1 at sep 0.1 gives about 100. The test below also turns a NaN
    // into 0.
    const double scale = math::nearestFloat(c.scatter / (c.sep * c.sep));
    s.densityScale = scale > 0 ? scale : 0.0;
    s.useLimit = false;
    s.seedWord = sc::seedWordOf(math::nearestFloat(c.jitterSeed));
    s.relax = c.relaxPoints != 0;
    s.relaxIterations = static_cast<int64_t>(std::min(c.relaxIterations, 100.0));
    s.radius.maxRadius = 1.0;
    s.transferPatterns[3] = "";
    return s;
}

// Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
template <class T>
void freeFieldBuffer(TrackedVector<T>& v) {
    TrackedVector<T>().swap(v);
}

// Every point of out holds v in a float "pscale".
void writeScale(Detail& out, double v) {
    const double defaults[] = {v};
    Attribute* a = out.addAttribute(AttributeOwner::Point, "pscale", Storage::Float, 1, 0, defaults);
    auto& store = std::get<PageAttribute<float>>(a->values);
    const auto value = static_cast<float>(v);
    store.setRange(0, out.pointCount(), &value);
    store.renewDataId();
}

}  // namespace

const char* fillWithPoints(Detail& out, const Detail& in, const PointFillSettings& c, Sdf& sdf,
                           const PointFillContext& context, TrackedString& message) {
    // 1e23 stands for no lower limit: it is so large that the std::min below picks the other
    // operand.
    const double minIso = c.doMinIso ? c.minIso : 1e23;
    const double a = c.doOversampling && c.invert ? c.bandwidth : 0.0;
    const double b = c.doOversampling && !c.invert ? c.bandwidth : 0.0;
    // Needed even though buildTriangleSoup empties it too, because that call is skipped for other
    // sources and old triangles would then enter the field.
    sdf.staging.clear();
    const CookStop& stop = context.stop;
    if (c.meshSource()) {
        buildTriangleSoup(in, c.sep, sdf, stop);
    }
    const double isoVoxels = c.iso / c.sep;
    stop.check();
    // Both widths are in voxels, with one voxel to spare. With iso 0, no minimum and no
    // oversampling both are 1; a minIso of -0.5 at sep 0.1 makes the second -ceil(-5 - 1) = 6.
    sdf.build(sdf.staging, bandVoxels(std::ceil(isoVoxels - a + 1)),
              bandVoxels(-std::ceil(std::min(minIso / c.sep, isoVoxels - b) - 1)), c.sep, stop);
    const FieldBounds bounds = fieldBounds(in, c);
    sdf.points.clear();

    bool groupAll = true;
    // Without a mesh source the sparse fill is not run: a plain fill goes on with no lattice
    // points, an inverted one fails here.
    if (c.sparse && !c.meshSource()) {
        if (c.invert) {
            return "No volume to invert: the input has no Fog or SDF volume.";
        }
    } else if (c.sparse) {
        SparseParms sparse = sparseParms(c);
        sparse.stop = stop;
        fillSparse(sdf, bounds, sparse);
    } else {
        const math::BBox3<float> box = in.boundingBox();
        const double boxMin[3] = {box.min.x, box.min.y, box.min.z};
        const double boxMax[3] = {box.max.x, box.max.y, box.max.z};
        DenseSettings dense = denseSettings(c);
        dense.stop = stop;
        fillDenseLattice(sdf, bounds, boxMin, boxMax, dense);
        // Only the dense path needs this separate pass; the sparse fill receives the oversampling
        // values in its parameters.
        if (c.doOversampling && c.meshSource() && c.oversampling > 1.0) {
            oversampleSurface(
                sdf, bounds,
                {c.sep, c.oversampling, c.bandwidth, c.jitterScale, c.jitterSeed, c.invert, stop});
        }
        // After an inverted dense fill the group is still made, but the points are not put in it
        // below.
        groupAll = !c.invert;
    }

    freeFieldBuffer(sdf.latticePoints);
    freeFieldBuffer(sdf.keep);
    freeFieldBuffer(sdf.nearSurface);
    // Replaced only now, so a stop thrown during the fill leaves out as it was. in is read again
    // further down, so the two must be different objects.
    out = Detail(context.strings);
    const auto count = static_cast<int64_t>(sdf.points.size() / 3);

    stop.check();
    if (c.doScatter && c.meshSource()) {
        Detail shell(context.strings);
        const Detail* surface = &in;
        // With a nonzero iso the sparse fill's boundary is no longer the input surface, so the
        // scatter runs over the iso surface instead. It reads the field and has to come before
        // sdf.clear().
        if (c.sparse && c.iso != 0) {
            const Field field{&sdf, &bounds, 0, 0};
            isoSurface(field, static_cast<float>(c.iso), shell, sdf.surfaceBuffer, stop);
            surface = &shell;
        }
        // The field is not needed from here on, but sdf.points is: writePointPositions reads it
        // below.
        sdf.clear();
        Detail scattered(context.strings);
        const TrackedPtr<sc::ScatterScratch> scratch = sc::makeScatterScratch();
        const sc::ScatterInput input{surface, context.strings, context.patterns, stop};
        if (const char* failure =
                sc::scatterPoints(scattered, input, scatterSettings(c), *scratch, message)) {
            return failure;
        }
        Detail lattice(context.strings);
        writePointPositions(count, sdf, lattice);
        // The lattice goes first so that the cut to count below keeps its points: 1000 lattice and
        // 200 scattered points end as the 1000.
        const Detail* sources[] = {&lattice, &scattered};
        mergeDetailsWhole(out, sources, 2);
        if (!c.sparse && c.invert) {
            out.setPointCount(count);
        }
    } else {
        writePointPositions(count, sdf, out);
    }
    freeFieldBuffer(sdf.points);
    sdf.clear();

    // Comes before writeScale, so the computed "pscale" is the one written last.
    scatter::copyDetailAttributes(out, in, "*", sdf.defaults);
    if (c.addScale) {
        // A sep of 0.1 with radiusScale 2 writes 0.2.
        writeScale(out, c.sep * c.radiusScale);
    }
    if (c.newGroup) {
        // A group of that name already in out is reused; addGroup is tried only when there is
        // none.
        ElementGroup* group = out.groupTables[0].find(c.outputGroup);
        if (!group) {
            group = out.addGroup(AttributeOwner::Point, c.outputGroup, false, false);
        }
        if (!group) {
            return "Invalid output group name.";
        }
        if (groupAll) {
            group->setRange(0, out.pointCount(), true);
        }
    }
    return nullptr;
}

}  // namespace zv::geo::volume
