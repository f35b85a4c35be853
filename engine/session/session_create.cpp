/*
 * Creates nodes in the session's table, either from a type name or as an editable input null. The
 * entry points funnel into one routine that checks its arguments, then names, builds, inserts and
 * wires the node under nodeTableMutex_. Change notification and the optional cook wait until that
 * lock is released. Helpers ending in Locked expect the mutex to be held; they keep flags, subnet
 * output links and reference readers in step with the new child.
 */
#include "session/session.h"

#include <charconv>

#include "session/operator_catalog.h"
#include "session/session_node_kinds.h"
#include "sops/network/subnet_input.h"

namespace zv {

Result Session::createNode(int32_t parentId, const char* typeName, const char* nodeName, bool cook,
                           int32_t* outId) {
    return createNodeImpl(parentId, typeName, nodeName, cook, outId, false);
}

Result Session::createNodeImpl(int32_t parentId, const char* typeName, const char* nodeName, bool cook,
                               int32_t* outId, bool loading) {
    if (!outId) {
        return Result::InvalidArgument;
    }
    const NormalisedType type = normaliseTypeName(typeName ? typeName : "");
    if (!type.known()) {
        return Result::InvalidArgument;
    }
    // A type name is resolved per level, and the parent picks the level: 0 or a negative id means
    // object level, a positive id SOP level.
    const OperatorType* levelType = type.forLevel(parentId <= 0 ? OperatorLevel::Object : OperatorLevel::Sop);
    return createNodeOfType(parentId, levelType, nodeName, cook, outId, loading);
}

Result Session::createNodeOfType(int32_t parentId, const OperatorType* levelType, const char* nodeName,
                                 bool cook, int32_t* outId, bool loading) {
    if (!outId) {
        return Result::InvalidArgument;
    }
    const int32_t parent = parentId <= 0 ? 0 : parentId;
    const bool named = nodeName && nodeName[0] != '\0';
    TrackedString name;
    if (named) {
        name = nodeName;
    } else {
        name = TrackedString(levelType ? levelType->name : "") + "1";
    }
    if (!isValidNodeName(name)) {
        return Result::InvalidArgument;
    }

    int32_t id = -1;
    {
        std::lock_guard lock(nodeTableMutex_);
        const NodeBase* parentNode = validIdLocked(parent) ? nodes_.at(parent).get() : nullptr;
        if (!parentNode || !parentNode->acceptsChildren() || !levelType || !levelType->factory) {
            return Result::InvalidNode;
        }

        // Outside a load, a new output is numbered by its siblings: with two outputs present the
        // count is 2, an unnamed node is called output2 and its outputidx is set to 2. The first
        // one is output0 and keeps its default index. During a load the count stays 0, so
        // outputidx is not touched here.
        int32_t outputsBefore = 0;
        const bool isOutput = std::string_view(levelType->name) == "output";
        if (isOutput && !loading) {
            for (const auto& entry : nodes_) {
                if (entry.second->parentId() == parent && isOutputNode(entry.second.get())) {
                    ++outputsBefore;
                }
            }
            if (!named) {
                char digits[16];
                const auto end = std::to_chars(digits, digits + sizeof digits, outputsBefore).ptr;
                name = TrackedString("output") + TrackedString(digits, end);
            }
        }
        // Runs after the output naming because that name may be taken too; the node can end up
        // with another name than the caller asked for.
        name = uniqueChildNameLocked(parent, name);

        TrackedPtr<NodeBase> made = levelType->factory(NodeArgs{sessionId_, name, &strings_, parent});
        // Read before the move empties made; from then on the table owns the node.
        NodeBase* node = made.get();
        id = insertNodeLocked(std::move(made));
        node->setTypeName(TrackedString(levelType->name));
        node->setParmErasedHook([this](params::Parm& parm) { channels_.onParmErased(&parm); });
        node->setChannelManager(&channels_);
        node->setNodeLookup(this);
        if (outputsBefore > 0) {
            if (params::Parm* index = node->findParm("outputidx")) {
                index->setNumeric(0, outputsBefore);
            }
        }
        // A new SOP takes a flag only if no sibling holds it, while other nodes are displayed from
        // the start.
        if (node->nodeType() == kGeometryOperator && !node->isSubnetInput()) {
            ensureSopFlagsLocked(parent, node);
        } else {
            node->setDisplayFlag(true);
        }
        if (auto* subnet = dynamic_cast<SopSubnet*>(node)) {
            createSubnetInputsLocked(id, *subnet);
        }
        // Only a displayed or output node joins the subnet's output links.
        if (node->displayFlag() || isOutputNode(node)) {
            refreshSubnetOutputLinksLocked(parent);
        }
        dirtyReferenceReadersLocked();
    }
    *outId = id;
    // A document load resolves the references once, after all its nodes exist.
    if (!loading) {
        channels_.onGraphChanged();
    }
    // Runs with the lock released and outId already written. The returned result covers the
    // creation only.
    if (cook) {
        this->cook(id, nullptr);
    }
    return Result::Success;
}

// Gives the subnet inputs named 1 up to kInputCount, at indexes 0 to kInputCount - 1. The name is
// a single character, so this works for at most nine inputs.
void Session::createSubnetInputsLocked(int32_t subnetId, SopSubnet& subnet) {
    for (int k = 1; k <= SopSubnet::kInputCount; ++k) {
        char digit = static_cast<char>('0' + k);
        auto input = makeTracked<SubnetInput>(sessionId_, TrackedString(1, digit), &strings_, subnetId,
                                              &subnet, k - 1);
        input->setTypeName(TrackedString("subnetinput"));
        subnet.setInnerInput(k - 1, input.get());
        insertNodeLocked(std::move(input));
    }
}

// A negative parentId makes a new top-level geo object and puts the null inside it; a positive one
// puts the null in that network, and 0 is refused. Object and null ask for the same name, such as
// input_a for a.
Result Session::createInputNode(int32_t parentId, const char* name, int32_t* outId) {
    if (!outId || parentId == 0) {
        return Result::InvalidArgument;
    }
    const TrackedString wanted = TrackedString("input_") + (name ? name : "");
    int32_t parent = parentId;
    int32_t object = -1;
    if (parentId < 0) {
        const Result result = createNodeImpl(0, "geo", wanted.c_str(), false, &object, false);
        if (result != Result::Success) {
            return result;
        }
        parent = object;
    }
    int32_t sop = -1;
    const Result result = createNodeImpl(parent, "null", wanted.c_str(), false, &sop, false);
    if (result != Result::Success) {
        // Set only when this call made the geo object, so a network passed in by the caller is not
        // deleted.
        if (object >= 0) {
            deleteNode(object);
        }
        return result;
    }
    {
        std::lock_guard lock(nodeTableMutex_);
        if (auto* node = dynamic_cast<SopNode*>(getNodeLocked(sop))) {
            node->setEditableInput(true);
        }
    }
    *outId = sop;
    return Result::Success;
}

// Makes sure the network has a displayed and a rendered SOP, without clearing flags already set.
// The first SOP in an empty network gets both and the second gets neither. If node is not among
// the children, the last SOP is the target.
void Session::ensureSopFlagsLocked(int32_t networkId, const NodeBase* node) {
    NodeBase* last = nullptr;
    NodeBase* given = nullptr;
    bool anyDisplay = false;
    bool anyRender = false;
    for (const int32_t siblingId : childIdsLocked(networkId)) {
        NodeBase* sibling = nodes_.at(siblingId).get();
        if (sibling->nodeType() != kGeometryOperator || sibling->isSubnetInput()) {
            continue;
        }
        anyDisplay = anyDisplay || sibling->displayFlag();
        anyRender = anyRender || sibling->renderFlag();
        if (anyDisplay && anyRender) {
            return;
        }
        last = sibling;
        if (sibling == node) {
            given = sibling;
        }
    }
    NodeBase* target = given ? given : last;
    if (!target) {
        return;
    }
    if (!anyDisplay) {
        target->setDisplayFlag(true);
    }
    if (!anyRender) {
        target->setRenderFlag(true);
    }
}

// Rebuilds the list from the children, so flags must be settled before the call. The root and
// networks other than SOP subnets are skipped.
void Session::refreshSubnetOutputLinksLocked(int32_t networkId) {
    if (networkId <= 0 || !validIdLocked(networkId)) {
        return;
    }
    auto* subnet = dynamic_cast<SopSubnet*>(nodes_.at(networkId).get());
    if (!subnet) {
        return;
    }
    TrackedVector<NodeBase*> links;
    for (const int32_t childId : childIdsLocked(networkId)) {
        NodeBase* child = nodes_.at(childId).get();
        if (child->nodeType() != kGeometryOperator || child->isSubnetInput()) {
            continue;
        }
        if (child->displayFlag() || isOutputNode(child)) {
            links.push_back(child);
        }
    }
    subnet->setOutputLinks(std::move(links));
}

// A created or erased node can change what a path or pattern finds, so the registered readers are
// marked dirty along with what depends on them.
void Session::dirtyReferenceReadersLocked() {
    for (NodeBase* reader : referenceReaders_) {
        dirtyDownstream(reader->dirtyLink());
    }
}

}  // namespace zv
