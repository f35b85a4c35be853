#pragma once

// The output polygons of a bevel: every input primitive rebuilt with its
// bevelled corners replaced by offset points and fillet samples, and the
// strips of quads between the fillets along every bevelled edge.

#include <cstdint>

#include "geo/bevel/bevel_fillet.h"
#include "geo/bevel/bevel_scratch.h"

namespace zv::geo::bevel {

// Empties the output polygon tables, reserves them and decides whether
// vertex sources are kept.
void startOutputPolygons(const FilletContext& f);

// Emits the pending vertices of s as one polygon of the source primitive and
// kind; a collapsed solid fillet or patch polygon is left out.
void emitPolygon(const FilletContext& f, int32_t sourcePrim, uint8_t kind);

// Every input primitive once, in order: closed polygons rebuilt, others copied.
void rebuildPolygons(const FilletContext& f);

// The quads of the edge fillet strips.
void buildEdgeStrips(const FilletContext& f);

}  // namespace zv::geo::bevel
