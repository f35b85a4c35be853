#pragma once

// The object merge operator: merges the cooked geometry of operators named by
// path instead of by connection, each optionally cut to a group, moved out
// of its own object's space, put in groups of its own and tagged with its
// path. It names what it reads to the cook driver, so that a change to any
// source marks it dirty.

#include <cstdint>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

struct ObjectMergeScratch;

class ObjectMerge : public SopNode {
public:
    ObjectMerge(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~ObjectMerge() override;

    // Fails when packing is asked for, for an unknown transform object, and
    // with the selection or transform message of a source; paths that match
    // nothing and matches of the node itself are warnings.
    void cook() override;
    bool hasReferences() const override { return true; }
    // The operators the enabled paths name, the node itself left out.
    void referencedSops(TrackedVector<NodeBase*>& out) const override;
    // The nodes the last cook read, the objects of transforms included.
    const TrackedVector<NodeBase*>* cookReferences() override { return &references_; }
    void releaseCookBuffers() override;

private:
    TrackedVector<NodeBase*> references_;
    TrackedPtr<ObjectMergeScratch> scratch_;
};

}  // namespace zv
