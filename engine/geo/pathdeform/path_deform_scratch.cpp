/*
 * Sets up an empty path deform scratch: both geometries share the caller's strings table, and each
 * group starts with no elements, tied to its point, primitive or vertex owner until a step resizes
 * it.
 */
#include "geo/pathdeform/path_deform_scratch.h"

namespace zv::geo::pathdeform {

PathDeformScratch::PathDeformScratch(StringsTable* strings)
    : curveGeo(strings),
      curveSelection(nullptr, {}, AttributeOwner::Primitive, 0, false, false),
      workGeo(strings),
      pointGroup(nullptr, {}, AttributeOwner::Point, 0, false, false),
      primGroup(nullptr, {}, AttributeOwner::Primitive, 0, false, false),
      vertexGroup(nullptr, {}, AttributeOwner::Vertex, 0, false, false),
      mappedPoints(nullptr, {}, AttributeOwner::Point, 0, false, false) {}

PathDeformScratch::~PathDeformScratch() = default;

}  // namespace zv::geo::pathdeform
