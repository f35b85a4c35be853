/*
 * Runs one clip as a chain of steps that hand their results on through the scratch s; classes and
 * cut points must exist before pieces are built from them.
 */
#include "geo/clip/clip.h"

#include "geo/clip/clip_cut.h"
#include "geo/clip/clip_fill.h"
#include "geo/clip/clip_output.h"

namespace zv::geo::clip {

void clipGeometry(Detail& out, const Detail& in, const ElementGroup* selection, const ClipSettings& settings,
                  ClipScratch& s) {
    const CookStop& stop = settings.stop;
    classifyPrimitives(in, selection, settings.keep, s, stop);
    buildPieces(in, selection, settings.keep, s, stop);
    const ClipSides sides = clipSides(settings.keep, settings.fill, settings.split);
    buildFillAndSides(in, settings.plane.normal, settings.keep, sides, s, stop);
    ClipOutputOptions options;
    // Taken from sides, not from settings: split counts only when both sides are kept.
    options.split = sides.split;
    options.snap = settings.snap;
    options.stop = stop;
    buildClipOutput(out, in, settings.plane, options, s);
    addClipGroups(out, in, settings.keep, sides, settings.groups, s, stop);
}

}  // namespace zv::geo::clip
