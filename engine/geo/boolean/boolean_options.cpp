/*
 * Translates the user's choices into the options of the mesh Boolean. The operation decides which
 * parts are produced and in what order, and the remaining settings are brought into range before
 * being passed on.
 */
#include "geo/boolean/boolean_options.h"

#include <algorithm>

#include "core/math/single.h"

namespace zv::geo::boolean {

void chooseOptions(const Choices& c, meshbool::Options& o) {
    using meshbool::Part;
    switch (c.operation) {
        case kUnion:
            o.parts = {Part::Union};
            break;
        case kIntersect:
            o.parts = {Part::Intersect};
            break;
        case kSubtract:
            if (c.subtract == 0) {
                o.parts = {Part::AMinusB};
            } else if (c.subtract == 1) {
                o.parts = {Part::BMinusA};
            } else {
                // Any other subtract value yields both differences, A minus B first.
                o.parts = {Part::AMinusB, Part::BMinusA};
            }
            break;
        // Every other operation is treated as a shatter. The overlap is added to one side's pieces
        // only when the other operand isn't a surface.
        default:
            if (c.shatter == 0) {
                o.parts = {Part::AMinusB};
                if (!c.bSurface) {
                    o.parts.push_back(Part::Intersect);
                }
            } else if (c.shatter == 1) {
                o.parts = {Part::BMinusA};
                if (!c.aSurface) {
                    o.parts.push_back(Part::Intersect);
                }
            } else {
                o.parts = {Part::AMinusB, Part::BMinusA, Part::Intersect};
            }
            break;
    }
    // Clamped while still 64 bits wide, so a huge value becomes 2 instead of wrapping in the cast.
    o.detriangulate = static_cast<int>(std::clamp<int64_t>(c.detriangulate, 0, 2));
    o.uniqueSeams = c.uniqueSeams;
    o.removeInlinePoints = c.removeInlinePoints;
    o.collapseLength = 0;
    if (c.collapseTinyEdges) {
        const auto length = static_cast<double>(math::nearestFloat(c.lengthThreshold));
        // A negative or NaN length fails the comparison and becomes 0, the same value as with
        // collapsing switched off.
        o.collapseLength = length >= 0 ? length : 0;
    }
}

}  // namespace zv::geo::boolean
