// The node lookup of a private node: it finds no node, as a private node
// without a lookup, and passes on the stop of the cook that runs it, so that
// the private node's own looks at its stop see its owner's.
#pragma once

#include <string_view>

#include "core/cook_stop.h"
#include "nodes/node_lookup.h"

namespace zv {

class StopLookup final : public NodeLookup {
public:
    explicit StopLookup(const CookStop& stop) : stop_(stop) {}

    void findSops(const NodeBase*, std::string_view, FoundList&) override {}
    NodeBase* objectOf(const NodeBase*) override { return nullptr; }
    NodeBase* findObject(const NodeBase*, std::string_view) override { return nullptr; }
    bool cookInterrupted() const override { return stop_.requested(); }

private:
    CookStop stop_;
};

}  // namespace zv
