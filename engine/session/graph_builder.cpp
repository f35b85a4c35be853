#include <mutex>

#include "nodes/object_node.h"
#include "nodes/sop_node.h"
#include "session/graph_json_members.h"
#include "session/graph_parm_reader.h"
#include "session/graph_reader.h"
#include "session/session.h"
#include "sops/network/sop_subnet.h"

namespace zv {

namespace {

void warn(TrackedString& warnings, std::string_view head, std::string_view path, std::string_view tail) {
    warnings += head;
    warnings += path;
    warnings += tail;
}

// Maps the subnet inputs that a new node made for itself.
void mapSubnetInputs(Session& session, int32_t id, const TrackedString& path, GraphPathMap& paths) {
    std::lock_guard lock(session.nodeTableMutex());
    Session::IdList inputs;
    session.collectChildNodesLocked(id, 0, ZV_NODEFLAGS_SUBNET_INPUT, false, inputs);
    for (int32_t input : inputs) {
        const NodeBase* node = session.getNodeLocked(input);
        if (node && node->isSubnetInput()) paths[path + "/" + node->name()] = input;
    }
}

// A geometry operator whose geometry may be set from outside.
SopNode* geometrySetter(NodeBase* node) {
    auto* sop = dynamic_cast<SopNode*>(node);
    if (!sop || sop->isSubnetInput() || dynamic_cast<SopSubnet*>(sop)) return nullptr;
    return sop;
}

void applyParms(const GraphNodeRecord& record, int32_t id, NodeBase& node, TrackedString& warnings,
                GraphPending& pending) {
    params::ParmsList& parms = node.parms();
    for (const GraphParmEntry& entry : record.parms) {
        int32_t index = -1;
        for (int32_t i = 0; i < parms.count(); ++i) {
            const params::Parm* parm = parms.parmAt(i);
            if (parm && parm->name == entry.name) {
                index = i;
                break;
            }
        }
        if (index < 0) continue;
        params::Parm* parm = parms.parmAt(index);
        const GraphParmContext context{id, &node, index, parm, record.path, entry.name, &warnings, &pending};
        if (entry.value.is_array()) {
            int32_t c = 0;
            for (const simdjson::dom::element value : arrayOf(entry.value)) {
                if (c >= parm->size) break;
                applyGraphParmValue(context, c++, value);
            }
        } else if (parm->size > 0) {
            applyGraphParmValue(context, 0, entry.value);
        }
    }
}

// Pass 1 for one record.
void createNode(Session& session, const GraphNodeRecord& record, GraphPathMap& paths, int32_t* firstCreationCode,
                TrackedString& warnings, GraphPending& pending) {
    const auto parent = paths.find(record.parentPath);
    if (parent == paths.end()) {
        warn(warnings, "Missing parent for ", record.path, ". ");
        return;
    }
    int32_t id = -1;
    const int code = session.createNodeImpl(parent->second, record.type.c_str(), record.name.c_str(), false, &id, true);
    if (code != 0) {
        if (firstCreationCode && *firstCreationCode == 0) *firstCreationCode = code;
        warn(warnings, "Cannot create ", record.path, ". ");
        return;
    }
    paths[record.path] = id;
    mapSubnetInputs(session, id, record.path, paths);
    NodeBase* node = session.getNode(id);
    if (!node) return;
    if (auto* object = dynamic_cast<ObjectNode*>(node); object && record.hasPreTransform)
        object->setPreTransform(record.preTransform);
    if (record.display != -1) session.setNodeFlag(id, ZV_NODEFLAGS_DISPLAY, record.display != 0);
    if (record.render != -1) session.setNodeFlag(id, ZV_NODEFLAGS_RENDER, record.render != 0);
    if (record.editableInput) {
        if (SopNode* sop = geometrySetter(node))
            sop->setEditableInput(true);
        else
            warn(warnings, "Geometry of ", record.path, " needs a SOP. ");
    }
    applyParms(record, id, *node, warnings, pending);
}

void connectInputs(Session& session, const GraphNodeRecord& record, GraphPathMap& paths, TrackedString& warnings) {
    const auto self = paths.find(record.path);
    if (self == paths.end()) return;
    for (const GraphInputLink& link : record.inputs) {
        const auto source = paths.find(link.sourcePath);
        if (source == paths.end() || !session.connectInput(self->second, link.input, source->second, link.output))
            warn(warnings, "Cannot connect ", record.path, ". ");
    }
}

void applyExpressions(Session& session, const GraphPending& pending, TrackedString& warnings) {
    for (const PendingExpression& expression : pending.expressions) {
        NodeBase* node = session.getNode(expression.nodeId);
        params::Parm* parm = node ? node->parms().parmAt(expression.parmIndex) : nullptr;
        if (!parm || !session.channels().setExpression(node, parm, expression.component, expression.text, nullptr))
            warn(warnings, "Invalid expression \"", expression.text, "\". ");
    }
}

}  // namespace

TrackedString createGraphNodes(Session& session, const GraphNodeRecords& records, GraphPathMap& paths,
                               int32_t* firstCreationCode) {
    TrackedString warnings;
    GraphPending pending;
    for (const GraphNodeRecord& record : records)
        createNode(session, record, paths, firstCreationCode, warnings, pending);
    for (const GraphNodeRecord& record : records) connectInputs(session, record, paths, warnings);
    for (size_t i = 0; i < pending.keys.size(); ++i) warnings += "Cannot animate a parameter. ";
    applyExpressions(session, pending, warnings);
    return warnings;
}

}  // namespace zv
