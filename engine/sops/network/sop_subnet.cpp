/*
 * Presents a nested network as one node. Cook publishes the results of the inner nodes placed in
 * sources_ beforehand: output 0 is copied into the node's own detail, the higher ones are shared
 * by pointer. The other methods keep dirty links across the boundary, from outer sources to the
 * inner input nodes and from the linked output nodes to the subnet, so that a change on one side
 * reaches the other. Inner nodes are held by plain pointers, so they must be taken out of the
 * links before they are destroyed.
 */
#include "sops/network/sop_subnet.h"

#include <algorithm>

#include "nodes/detail_registry.h"
#include "nodes/params/template.h"
#include "sops/network/subnet_input.h"

namespace zv {

namespace {

const char* const kLabelNames[SopSubnet::kInputCount] = {"label1", "label2", "label3", "label4"};
const char* const kLabelLabels[SopSubnet::kInputCount] = {"Input #1 Label", "Input #2 Label",
                                                          "Input #3 Label", "Input #4 Label"};
const char* const kLabelDefaults[SopSubnet::kInputCount] = {"Sub-Network Input #1", "Sub-Network Input #2",
                                                            "Sub-Network Input #3", "Sub-Network Input #4"};

}  // namespace

SopSubnet::SopSubnet(uint32_t id, const TrackedString& name, StringsTable* strings, int32_t parentId)
    : SopNode(id, name, strings, parentId, kInputCount, kOutputCount) {
    for (int k = 0; k < kInputCount; ++k) {
        parms().add(params::Template(params::kTypeString, 1, kLabelNames[k], kLabelLabels[k],
                                     TrackedString(kLabelDefaults[k])));
    }
}

SopSubnet::~SopSubnet() {
    for (int n = kOutputCount - 1; n >= 0; --n) {
        outputs_[n].reset();
    }
}

void SopSubnet::cook() {
    std::shared_ptr<geo::Detail>& out = output();
    if (!out) {
        out = geo::acquireDetail(this, strings());
    }
    const SubnetOutputSource& first = sources_[0];
    const geo::Detail* geometry = first.node ? first.node->outputGeo(first.outputIndex) : nullptr;
    if (geometry) {
        *out = *geometry;
    } else {
        *out = geo::Detail(out->strings());
    }
    // These outputs share the inner node's detail instead of copying it; one without a source
    // becomes null, whereas output 0 becomes empty geometry.
    for (int n = 1; n < kOutputCount; ++n) {
        const SubnetOutputSource& source = sources_[n];
        outputs_[n] =
            source.node ? source.node->outputDetail(source.outputIndex) : std::shared_ptr<geo::Detail>();
    }
    // The sources serve one cook and must be filled again before the next, which would otherwise
    // give empty geometry.
    sources_.fill(SubnetOutputSource{});
    countCook();
}

TrackedString SopSubnet::inputLabel(int n) const {
    if (n < 0 || n >= kInputCount) {
        return SopNode::inputLabel(n);
    }
    const params::Parm* parm = findParm(kLabelNames[n]);
    if (!parm || parm->type != params::kTypeString) {
        return TrackedString();
    }
    return parm->getString(0);
}

void SopSubnet::inputConnectChanged(int input, NodeBase* source, bool connected) {
    if (input < 0 || input >= kInputCount || !innerInputs_[input] || !source) {
        return;
    }
    DirtyLink& inner = innerInputs_[input]->dirtyLink();
    // linkDirtyLinks takes the upstream side first, unlinkDirtyLinks the downstream side.
    // Connecting and disconnecting both dirty what follows the inner input.
    if (connected) {
        linkDirtyLinks(source->dirtyLink(), inner);
    } else {
        unlinkDirtyLinks(inner, &source->dirtyLink());
    }
    dirtyDownstream(inner);
}

std::shared_ptr<geo::Detail> SopSubnet::outputDetail(int n) const {
    if (n == 0) {
        return output();
    }
    if (n > 0 && n < kOutputCount) {
        return outputs_[n];
    }
    return {};
}

// The raw pointer outlives the temporary because output() or outputs_ still holds the detail; a
// later cook may replace it.
geo::Detail* SopSubnet::outputGeo(int n) const {
    return outputDetail(n).get();
}

SubnetInput* SopSubnet::innerInput(int k) const {
    return k >= 0 && k < kInputCount ? innerInputs_[k] : nullptr;
}

void SopSubnet::setInnerInput(int k, SubnetInput* input) {
    if (k >= 0 && k < kInputCount) {
        innerInputs_[k] = input;
    }
}

// The node must still be alive, as its dirty link to the connected source is undone before the
// pointer is dropped.
void SopSubnet::forgetIndirectInput(const NodeBase* node) {
    if (!node) {
        return;
    }
    for (int k = 0; k < kInputCount; ++k) {
        if (innerInputs_[k] != node) {
            continue;
        }
        if (NodeBase* source = inputs()[k].source) {
            unlinkDirtyLinks(innerInputs_[k]->dirtyLink(), &source->dirtyLink());
        }
        innerInputs_[k] = nullptr;
    }
}

void SopSubnet::setOutputLinks(TrackedVector<NodeBase*> links) {
    // An equal list returns early and so marks nothing dirty; the comparison includes the order of
    // the nodes.
    if (links == outputLinks_) {
        return;
    }
    for (NodeBase* node : outputLinks_) {
        unlinkDirtyLinks(dirtyLink(), &node->dirtyLink());
    }
    for (NodeBase* node : links) {
        linkDirtyLinks(node->dirtyLink(), dirtyLink());
    }
    outputLinks_ = std::move(links);
    dirtyDownstream(dirtyLink());
}

void SopSubnet::unlinkOutput(const NodeBase* node) {
    auto it = std::find(outputLinks_.begin(), outputLinks_.end(), node);
    if (it == outputLinks_.end()) {
        return;
    }
    // Unlinks through the stored pointer, since node is const.
    unlinkDirtyLinks(dirtyLink(), &(*it)->dirtyLink());
    outputLinks_.erase(it);
    dirtyDownstream(dirtyLink());
}

}  // namespace zv
