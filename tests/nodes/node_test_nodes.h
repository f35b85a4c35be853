// Small concrete nodes for the node tests.
#pragma once

#include <algorithm>
#include <tuple>
#include <vector>

#include "nodes/node_base.h"
#include "nodes/object_node.h"

namespace zv::test {

// A node that records every inputConnectChanged call.
class RecordingNode : public NodeBase {
public:
    using Change = std::tuple<int, NodeBase*, bool>;

    RecordingNode(const char* name, int inputs, int outputs)
        : NodeBase(1, TrackedString(name), 0, inputs, outputs) {}

    void cook() override {}
    bool acceptsChildren() const override { return false; }
    int nodeType() const override { return kGeometryOperator; }
    void inputConnectChanged(int input, NodeBase* source, bool connected) override {
        changes.emplace_back(input, source, connected);
    }

    void useLabels(const char* const* inputs, int inputCount, const char* const* outputs, int outputCount) {
        setInputLabels(inputs, inputCount);
        setOutputLabels(outputs, outputCount);
    }

    std::vector<Change> changes;
};

// Number of times `dependent` appears downstream of `source` and `source` upstream of `dependent`.
inline std::pair<long, long> edgeCount(const NodeBase& source, const NodeBase& dependent) {
    const DirtyLink& s = source.dirtyLink();
    const DirtyLink& d = dependent.dirtyLink();
    long down = std::count(s.downstream.begin(), s.downstream.end(), &d);
    long up = std::count(d.upstream.begin(), d.upstream.end(), &s);
    return {down, up};
}

inline long readerCount(const NodeBase& source, const NodeBase* reader) {
    return std::count(source.readers().begin(), source.readers().end(), reader);
}

// An object with any tab, as cameras and lights build theirs.
class TabObject : public ObjectNode {
public:
    TabObject(const char* name, ObjectNode::TransformTab tab)
        : ObjectNode(7, TrackedString(name), 0, "tabfolder", tab) {}
    bool acceptsChildren() const override { return false; }
};

}  // namespace zv::test
