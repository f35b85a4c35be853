/*
 * Turns a proposal into real nodes in the engine's session, or deletes what it had made when a
 * step fails. The build goes through fixed steps: find or make the target network, an optional
 * subnet, shared controls, the proposed nodes, the subnet's output, then cooking and a point
 * check. Created nodes are recorded at once, and that record drives naming, cooking and removal.
 * The first step that returns a message stops the build.
 */
#include "assistant/graph_builder.h"

#include <zorvan.h>

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <utility>

#include "assistant/parm_records.h"
#include "assistant/parm_values.h"
#include "assistant/validate_plan.h"
#include "engine/capi.h"

namespace graphassistant {

namespace {

constexpr qsizetype kMaxLabelLength = 80;
constexpr int kRecordWindow = 8;
const QString kSubnetInput = QStringLiteral("subnetinput");

// Holds the state of one build. It serves a single run, which moves the result out, and keeps
// references to the plan, catalog and names, so these must outlive it.
class Builder {
public:
    Builder(IEngine& engine, const QJsonObject& plan, const QJsonObject& catalog, const QList<QString>& names)
        : engine_(engine), session_(engine.getSession()), plan_(plan), catalog_(catalog), names_(names) {}

    BuildResult run(const QString& networkPath) {
        const QString error = runSteps(networkPath);
        if (!error.isEmpty()) {
            rollBack(error);
        }
        return std::move(result_);
    }

private:
    // Each step returns an empty text on success, else the message that ends the build.
    QString runSteps(const QString& networkPath) {
        // The order matters: nodes look up existing paths, controls must exist before parameters
        // link to them, and the display can be resolved only after the proposed ids are known.
        fillPathTable();
        QString error = findTargetNetwork(networkPath);
        if (error.isEmpty()) {
            error = makeSubnet();
        }
        if (error.isEmpty()) {
            error = makeControls();
        }
        for (const QJsonValue& node : plan_.value(QStringLiteral("nodes")).toArray()) {
            if (!error.isEmpty()) {
                break;
            }
            error = makeProposedNode(node.toObject());
        }
        if (error.isEmpty()) {
            error = findResultNode();
        }
        if (error.isEmpty()) {
            error = makeSubnetOutput();
        }
        if (error.isEmpty()) {
            error = checkCooks();
        }
        if (error.isEmpty()) {
            error = checkGeometry();
        }
        return error;
    }

    QString pathOf(int node) { return QString::fromStdString(engine_.getNodePath(node)); }

    // The name for the record about to be made: the caller's name at its position, else the fallback.
    QByteArray nextName(const QString& fallback) const {
        // The number of records so far is the index into names, so names must follow record order,
        // subnet inputs included: after a subnet with 4 inputs at positions 0 to 4, the next node
        // takes names[5]. An empty entry is used as it stands and does not bring back the
        // fallback.
        const qsizetype position = result_.nodes.size();
        return (position < names_.size() ? names_.at(position) : fallback).toUtf8();
    }

    int create(int parent, const char* type, const QByteArray& name) {
        ZV_NodeId id = -1;
        const char* nodeName = name.isEmpty() ? nullptr : name.constData();
        if (zvCreateNode(session_, parent, type, nodeName, 0, &id) != ZV_RESULT_SUCCESS) {
            return -1;
        }
        return id;
    }

    void record(const QString& type, int node, int depth, const QString& id) {
        result_.nodes.append({type, node, depth, id});
    }

    void fillPathTable() {
        // Existing nodes are keyed by full path; proposed ids join the same table later, so an
        // input may name either.
        for (const int node : engine_.allNodes()) {
            paths_.insert(pathOf(node), node);
        }
    }

    QString findTargetNetwork(const QString& networkPath) {
        if (networkPath != QStringLiteral("/obj")) {
            target_ = paths_.value(networkPath, -1);
            if (target_ < 0) {
                return QObject::tr("The target network is unavailable.");
            }
            // Makes the network's own inputs available as sources under their paths.
            for (const int input : engine_.subnetInputs(target_)) {
                paths_.insert(pathOf(input), input);
            }
            return {};
        }
        // At /obj a new geo network becomes the target and, as the first record, the last node
        // removed.
        target_ = create(-1, "geo", nextName({}));
        if (target_ < 0) {
            return QObject::tr("The target network is unavailable.");
        }
        record(QStringLiteral("geo"), target_, 0, {});
        return {};
    }

    QString makeSubnet() {
        const QJsonObject subnet = plan_.value(QStringLiteral("subnet")).toObject();
        if (subnet.isEmpty()) {
            return {};
        }
        subnet_ = create(target_, "subnet", nextName(subnet.value(QStringLiteral("name")).toString()));
        if (subnet_ < 0) {
            return QObject::tr("Zorvan could not create the subnet.");
        }
        record(QStringLiteral("subnet"), subnet_, 0, {});
        // The inputs appear with the subnet rather than through create, but are recorded to keep
        // positions in step with names; depth -1 sets them apart.
        for (const int input : engine_.subnetInputs(subnet_)) {
            record(kSubnetInput, input, -1, {});
        }
        target_ = subnet_;
        return {};
    }

    QString makeControls() {
        const QJsonArray controls = plan_.value(QStringLiteral("controls")).toArray();
        if (controls.isEmpty()) {
            return {};
        }
        const QSet<QString> intByUse = intLinkedControls(plan_, catalog_);
        int holder = subnet_;
        // Expressions are relative to a proposed node. Inside a subnet the controls sit on its
        // parent, giving ch("../size"); otherwise they sit on a sibling null, giving for example
        // ch("../controls/size").
        if (subnet_ >= 0) {
            links_.prefix = QStringLiteral("..");
        } else {
            holder = create(target_, "null", nextName(QStringLiteral("controls")));
            if (holder < 0) {
                return QObject::tr("Zorvan could not create the controls node.");
            }
            record(QStringLiteral("null"), holder, 0, {});
            // Read back from the engine, since the created node's name may differ from the one
            // asked for.
            links_.prefix = QStringLiteral("../") + pathOf(holder).section(QLatin1Char('/'), -1);
        }
        for (const QJsonValue& item : controls) {
            const QJsonObject control = item.toObject();
            const QString name = control.value(QStringLiteral("name")).toString();
            const QString label = control.value(QStringLiteral("label")).toString(name).left(kMaxLabelLength);
            ZV_SpareParmTemplate spare{};
            const QString problem = checkControl(control, intByUse.contains(name), spare);
            if (!problem.isEmpty()) {
                return QObject::tr("Shared control %1. %2").arg(name, problem);
            }
            // spare stores bare pointers, so both byte arrays must live until zvAddSpareParm
            // returns.
            const QByteArray nameText = name.toUtf8();
            const QByteArray labelText = label.toUtf8();
            spare.name = nameText.constData();
            spare.label = labelText.constData();
            if (zvAddSpareParm(session_, holder, &spare, -1, nullptr) != ZV_RESULT_SUCCESS) {
                return QObject::tr("Zorvan could not create the shared control %1.").arg(name);
            }
            // Added after creation succeeded, so links_ lists no control that the holder lacks.
            links_.controls.insert(name);
        }
        return {};
    }

    // Records are read a window at a time and only until every proposed value has found its
    // parameter: most proposals set a few parameters near the top of a long list.
    QString writeParms(int node, const QString& id, QJsonObject params) {
        const CApi api(session_);
        const std::optional<ZV_NodeInfo> info = api.nodeInfo(node);
        const int count = info ? info->parmCount : 0;
        // With 20 parameters the windows start at 0, 8 and 16. A node whose info cannot be read
        // counts as having none, so any proposed value is then reported as unknown.
        for (int start = 0; start < count && !params.isEmpty(); start += kRecordWindow) {
            const std::vector<ZV_ParmInfo> window = api.parmRecords(node, start, kRecordWindow);
            if (window.empty()) {
                break;
            }
            for (size_t i = 0; i < window.size() && !params.isEmpty(); ++i) {
                const QString name = api.text(window[i].nameHandle);
                const auto it = params.find(name);
                if (it == params.end()) {
                    continue;
                }
                // The value is copied out because erase invalidates the iterator; what remains in
                // params at the end has matched no parameter.
                const QJsonValue value = it.value();
                params.erase(it);
                if (!writeParmValue(session_, node, window[i], value, links_)) {
                    return QObject::tr("Invalid value for %1.%2.").arg(id, name);
                }
            }
        }
        if (!params.isEmpty()) {
            return QObject::tr("Unknown parameter on %1: %2.")
                .arg(id, params.keys().join(QStringLiteral(", ")));
        }
        return {};
    }

    QString connectInputs(int node, const QString& id, const QJsonArray& inputs, int& depth) {
        // Depth is one more than that of the deepest proposed source: sources at 0 and 2 give 3.
        // Nodes that existed before have no entry in depths_ and add nothing, so a node fed by
        // them alone stays at 0.
        depth = 0;
        for (const QJsonValue& item : inputs) {
            const QJsonObject connection = item.toObject();
            const QString from = connection.value(QStringLiteral("from")).toString();
            const int output = connection.value(QStringLiteral("output")).toInt(0);
            const int input = connection.value(QStringLiteral("input")).toInt(0);
            // A proposed id enters paths_ once its node is finished, so a proposed source must
            // come earlier in the plan than its consumer.
            const int source = paths_.value(from, -1);
            if (source < 0 ||
                zvConnectNodeInput(session_, node, input, source, output) != ZV_RESULT_SUCCESS) {
                return QObject::tr("Zorvan rejected the connection from %1 to %2.").arg(from, id);
            }
            result_.connections.append({source, output, node, input});
            const auto sourceDepth = depths_.constFind(from);
            if (sourceDepth != depths_.constEnd()) {
                depth = std::max(depth, sourceDepth.value() + 1);
            }
        }
        return {};
    }

    QString makeProposedNode(const QJsonObject& proposed) {
        const QString type = proposed.value(QStringLiteral("type")).toString();
        const QString id = proposed.value(QStringLiteral("id")).toString();
        const int node = create(target_, type.toUtf8().constData(), nextName(id));
        if (node < 0) {
            return QObject::tr("Zorvan could not create %1.").arg(type);
        }
        // Recorded before parameters and inputs are set, so a failure there still gets the node
        // removed; the true depth replaces 0 afterwards.
        record(type, node, 0, id);
        const qsizetype position = result_.nodes.size() - 1;
        QString error = writeParms(node, id, proposed.value(QStringLiteral("params")).toObject());
        int depth = 0;
        if (error.isEmpty()) {
            error = connectInputs(node, id, proposed.value(QStringLiteral("inputs")).toArray(), depth);
        }
        if (!error.isEmpty()) {
            return error;
        }
        result_.nodes[position].depth = depth;
        paths_.insert(id, node);
        depths_.insert(id, depth);
        return {};
    }

    QString findResultNode() {
        const QString display = plan_.value(QStringLiteral("display")).toString();
        // May be a proposed id or the path of an existing node.
        result_.display = paths_.value(display, -1);
        if (result_.display < 0) {
            return QObject::tr("The proposal has no display node.");
        }
        return {};
    }

    QString makeSubnetOutput() {
        if (subnet_ < 0) {
            return {};
        }
        const int output = create(subnet_, "output", nextName({}));
        if (output < 0) {
            return QObject::tr("Zorvan could not create the subnet output.");
        }
        const QString display = plan_.value(QStringLiteral("display")).toString();
        // The id "output" is not empty, so checkCooks cooks this node too. A display node that was
        // not proposed counts as depth 0, giving the output 1.
        record(QStringLiteral("output"), output, depths_.value(display, 0) + 1, QStringLiteral("output"));
        if (zvConnectNodeInput(session_, output, 0, result_.display, 0) != ZV_RESULT_SUCCESS) {
            return QObject::tr("Zorvan could not connect the subnet output.");
        }
        result_.connections.append({result_.display, 0, output, 0});
        engine_.setNodeDisplay(output);
        // Seen from outside, the subnet now carries the result, so the point check reads its
        // geometry.
        result_.display = subnet_;
        return {};
    }

    QString cookErrors(int node) {
        engine_.cookNode(node);
        return CApi(session_).cookMessages(node, ZV_STATUSVERBOSITY_ERRORS);
    }

    QString checkCooks() {
        for (const BuildResult::CreatedNode& created : result_.nodes) {
            // The geo, the subnet, its inputs and the controls null are recorded without an id.
            // The rest are cooked in creation order, sources before consumers, so the error
            // reported comes from the earliest failing node.
            if (created.id.isEmpty()) {
                continue;
            }
            const QString errors = cookErrors(created.node);
            if (!errors.isEmpty()) {
                return pathOf(created.node) + QLatin1Char('\n') + errors;
            }
        }
        if (subnet_ >= 0) {
            const QString errors = cookErrors(subnet_);
            if (!errors.isEmpty()) {
                return errors;
            }
        }
        return {};
    }

    QString checkGeometry() {
        for (const ZV_PartInfo& part : CApi(session_).parts(result_.display)) {
            if (part.pointCount > 0) {
                return {};
            }
        }
        return QObject::tr("The display node cooked without producing any points.");
    }

    void rollBack(const QString& message) {
        remove(engine_, result_);
        // The ids are of no use after removal, so the caller gets an empty list next to the
        // message.
        result_.nodes.clear();
        result_.error = message;
    }

    IEngine& engine_;
    const unsigned session_;
    const QJsonObject& plan_;
    const QJsonObject& catalog_;
    const QList<QString>& names_;
    BuildResult result_;
    QHash<QString, int> paths_;
    QHash<QString, int> depths_;
    ControlLinks links_;
    // Parent for new nodes; moves into the subnet when the plan has one.
    int target_ = -1;
    // Stays -1 when the plan asks for no subnet, which later steps test.
    int subnet_ = -1;
};

}  // namespace

BuildResult build(IEngine& engine, const QString& networkPath, const QJsonObject& plan,
                  const QJsonObject& catalog, const QList<QString>& names) {
    return Builder(engine, plan, catalog, names).run(networkPath);
}

void remove(IEngine& engine, const BuildResult& result) {
    // Newest first, so children go before the network that holds them.
    for (auto it = result.nodes.crbegin(); it != result.nodes.crend(); ++it) {
        // Subnet inputs belong to their subnet and are not deleted on their own.
        if (it->type != kSubnetInput) {
            engine.deleteNode(it->node);
        }
    }
}

}  // namespace graphassistant
