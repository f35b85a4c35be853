#pragma once
// The path deform operator: bends the pieces of input 0 along the curves of
// input 1, each piece captured over a range of its forward axis and laid
// along every curve that matches it, with scale, taper, twist, rigidity and
// behaviours at the curve ends.
#include <cstdint>

#include "core/element_selection_scratch.h"
#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/pathdeform/path_deform_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class PathDeform : public SopNode {
public:
    PathDeform(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~PathDeform() override;

    // Fails with "Not enough sources specified.", "Too many elements.", the
    // message of a rejected group pattern or the curve preparation's message.
    void cook() override;
    // "initgeoalignfromcurve": the forward, up and origin parameters from the
    // frame and position of the first curve's start; anything that stops it
    // leaves every parameter as it was.
    void pressButton(const char* name) override;
    // Frees the cook scratch, then the selection scratch.
    void releaseCookBuffers() override;

    // The selected curves of `curves` prepared into the curve part of
    // `scratch`: frames, records and arc-length tables. False, with the
    // message in error, on a rejected "curvegroup", a failed private cook or
    // a curve without a valid basis.
    bool prepareCurves(geo::pathdeform::PathDeformScratch& scratch, const geo::Detail& curves,
                       TrackedString* error, geo::PatternScratch* patterns, uint32_t nodeId,
                       StringsTable* strings) const;

    // The record of the last cook; null before it and after releaseCookBuffers.
    const geo::pathdeform::PathDeformScratch* cookScratch() const { return scratch_.get(); }

private:
    // Makes text the node's error text and fails the cook with it.
    [[noreturn]] void fail(TrackedString text);
    geo::PatternScratch* ensurePatternScratch();

    TrackedPtr<geo::pathdeform::PathDeformScratch> scratch_;
};

}  // namespace zv
