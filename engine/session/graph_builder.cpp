/*
 * Builds nodes from parsed graph records in passes, because a record may refer to nodes listed
 * after it. The first pass creates each node and gives it its flags, geometry, spare parameters
 * and plain values, while keys and expressions are collected as pending. Connections follow once
 * the nodes exist, then the pending keys, then the expressions. The path map ties the passes
 * together: it turns the paths in the records into the session's node ids. Problems with single
 * items are added to one warning text and the build goes on.
 */
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "nodes/object_node.h"
#include "nodes/sop_node.h"
#include "session/graph_json_members.h"
#include "session/graph_parm_reader.h"
#include "session/graph_reader.h"
#include "session/graph_spare_template.h"
#include "session/session.h"
#include "sops/network/subnet_input.h"

namespace zv {

namespace {

void warn(TrackedString& warnings, std::string_view head, std::string_view path, std::string_view tail) {
    warnings += head;
    warnings += path;
    warnings += tail;
}

// Maps the subnet inputs that a new node made for itself.
void mapSubnetInputs(Session& session, int32_t id, const TrackedString& path, GraphPathMap& paths) {
    // Held across the cast and the id lookups, since both Locked calls expect the caller to own
    // the node table mutex.
    std::lock_guard lock(session.nodeTableMutex());
    const auto* subnet = dynamic_cast<const SopSubnet*>(session.getNodeLocked(id));
    if (!subnet) {
        return;
    }
    for (int k = 0; k < SopSubnet::kInputCount; ++k) {
        const NodeBase* input = subnet->innerInput(k);
        const int32_t inputId = session.nodeIdLocked(input);
        if (inputId >= 0) {
            // No record needs to create these inputs: for a subnet at /a/s with an input named x,
            // the path /a/s/x now resolves for later records and links.
            paths[path + "/" + input->name()] = inputId;
        }
    }
}

// The index of the first parameter of each name, made again whenever the
// list has changed its length (a count value adds or removes instances).
class FirstParmIndex {
public:
    explicit FirstParmIndex(const params::ParmsList& parms) : parms_(parms) {}

    int32_t find(std::string_view name) {
        // Setting a value can add or remove parameters between two lookups, so the length is
        // compared on each call. The initial -1 matches no count and forces the first build.
        if (builtFor_ != parms_.count()) {
            rebuild();
        }
        const auto found = index_.find(name);
        return found == index_.end() ? -1 : found->second;
    }

private:
    void rebuild() {
        index_.clear();
        for (int32_t i = 0; i < parms_.count(); ++i) {
            if (const params::Parm* parm = parms_.parmAt(i)) {
                // emplace keeps an existing entry, so the first of several equal names wins. The
                // keys are views of the parameters' own names, not copies.
                index_.emplace(std::string_view(parm->name), i);
            }
        }
        builtFor_ = parms_.count();
    }

    const params::ParmsList& parms_;
    std::unordered_map<std::string_view, int32_t, std::hash<std::string_view>,
                       std::equal_to<std::string_view>,
                       TrackingAllocator<std::pair<const std::string_view, int32_t>>>
        index_;
    int32_t builtFor_ = -1;
};

// Applies a record's values in their listed order. This matters for count values: the instances
// they add can be found by the entries that follow. Names the node does not have are skipped
// without a warning.
void applyParms(const GraphNodeRecord& record, int32_t id, NodeBase& node, TrackedString& warnings,
                GraphPending& pending) {
    params::ParmsList& parms = node.parms();
    FirstParmIndex first(parms);
    for (const GraphParmEntry& entry : record.parms) {
        const int32_t index = first.find(entry.name);
        if (index < 0) {
            continue;
        }
        params::Parm* parm = parms.parmAt(index);
        const GraphParmContext context{id, &node, index, parm, record.path, entry.name, &warnings, &pending};
        if (entry.value.is_array()) {
            int32_t c = 0;
            for (const simdjson::dom::element value : arrayOf(entry.value)) {
                // Surplus array elements are ignored: for a parameter of size 3, a list of five
                // sets components 0 to 2. A shorter list touches only the components it covers.
                if (c >= parm->size) {
                    break;
                }
                applyGraphParmValue(context, c++, value);
            }
        } else if (parm->size > 0) {
            // A single value sets component 0 only; a parameter without components takes none.
            applyGraphParmValue(context, 0, entry.value);
        }
    }
}

// Spare parameters come before the values, so that "parms" may set them.
void addSpares(Session& session, const GraphNodeRecord& record, int32_t id, const NodeBase& node,
               TrackedString& warnings) {
    for (const simdjson::dom::element element : record.spares) {
        GraphSpareTemplate spare;
        buildSpareTemplate(node, record.path, element, warnings, spare);
        // A rejected spare parameter does not end the loop. The reason is taken from the
        // call-result status right after the failure, before another session call can replace it.
        if (session.addSpareParm(id, spare.record, spare.parentIndex, nullptr) == Result::Success) {
            continue;
        }
        warnings += "Cannot add spare parameter ";
        warnings += spare.name;
        warnings += " to ";
        warnings += record.path;
        warnings += ": ";
        warnings += session.composeStatusString(kStatusCallResult, 0);
        warnings += ' ';
    }
}

// Pass 1 for one record.
void createNode(Session& session, const GraphNodeRecord& record, GraphPathMap& paths,
                Result* firstCreationCode, TrackedString& warnings, GraphPending& pending) {
    // Parents must come before their children, and the parents of the topmost records must already
    // be in the map. A node that could not be created is not entered, so the records below it end
    // here too, each with its own warning.
    const auto parent = paths.find(record.parentPath);
    if (parent == paths.end()) {
        warn(warnings, "Missing parent for ", record.path, ". ");
        return;
    }
    int32_t id = -1;
    // A type holding U+0000 names no type: it is not cut short into another one.
    const Result code = holdsNul(record.type) ? Result::InvalidArgument
                                              : session.createNodeImpl(parent->second, record.type.c_str(),
                                                                       record.name.c_str(), false, &id, true);
    if (code != Result::Success) {
        // Keeps only the first failure, which works only if the caller set the variable to Success
        // beforehand.
        if (firstCreationCode && *firstCreationCode == Result::Success) {
            *firstCreationCode = code;
        }
        warn(warnings, "Cannot create ", record.path, ". ");
        return;
    }
    paths[record.path] = id;
    mapSubnetInputs(session, id, record.path, paths);
    NodeBase* node = session.getNode(id);
    if (!node) {
        return;
    }
    if (auto* object = dynamic_cast<ObjectNode*>(node); object && record.hasPreTransform) {
        object->setPreTransform(record.preTransform);
    }
    // -1 means that the record does not mention the flag, so the state from creation stays; 0
    // turns it off and other values turn it on. The render flag below follows the same rule.
    if (record.display != -1) {
        session.setNodeFlag(id, kFlagDisplay, record.display != 0);
    }
    if (record.render != -1) {
        session.setNodeFlag(id, kFlagRender, record.render != 0);
    }
    if (record.editableInput || record.geometry) {
        Result code = Result::Success;
        if (SopNode* sop = session.geometrySetterNode(id, code)) {
            sop->setEditableInput(record.editableInput);
            sop->setGeometry() = record.geometry;
            // A record may be marked editable without carrying geometry. The flag then stays off
            // and the node keeps cooking through its own cook().
            sop->setUseSetGeometry(record.geometry != nullptr);
        } else {
            warn(warnings, "Geometry of ", record.path, " needs a SOP. ");
        }
    }
    addSpares(session, record, id, *node, warnings);
    applyParms(record, id, *node, warnings, pending);
}

void connectInputs(Session& session, const GraphNodeRecord& record, GraphPathMap& paths,
                   TrackedString& warnings) {
    // A record whose node was not created has had its warning in the first pass, so its links are
    // passed over silently.
    const auto self = paths.find(record.path);
    if (self == paths.end()) {
        return;
    }
    for (const GraphInputLink& link : record.inputs) {
        const auto source = paths.find(link.sourcePath);
        // Covers both an unknown source path and a connection the session refuses. The remaining
        // links of the record are still tried.
        if (source == paths.end() ||
            session.connectInput(self->second, link.input, source->second, link.output) != Result::Success) {
            warn(warnings, "Cannot connect ", record.path, ". ");
        }
    }
}

void applyKeys(Session& session, GraphPending& pending, TrackedString& warnings) {
    for (PendingKeys& keys : pending.keys) {
        // The keys are moved out of the pending list, so it can be applied only once.
        if (session.setParmKeys(keys.nodeId, keys.parmIndex, keys.component, std::move(keys.keys), false) !=
            Result::Success) {
            warnings += "Cannot animate a parameter. ";
        }
    }
}

void applyExpressions(Session& session, const GraphPending& pending, TrackedString& warnings) {
    for (const PendingExpression& expression : pending.expressions) {
        // Expressions come after node creation and connection, so they are set when the graph they
        // may refer to is in place. A rejected one is quoted in the warnings and the rest still
        // apply.
        if (session.setParmExpression(expression.nodeId, expression.parmIndex, expression.component,
                                      expression.text.c_str(), nullptr, false) != Result::Success) {
            warn(warnings, "Invalid expression \"", expression.text, "\". ");
        }
    }
}

// Defers the marking of what keys and expressions change until its end.
class DeferredMarkingScope {
public:
    explicit DeferredMarkingScope(ch::Manager& channels) : channels_(channels) {
        channels_.beginDeferredMarking();
    }
    ~DeferredMarkingScope() { channels_.endDeferredMarking(); }
    DeferredMarkingScope(const DeferredMarkingScope&) = delete;
    DeferredMarkingScope& operator=(const DeferredMarkingScope&) = delete;

private:
    ch::Manager& channels_;
};

// Holds the session's loading flag for the length of a build.
class LoadingScope {
public:
    explicit LoadingScope(Session& session) : session_(session) { session_.setGraphLoading(true); }
    ~LoadingScope() { session_.setGraphLoading(false); }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    Session& session_;
};

}  // namespace

// Returns the collected warnings, empty when nothing went wrong. Nodes created before a problem
// remain, and paths holds the id of each one for the caller.
TrackedString createGraphNodes(Session& session, const GraphNodeRecords& records, GraphPathMap& paths,
                               Result* firstCreationCode) {
    TrackedString warnings;
    GraphPending pending;
    {
        const LoadingScope loading(session);
        for (const GraphNodeRecord& record : records) {
            createNode(session, record, paths, firstCreationCode, warnings, pending);
        }
        session.channels().onGraphChanged();
        // Needs its own loop: the first record may take its input from the second, whose id is not
        // in the map until the first pass is over.
        for (const GraphNodeRecord& record : records) {
            connectInputs(session, record, paths, warnings);
        }
        {
            // One marking pass for all of them instead of one per component.
            const DeferredMarkingScope marking(session.channels());
            applyKeys(session, pending, warnings);
            applyExpressions(session, pending, warnings);
        }
    }
    // Runs after the inner block has closed, when the deferred marking has ended and the loading
    // flag is off again.
    session.syncLinkedMultiparms();
    return warnings;
}

}  // namespace zv
