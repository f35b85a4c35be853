/*
 * Chooses a direction source and a mask, moves the points, then refreshes the existing normals.
 * peakPoints collects its choices in a PeakDisplacement and leaves the page loops to
 * displacePoints, writePointNormals and writeVertexNormals. The normals buffer in the scratch
 * serves twice, first as directions and later for the normals of the moved points, so the
 * displacement has to finish before the second computation.
 */
#include "geo/deform/peak.h"

#include "geo/deform/peak_points.h"

namespace zv::geo::deform {

namespace {

// A float or double point attribute of at least three components.
const Attribute* directionAttribute(const Detail& d, const TrackedString& name) {
    const Attribute* a = d.findAttribute(AttributeOwner::Point, name);
    const bool floating = a && (a->storage == Storage::Float || a->storage == Storage::Double);
    return floating && a->tupleSize >= 3 ? a : nullptr;
}

// A numeric attribute of at least three components, to receive normals.
Attribute* normalTarget(Detail& d, AttributeOwner owner) {
    Attribute* a = d.findAttribute(owner, "N");
    return a && a->storage != Storage::String && a->tupleSize >= 3 ? a : nullptr;
}

}  // namespace

void peakPoints(Detail& d, const PeakSettings& settings, PeakScratch& s, const UnfitAttribute& unfit) {
    PeakDisplacement move;
    move.selection = settings.selection;
    move.amount = settings.amount;
    bool computeNormals = false;
    bool displace = true;
    if (!settings.useCustom) {
        move.direction = directionAttribute(d, TrackedString("N"));
        // An "N" of integers or of two components counts as missing here, too.
        computeNormals = !move.direction;
    } else {
        move.direction = directionAttribute(d, settings.custom);
        move.normalize = settings.normalize;
        if (!move.direction) {
            if (settings.custom == "N") {
                computeNormals = true;
            } else {
                unfit(settings.custom);
                // No early return: the mask is still checked and the normals are still updated.
                displace = false;
            }
        }
    }
    if (computeNormals) {
        normals::computePointNormals(d, normals::kWeightUniform, s.normals, s.normalScratch);
        move.normals = s.normals.data();
    }
    if (settings.maskByAttrib) {
        const Attribute* mask = d.findAttribute(AttributeOwner::Point, settings.mask);
        if (mask && mask->storage != Storage::String) {
            move.mask = mask;
        } else {
            // Without a fit mask the points still move, by the unscaled amount.
            unfit(settings.mask);
        }
    }
    if (displace && d.pointCount() > 0) {
        displacePoints(d, move);
    }

    if (!settings.updateNormals) {
        return;
    }
    Attribute* pointN = normalTarget(d, AttributeOwner::Point);
    Attribute* vertexN = normalTarget(d, AttributeOwner::Vertex);
    if (!pointN && !vertexN) {
        return;
    }
    // Computed after the move and once for both owners, since vertices take the normal of their
    // point.
    normals::computePointNormals(d, normals::kWeightUniform, s.normals, s.normalScratch);
    if (pointN) {
        writePointNormals(*pointN, s.normals);
    }
    if (vertexN) {
        writeVertexNormals(d, *vertexN, s.normals);
    }
}

}  // namespace zv::geo::deform
