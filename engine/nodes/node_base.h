// The abstract base of every node: identity, parameters, dirty link, input
// connections and the readers of its outputs, cook state, messages and flags.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

#include "core/memory_tracker.h"
#include "nodes/dirty_link.h"
#include "nodes/params/parms_list.h"

namespace zv {

namespace ch {
class Manager;
}

class NodeLookup;
class NodeBase;

// Written and read only by the session's cook driver.
enum class CookState : int32_t { Initial = 0, Queued = 1, Cooking = 2, Done = 3, Failed = 4 };

enum NodeMessageKind : uint8_t { kMessageWarning = 0, kMessageError = 1 };

// Node category bits reported by nodeType().
enum NodeCategory : int { kObjectLevel = 1, kGeometryOperator = 2 };

struct NodeMessage {
    uint8_t kind = kMessageWarning;
    TrackedString text;
};

// One input of a node: the source and which of its outputs feeds the input.
struct InputSlot {
    NodeBase* source = nullptr;
    int32_t output = -1;
};

class NodeBase {
public:
    using ParmErasedHook = std::function<void(params::Parm&)>;

    // Negative counts become 0; both counts are fixed for the node's life.
    NodeBase(uint32_t id, const TrackedString& name, int32_t parentId, int32_t inputCount,
             int32_t outputCount);
    // Disconnects nothing: the owner detaches inputs, readers and reference
    // edges first.
    virtual ~NodeBase();
    NodeBase(const NodeBase&) = delete;
    NodeBase& operator=(const NodeBase&) = delete;

    virtual void cook() = 0;
    virtual bool acceptsChildren() const = 0;
    virtual int nodeType() const = 0;
    virtual bool isNetwork() const { return false; }
    virtual bool isSubnetInput() const { return false; }
    virtual int32_t cookCount() const { return 0; }
    // A button parameter of that name was pressed.
    virtual void pressButton(const char* name) {}
    // A menu parameter of that name was set through the C API or restored on load.
    virtual void menuAction(const char* name) {}
    virtual TrackedString inputLabel(int n) const;
    virtual TrackedString outputLabel(int n) const;
    // Nodes that read other nodes by path during their cook.
    virtual bool hasReferences() const { return false; }
    // Appends the nodes that must cook before this one.
    virtual void referencedSops(TrackedVector<NodeBase*>& out) const {}
    // The nodes the last cook read by path; null when none.
    virtual const TrackedVector<NodeBase*>* cookReferences() { return nullptr; }
    virtual void inputConnectChanged(int input, NodeBase* source, bool connected) {}

    // Connections. Each returns false, changing nothing, when it refuses.
    // connect does not look for cycles: the caller tests isUpstreamNode first.
    bool connect(int input, NodeBase* source, int output);
    bool disconnect(int input);
    // Disconnects every input fed by `source`; dirties the node once.
    bool disconnect(NodeBase* source);
    // Disconnects all inputs, then detaches every reader.
    void disconnectAll();
    bool isLinkedFrom(const NodeBase* node) const;
    // Whether `node` feeds this node directly or through a chain of inputs.
    bool isUpstreamNode(const NodeBase* node) const;

    // First parameter named exactly `name`; null for a null name or none.
    params::Parm* findParm(const char* name) const { return parms_.findParm(name); }

    uint32_t id() const { return id_; }
    int32_t parentId() const { return parentId_; }
    const TrackedString& name() const { return name_; }
    void setName(const TrackedString& name) { name_ = name; }
    const TrackedString& typeName() const { return typeName_; }
    void setTypeName(const TrackedString& typeName) { typeName_ = typeName; }

    int32_t inputCount() const { return static_cast<int32_t>(inputs_.size()); }
    const TrackedVector<InputSlot>& inputs() const { return inputs_; }
    // One entry per connected input of another node that reads this node.
    const TrackedVector<NodeBase*>& readers() const { return readers_; }
    int32_t outputCount() const { return outputCount_; }

    params::ParmsList& parms() { return parms_; }
    const params::ParmsList& parms() const { return parms_; }
    DirtyLink& dirtyLink() { return dirtyLink_; }
    const DirtyLink& dirtyLink() const { return dirtyLink_; }

    // Session set-up of an adopted node.
    void setParmErasedHook(ParmErasedHook hook) { parmErasedHook_ = std::move(hook); }
    ch::Manager* channelManager() const { return channels_; }
    void setChannelManager(ch::Manager* channels) { channels_ = channels; }
    NodeLookup* nodeLookup() const { return lookup_; }
    void setNodeLookup(NodeLookup* lookup) { lookup_ = lookup; }
    // Nodes the last cook read by path; the session keeps their edges in step.
    TrackedVector<NodeBase*>& referencedNodes() { return referenced_; }
    const TrackedVector<NodeBase*>& referencedNodes() const { return referenced_; }

    CookState cookState() const { return cookState_; }
    void setCookState(CookState state) { cookState_ = state; }
    bool hasCooked() const { return hasCooked_; }
    void setHasCooked(bool cooked) { hasCooked_ = cooked; }
    bool displayFlag() const { return display_; }
    void setDisplayFlag(bool on) { display_ = on; }
    bool renderFlag() const { return render_; }
    void setRenderFlag(bool on) { render_ = on; }

    // Messages, each under the message mutex.
    TrackedVector<NodeMessage> messages() const;
    void clearMessages();
    std::mutex& messageMutex() const { return messageMutex_; }
    // The list itself, for callers that hold messageMutex().
    const TrackedVector<NodeMessage>& messagesLocked() const { return messages_; }

    // Print output of the current cook and the count of suppressed prints.
    TrackedString& printText() { return printText_; }
    const TrackedString& printText() const { return printText_; }
    int64_t suppressedPrints() const { return suppressedPrints_; }
    void setSuppressedPrints(int64_t count) { suppressedPrints_ = count; }

    friend void addNodeMessage(NodeBase& node, int kind, std::string_view text);

protected:
    // A static table of label texts; an entry that is null or empty, or an
    // index beyond the table, gets the default label.
    void setInputLabels(const char* const* labels, int32_t count);
    void setOutputLabels(const char* const* labels, int32_t count);

private:
    void onParmAdded(params::Parm& parm);
    void onParmRemoved(params::Parm& parm);
    bool hasInput(int32_t n) const;
    // Empties a slot and takes one reader entry off its source.
    void clearSlot(int32_t input);
    bool fedByOtherSlot(const NodeBase* source, int32_t except) const;

    ParmErasedHook parmErasedHook_;
    ch::Manager* channels_ = nullptr;
    NodeLookup* lookup_ = nullptr;
    TrackedVector<NodeBase*> referenced_;
    TrackedString name_;
    TrackedString typeName_;
    uint32_t id_;
    int32_t parentId_;
    params::ParmsList parms_;
    DirtyLink dirtyLink_;
    TrackedVector<InputSlot> inputs_;
    TrackedVector<NodeBase*> readers_;
    int32_t outputCount_;
    const char* const* inputLabels_ = nullptr;
    int32_t inputLabelCount_ = 0;
    const char* const* outputLabels_ = nullptr;
    int32_t outputLabelCount_ = 0;
    CookState cookState_ = CookState::Initial;
    mutable std::mutex messageMutex_;
    TrackedVector<NodeMessage> messages_;
    TrackedString printText_;
    int64_t suppressedPrints_ = 0;
    bool hasCooked_ = false;
    bool display_ = false;
    bool render_ = false;
};

// Adds {kind, text} unless a message of the same kind (as an 8-bit value)
// and the same text is already there. Each ill-formed run of bytes in the
// text (which may quote names and texts of callers, documents and programs)
// is kept as U+FFFD. Takes the node's message mutex.
void addNodeMessage(NodeBase& node, int kind, std::string_view text);

// The label rule: table entry n when it exists and is not empty, else
// `prefix` followed by n + 1.
TrackedString nodeLabel(const char* const* table, int32_t count, int n, const char* prefix);

}  // namespace zv
