/*
 * Constructs the scratch records, with the selection set up for primitives.
 */
#include "geo/clip/clip_scratch.h"

namespace zv::geo::clip {

ClipScratch::ClipScratch() : selection(nullptr, {}, AttributeOwner::Primitive, 0, false, false) {}

}  // namespace zv::geo::clip
