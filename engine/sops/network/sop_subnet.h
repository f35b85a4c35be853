// A geometry operator that wraps a network of geometry operators: four inputs
// handed inside through SubnetInput nodes, eleven outputs fed by inner nodes.
// The session cooks the inner network and fills the output sources first.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/memory_tracker.h"
#include "core/strings_table.h"
#include "nodes/sop_node.h"

namespace zv {

class SubnetInput;

// The node whose output feeds one subnet output; a null node feeds nothing.
struct SubnetOutputSource {
    SopNode* node = nullptr;
    int32_t outputIndex = 0;
};

class SopSubnet : public SopNode {
public:
    static constexpr int kInputCount = 4;
    static constexpr int kOutputCount = 11;
    using OutputSources = std::array<SubnetOutputSource, kOutputCount>;

    // Declares "label1" to "label4".
    SopSubnet(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId);
    ~SopSubnet() override;

    // Output 0 copies the geometry of source 0; outputs 1 to 10 share their
    // sources' geometry. Clears the sources and counts the cook.
    void cook() override;
    bool acceptsChildren() const override { return true; }
    bool isNetwork() const override { return true; }
    // Inputs 0 to 3 are labelled by "label1" to "label4".
    TrackedString inputLabel(int n) const override;
    // Links or unlinks the source with the inner input node of that input.
    void inputConnectChanged(int input, NodeBase* source, bool connected) override;
    std::shared_ptr<geo::Detail> outputDetail(int n) const override;
    geo::Detail* outputGeo(int n) const override;

    SubnetInput* innerInput(int k) const;
    void setInnerInput(int k, SubnetInput* input);
    // Clears every inner-input slot that holds the node, unlinking it from the
    // source of that input first.
    void forgetIndirectInput(const NodeBase* node);

    // The inner nodes that feed the outputs: their dirty links become
    // upstream of the subnet's. Equal lists change nothing.
    void setOutputLinks(TrackedVector<NodeBase*> links);
    const TrackedVector<NodeBase*>& outputLinks() const { return outputLinks_; }
    // Drops the node from the output links and dirties the subnet.
    void unlinkOutput(const NodeBase* node);

    // Written by the session right before a cook.
    void setSources(const OutputSources& sources) { sources_ = sources; }
    const OutputSources& sources() const { return sources_; }

private:
    std::array<SubnetInput*, kInputCount> innerInputs_{};
    TrackedVector<NodeBase*> outputLinks_;
    OutputSources sources_{};
    // Entry 0 is unused: output 0 is the node's own output.
    std::array<std::shared_ptr<geo::Detail>, kOutputCount> outputs_;
};

}  // namespace zv
