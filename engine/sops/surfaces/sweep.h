#pragma once
// The sweep operator: places the cross sections of input 1, or a built-in
// tube, square or ribbon, along the backbone curves of input 0 (or along an
// implicit backbone through the cross sections) and builds the surface
// between them.
#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "geo/sweep/sweep_scratch.h"
#include "nodes/sop_node.h"

namespace zv {

class Sweep : public SopNode {
public:
    Sweep(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~Sweep() override;

    // Fails with "At least one input is required.", "No cross section
    // geometry provided.", "No backbone curve geometry provided.", "Too many
    // elements.", "Invalid group pattern." or the polygon-only message.
    void cook() override;
    // Frees the cook scratch, then the selection scratch.
    void releaseCookBuffers() override;

    // The record of the last cook; null before it and after releaseCookBuffers.
    const geo::sweep::Scratch* cookScratch() const { return scratch_.get(); }

private:
    // Evaluates pattern over the primitives of d into group; false when
    // every primitive is taken. A bad pattern fails the cook.
    bool selectPrimitives(const geo::Detail& d, const TrackedString& pattern, geo::ElementGroup& group);
    // The primitives of d that the pattern parameter selects, ascending;
    // filters tells whether group decides.
    void selectList(const geo::Detail* d, const char* parm, geo::ElementGroup& group,
                    TrackedVector<int32_t>& list, bool& filters);

    // Replaces the output's "uv" (vertex, point on a points surface) by a
    // fresh float one of three components and drops the pairs of the old.
    geo::Attribute* addUvAttribute(geo::Detail& out, bool pointsOnly);
    // The integer label the toggle asks for, named by the name parameter,
    // every element -1; null when off or badly named. A point label is
    // never written into "P".
    geo::Attribute* addIndexAttribute(geo::Detail& out, const char* toggle, const char* nameParm,
                                      geo::AttributeOwner owner);
    // Texture-coordinate sources, cross-section u and the shape's column u.
    void setUpUvs(geo::Detail& out, const geo::sweep::Settings& settings, bool computeUvs, bool overrideUvs,
                  bool reversed);
    // Fills every texture-coordinate source.
    void writeUvs(geo::Detail& out, const geo::sweep::Settings& settings, bool reversed);
    // Row, column and number labels and the end-caps group.
    void writeLabels(geo::Detail& out, const geo::sweep::Settings& settings);

    TrackedPtr<geo::sweep::Scratch> scratch_;
};

}  // namespace zv
