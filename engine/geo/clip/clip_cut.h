#pragma once

// Classifying primitives against the plane and cutting them: which input
// primitives are kept whole, dropped or cut, where their edges cross the
// plane, and the piece and vertex records of every primitive of the output.
// Polygons are cut; curves are only kept or dropped. Everything reads the
// stored distances of ClipScratch.

#include <cstdint>

#include "core/cook_stop.h"
#include "core/detail.h"
#include "core/element_group.h"
#include "geo/clip/clip_scratch.h"

namespace zv::geo::clip {

// Fills s.primClass for every primitive of in (those outside selection, when
// one is given, stay Keep) and, walking the edges of the cut polygons, the
// cut points and their edge keys, one per edge, oriented by the first
// polygon that meets it. keep is a KeepSide. The classes are found
// page-parallel, the cut points in primitive order. Without a selection the
// primitives kept whole are also counted per page (s.pageRecords), and
// buildPieces only cuts. This and buildPieces look at the stop every so
// many primitives and vertices, and throw CookError kCookInterrupted once it
// is requested.
void classifyPrimitives(const Detail& in, const ElementGroup* selection, int32_t keep, ClipScratch& s,
                        const CookStop& stop = {});

// Turns every input primitive, in order, into its records: kept ones whole
// (into keptPieces, or into cutPieces when cut points were inserted on the
// edges of a polygon outside selection), cut polygons as one closed piece
// per kept side or as the kept stretches of an open polygon (into
// cutPieces). selection is the one classifyPrimitives had. Page-parallel,
// the records in primitive order.
void buildPieces(const Detail& in, const ElementGroup* selection, int32_t keep, ClipScratch& s,
                 const CookStop& stop = {});

// The vertex where the edge from input vertex a to input vertex b crosses
// the plane, its weight measured from a's point. The edge must have a cut
// point.
ClipVertex makeCutVertex(const Detail& in, const ClipScratch& s, int64_t a, int64_t b);

// Ends the open piece in s.pieceVertices: with two or more records on a kept
// side (any side with kKeepBoth) they are appended to s.vertices and the
// piece, made from the template, to s.cutPieces. The piece is emptied in
// every case.
void flushPiece(ClipScratch& s, int32_t keep, const ClipPiece& piece);

}  // namespace zv::geo::clip
