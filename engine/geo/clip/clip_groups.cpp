/*
 * Names parts of a finished output by testing the piece records it was built from. A primitive
 * request scans s.pieces with its own condition, while the edge request turns the stored in-plane
 * segments into pairs of output points. It has to run after buildClipOutput, which fills the
 * joined pieces and the point numbering used here.
 */
#include "geo/clip/clip_groups.h"

#include <cstddef>

#include "core/cook_stop_work.h"
#include "core/valid_name.h"
#include "geo/clip/clip_output.h"

namespace zv::geo::clip {

namespace {

// The primitive group of that name, emptied with replace, or a new one.
ElementGroup* primitiveGroup(Detail& out, const TrackedString& name, bool replace) {
    if (ElementGroup* group = out.groupTables[2].find(name)) {
        if (replace) {
            group->clear();
        }
        return group;
    }
    return out.addGroup(AttributeOwner::Primitive, name, false, false);
}

template <class Qualifies>
void addPrimitiveGroup(Detail& out, const ClipGroupRequest& request, bool replace, const ClipScratch& s,
                       const CookStop& stop, Qualifies qualifies) {
    if (!request.on || !isValidName(request.name)) {
        return;
    }
    ElementGroup* group = primitiveGroup(out, request.name, replace);
    if (!group) {
        return;
    }
    // writeTopology makes one primitive per piece in this order, so a piece's index is also its
    // output primitive number.
    for (std::size_t i = 0; i < s.pieces.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        if (qualifies(s.pieces[i])) {
            group->add(static_cast<int64_t>(i));
        }
    }
}

void addClippedEdges(Detail& out, const ClipGroupRequests& requests, const ClipSides& sides,
                     const ClipScratch& s, const CookStop& stop) {
    const ClipGroupRequest& request = requests.clippedEdges;
    if (!request.on || !isValidName(request.name)) {
        return;
    }
    EdgeGroup* group = out.edgeGroups.find(request.name);
    // An existing group that is empty, or that is kept because replace is off, falls through both
    // branches and is added to as it stands.
    if (group && requests.replace && group->count() > 0) {
        group->clear();
    } else if (!group) {
        group = out.edgeGroups.create(request.name, false);
    }
    for (std::size_t i = 0; i < s.capSegments.size(); ++i) {
        checkStretch(stop, static_cast<int64_t>(i));
        const CapSegment& segment = s.capSegments[i];
        // Segment ends are point references, negative for cut points. With 10 kept points and a
        // split, reference -4 is cut point 3, which is output point 16 for fill side 1.
        group->add(outputPoint(s, segment.from, sides.split, sides.fillSide),
                   outputPoint(s, segment.to, sides.split, sides.fillSide));
    }
}

}  // namespace

void addClipGroups(Detail& out, const Detail& in, int32_t keep, const ClipSides& sides,
                   const ClipGroupRequests& requests, const ClipScratch& s, const CookStop& stop) {
    const bool replace = requests.replace;
    addPrimitiveGroup(out, requests.clippedPrimitives, replace, s, stop,
                      [](const ClipPiece& p) { return p.cut == 1; });
    if (keep == kKeepBoth) {
        // Pieces without a stored side are judged by their source primitive's first nonzero
        // distance. Fill pieces have no source and yield 0, as do primitives lying wholly on the
        // plane, so neither enters a half by this route.
        const auto undecided = [&](const ClipPiece& p) {
            return p.side == 0 && p.sourcePrim >= 0 ? firstOffPlaneDistance(in, s, p.sourcePrim) : 0.0;
        };
        addPrimitiveGroup(out, requests.abovePrimitives, replace, s, stop,
                          [&](const ClipPiece& p) { return p.side == 1 || undecided(p) > 0; });
        addPrimitiveGroup(out, requests.belowPrimitives, replace, s, stop,
                          [&](const ClipPiece& p) { return p.side == -1 || undecided(p) < 0; });
    }
    if (sides.fill) {
        addPrimitiveGroup(out, requests.fillPolygons, replace, s, stop,
                          [](const ClipPiece& p) { return p.sourcePrim < 0; });
    }
    addClippedEdges(out, requests, sides, s, stop);
}

}  // namespace zv::geo::clip
