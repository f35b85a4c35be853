/*
 * Completes the assembled pieces in place and builds the constraint network beside them. Cell
 * attributes go on first, because the copy used for the interior normals is taken next. Then the
 * normals run on that copy while numbering, naming and the network run in sequence on the pieces.
 * After both sides have joined, the normals are taken over, and groups and integer attributes are
 * written last.
 */
#include "geo/fracture/fracture_output.h"

#include <tbb/parallel_invoke.h>

#include <utility>

#include "geo/fracture/cell_point_attributes.h"
#include "geo/fracture/constraint_network.h"
#include "geo/fracture/fracture_normals.h"
#include "geo/fracture/output_attributes.h"
#include "geo/fracture/piece_names.h"

namespace zv::geo::fracture {

namespace {

void writeToggled(Detail& pieces, const OutputAttribute& attribute, const TrackedVector<int32_t>& values) {
    if (attribute.on) {
        writePrimitiveIntAttribute(pieces, attribute.name, values);
    }
}

// The constraint network of pieces; with a cell source, the constraint
// points take the attributes of their cells that pattern names.
void buildNetwork(const Detail& pieces, const CookBuffers& buffers, bool interiorSurfaces,
                  const TrackedVector<int32_t>& clipPieces, const CellAttributeSource* cellSource,
                  const TrackedString& pattern, Detail& constraints) {
    const TrackedVector<ConstraintPiece> list =
        groupConstraintPieces(pieces, buffers.primitivePieces, buffers.primitiveCells);
    TrackedVector<ConstraintLink> links;
    // Both sides only read pieces and list; one fills the local links and the other the constraint
    // points, so neither sees the other's writes.
    tbb::parallel_invoke(
        [&] {
            links = interiorSurfaces ? interiorLinks(list, buffers.primitiveNeighbours, clipPieces)
                                     : borderLinks(pieces, list, buffers.primitivePieces);
        },
        [&] { writeConstraintPoints(constraints, pieces, list); });
    // Waits for the join, since it needs the finished links and adds to the same detail that
    // receives the points.
    writeConstraintLinks(constraints, links);
    if (cellSource) {
        // One cell per constraint point, in the order of list: pieces of cells 4, 4 and 7 give {4,
        // 4, 7}, so a cell split into two pieces hands its attributes to both points.
        TrackedVector<int32_t> cells;
        for (const ConstraintPiece& piece : list) {
            cells.push_back(piece.cell);
        }
        copyCellPointAttributes(*cellSource, constraints, AttributeOwner::Point, pattern, cells);
    }
}

}  // namespace

bool finishPieces(StringsTable* strings, const OutputSettings& settings, const Detail& cellPoints,
                  CookBuffers& buffers, Detail& pieces, Detail& network, TrackedString& message,
                  const CookStop& stop) {
    const CookStopScope current(stop);
    // Without a cell per primitive there is nothing to copy from or to number by, so cell
    // attributes and the cell and clip piece outputs are all skipped.
    const bool cut = !buffers.primitiveCells.empty();
    const CellAttributeSource cellSource{&cellPoints, strings, cellPoints.pointCount()};
    const bool copyCells = settings.copyCellAttributes && cut;
    if (copyCells) {
        copyCellPointAttributes(cellSource, pieces, AttributeOwner::Point, settings.pointPattern,
                                pointCells(pieces, buffers.primitiveCells));
        copyCellPointAttributes(cellSource, pieces, AttributeOwner::Primitive, settings.primitivePattern,
                                buffers.primitiveCells);
    }
    FractureGroups groups = settings.groups;
    groups.interiorSurfaces = settings.interiorSurfaces;
    const TrackedString constraintPattern = copyCells ? settings.constraintPattern : TrackedString();

    // The interior normals read positions and topology only, which numbers,
    // names and the network leave as they are: they are computed on a copy
    // beside them and taken over afterwards.
    const bool interiorNormals = settings.interiorNormals && pieces.primitiveCount() > 0;
    Detail normals(strings);
    if (interiorNormals) {
        // Has to be copied before the parallel part, because the other side changes pieces while
        // the normals are computed.
        normals = pieces;
    }
    // Stays true when no normals are wanted, so skipping them does not count as a failure.
    bool normalsDone = true;
    TrackedVector<int32_t> clipPieces;
    Detail constraints(strings);
    // Either side may run on another thread: each makes the stop current
    // for the shared passes it runs.
    tbb::parallel_invoke(
        [&] {
            const CookStopScope current(stop);
            if (interiorNormals) {
                normalsDone = computeInteriorNormals(normals, buffers.interiorFlags,
                                                     settings.interiorCuspAngle, message);
            }
        },
        [&] {
            const CookStopScope current(stop);
            // Numbering comes first on this side: the names and the network both read
            // buffers.primitivePieces, and the network also needs the clip pieces found just
            // before it.
            numberPieces(pieces, settings.partition, buffers, stop);
            writePieceNames(pieces, buffers.primitivePieces,
                            {settings.appendNames, settings.fractureNamespace, settings.namePrefix});
            findClipPieces(pieces, buffers, clipPieces);
            buildNetwork(pieces, buffers, settings.interiorSurfaces, clipPieces,
                         copyCells ? &cellSource : nullptr, constraintPattern, constraints);
        });
    // Returning here leaves network as the caller passed it, although pieces already carries its
    // cell attributes, numbers and names.
    if (!normalsDone) {
        return false;
    }
    if (interiorNormals) {
        takeNormals(pieces, normals);
    }
    writeFractureGroups(pieces, buffers.interiorFlags, groups);
    network = std::move(constraints);

    writeToggled(pieces, settings.pieceAttribute, buffers.primitivePieces);
    if (cut) {
        writeToggled(pieces, settings.cellAttribute, buffers.primitiveCells);
        if (settings.interiorSurfaces) {
            writeToggled(pieces, settings.clipPieceAttribute, clipPieces);
        }
    }
    return true;
}

}  // namespace zv::geo::fracture
