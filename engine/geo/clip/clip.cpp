#include "geo/clip/clip.h"

#include "geo/clip/clip_cut.h"
#include "geo/clip/clip_fill.h"
#include "geo/clip/clip_output.h"

namespace zv::geo::clip {

void clipGeometry(Detail& out, const Detail& in, const ElementGroup* selection, const ClipSettings& settings,
                  ClipScratch& s) {
    classifyPrimitives(in, selection, settings.keep, s);
    buildPieces(in, selection, settings.keep, s);
    const ClipSides sides = clipSides(settings.keep, settings.fill, settings.split);
    buildFillAndSides(in, settings.plane.normal, settings.keep, sides, s);
    ClipOutputOptions options;
    options.split = sides.split;
    options.snap = settings.snap;
    buildClipOutput(out, in, settings.plane, options, s);
    addClipGroups(out, in, settings.keep, sides, settings.groups, s);
}

}  // namespace zv::geo::clip
