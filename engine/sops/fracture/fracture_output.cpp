/*
 * Completes the cut pieces and builds their constraint network. Cell point attributes are copied
 * first; then interior normals are computed on a copy of the pieces while the pieces themselves
 * are numbered, named and linked into the network. After both tasks have joined, the normals are
 * taken over, the groups are written and the network is handed out. The piece, cell and clip
 * numbers come last as optional attributes.
 */
#include "sops/fracture/fracture_output.h"

#include <tbb/parallel_invoke.h>

#include <array>
#include <utility>

#include "geo/fracture/cell_point_attributes.h"
#include "geo/fracture/constraint_network.h"
#include "geo/fracture/output_attributes.h"
#include "nodes/params/parm_reads.h"
#include "sops/fracture/fracture_groups.h"
#include "sops/fracture/fracture_normals.h"

namespace zv {

namespace {

// The prefix is joined as is, with no separator: "vf_" and "piece" give "vf_piece".
TrackedString prefixed(const OutputSettings& settings, const params::ParmsList& parms, const char* name) {
    return settings.attribPrefix + params::readText(parms, name);
}

void writeToggled(geo::Detail& pieces, const OutputSettings& settings, const params::ParmsList& parms,
                  const char* toggleName, const char* nameParm, const TrackedVector<int32_t>& values) {
    if (params::readToggle(parms, toggleName)) {
        geo::fracture::writePrimitiveIntAttribute(pieces, prefixed(settings, parms, nameParm), values);
    }
}

// The constraint network of pieces; with a cell source, the constraint
// points take the attributes of their cells that pattern names.
void buildNetwork(const geo::Detail& pieces, const geo::fracture::CookBuffers& buffers, bool interiorSurfaces,
                  const TrackedVector<int32_t>& clipPieces,
                  const geo::fracture::CellAttributeSource* cellSource, const TrackedString& pattern,
                  geo::Detail& constraints) {
    const TrackedVector<geo::fracture::ConstraintPiece> list =
        geo::fracture::groupConstraintPieces(pieces, buffers.primitivePieces, buffers.primitiveCells);
    TrackedVector<geo::fracture::ConstraintLink> links;
    TrackedVector<std::array<double, 3>> centres;
    // Both tasks only read pieces and list, and each fills its own result, so they can overlap.
    // Only the second one touches constraints; the links need the centres and are therefore
    // written after the join.
    tbb::parallel_invoke(
        [&] {
            links = interiorSurfaces
                        ? geo::fracture::interiorLinks(list, buffers.primitiveNeighbours, clipPieces)
                        : geo::fracture::borderLinks(pieces, list, buffers.primitivePieces);
        },
        [&] { centres = geo::fracture::writeConstraintPoints(constraints, pieces, list); });
    geo::fracture::writeConstraintLinks(constraints, links, centres);
    if (cellSource) {
        TrackedVector<int32_t> cells;
        // One cell for each piece, in list order, which is also the order given to
        // writeConstraintPoints. Constraint point i thus takes the attributes of the cell of piece
        // i.
        for (const geo::fracture::ConstraintPiece& piece : list) {
            cells.push_back(piece.cell);
        }
        geo::fracture::copyCellPointAttributes(*cellSource, constraints, geo::AttributeOwner::Point, pattern,
                                               cells);
    }
}

}  // namespace

bool finishPieces(uint32_t nodeId, StringsTable* strings, const params::ParmsList& parms,
                  const OutputSettings& settings, const geo::Detail& cellPoints,
                  geo::fracture::CookBuffers& buffers, geo::Detail& pieces, geo::Detail& network,
                  TrackedString& message) {
    // An empty cell list means that no primitive is tied to a cell. Copying cell attributes and
    // writing cell or clip numbers are then skipped, whatever their toggles say.
    const bool cut = !buffers.primitiveCells.empty();
    const geo::fracture::CellAttributeSource cellSource{&cellPoints, strings, cellPoints.pointCount()};
    const bool copyCells = params::readToggle(parms, "copycellattribs") && cut;
    if (copyCells) {
        geo::fracture::copyCellPointAttributes(cellSource, pieces, geo::AttributeOwner::Point,
                                               params::readText(parms, "ptattributes"),
                                               geo::fracture::pointCells(pieces, buffers.primitiveCells));
        geo::fracture::copyCellPointAttributes(cellSource, pieces, geo::AttributeOwner::Primitive,
                                               params::readText(parms, "primattributes"),
                                               buffers.primitiveCells);
    }
    FractureGroups groups;
    groups.interiorSurfaces = settings.interiorSurfaces;
    groups.outputInterior = params::readToggle(parms, "outputinteriorgroup");
    groups.outputExterior = params::readToggle(parms, "outputexteriorgroup");
    groups.merge = params::readToggle(parms, "mergegroups");
    groups.interiorName = prefixed(settings, parms, "interiorgroup");
    groups.exteriorName = prefixed(settings, parms, "exteriorgroup");
    // When nothing is copied, buildNetwork gets a null cell source and does not use this pattern.
    const TrackedString constraintPattern =
        copyCells ? params::readText(parms, "constraintptattributes") : TrackedString();

    // The interior normals read positions and topology only, which numbers,
    // names and the network leave as they are: they are computed on a copy
    // beside them and taken over afterwards.
    const bool interiorNormals = settings.interiorNormals && pieces.primitiveCount() > 0;
    geo::Detail normals(strings);
    if (interiorNormals) {
        // Taken after the cell attributes were copied, so an "N" they brought in is on the copy
        // too. Otherwise takeNormals would find it missing there and remove it from the pieces.
        normals = pieces;
    }
    bool normalsDone = true;
    TrackedVector<int32_t> clipPieces;
    geo::Detail constraints(strings);
    // The first task owns normals, message and normalsDone; the second owns pieces, clipPieces and
    // constraints. They meet only in buffers, so the second must leave interiorFlags alone while
    // the first reads it.
    tbb::parallel_invoke(
        [&] {
            if (interiorNormals) {
                normalsDone = computeInteriorNormals(nodeId, strings, normals, buffers.interiorFlags,
                                                     settings.interiorCuspAngle, message);
            }
        },
        [&] {
            geo::fracture::numberPieces(pieces, settings.partition, buffers);
            geo::fracture::writePieceNames(pieces, buffers.primitivePieces, settings.naming);
            // Fills clipPieces, which interiorLinks reads inside buildNetwork, so these two calls
            // cannot change places.
            geo::fracture::findClipPieces(pieces, buffers, clipPieces);
            buildNetwork(pieces, buffers, settings.interiorSurfaces, clipPieces,
                         copyCells ? &cellSource : nullptr, constraintPattern, constraints);
        });
    // The second task has finished by now, so on failure the pieces are already numbered and
    // named, but network still holds what the caller passed in.
    if (!normalsDone) {
        return false;
    }
    if (interiorNormals) {
        takeNormals(pieces, normals);
    }
    writeFractureGroups(pieces, buffers.interiorFlags, groups);
    network = std::move(constraints);

    // The piece number depends on its own toggle alone, while the cell number also needs a cut,
    // and the clip number a cut with interior surfaces.
    writeToggled(pieces, settings, parms, "outputpieceattrib", "pieceattrib", buffers.primitivePieces);
    if (cut) {
        writeToggled(pieces, settings, parms, "outputcellptattrib", "cellptattrib", buffers.primitiveCells);
        if (settings.interiorSurfaces) {
            writeToggled(pieces, settings, parms, "outputclippieceattrib", "clippieceattrib", clipPieces);
        }
    }
    return true;
}

}  // namespace zv
