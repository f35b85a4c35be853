/*
 * Decides whether a JSON build proposal can be carried out, returning the first problem as
 * translated text or an empty string. validatePlan checks the counts first, then the subnet, the
 * shared controls, the nodes with their connections, and last the display node. The catalog
 * supplies the parameters, inputs and outputs that each node is matched against. Node order
 * carries meaning: the map of output counts grows as nodes pass, and connections and the display
 * node are looked up in it.
 */
#include "assistant/validate_plan.h"

#include <QHash>
#include <QObject>
#include <QRegularExpression>
#include <cfloat>
#include <cmath>

namespace graphassistant {

namespace {

// The messages in validatePlan spell out both limits as text, so they must change together with
// these.
constexpr qsizetype kMaxNodes = 48;
constexpr qsizetype kMaxControls = 16;

bool isFinitePlanNumber(const QJsonValue& value) {
    return value.isDouble() && std::isfinite(value.toDouble());
}

// The range test keeps the cast in readIndex within int: 3.0 passes, while 3.5 and 2147483648 do
// not.
bool isWholeInt32(const QJsonValue& value) {
    if (!isFinitePlanNumber(value)) {
        return false;
    }
    const double v = value.toDouble();
    return v == std::floor(v) && v >= -2147483648.0 && v <= 2147483647.0;
}

// A larger finite double, such as 1e39, has no finite float to stand for it.
bool isSingleFloat(const QJsonValue& value) {
    return isFinitePlanNumber(value) && std::fabs(value.toDouble()) <= static_cast<double>(FLT_MAX);
}

// A connection index: the whole number, or -1 when missing or not whole.
int readIndex(const QJsonValue& value) {
    return isWholeInt32(value) ? static_cast<int>(value.toDouble()) : -1;
}

// A parameter's catalog entry is an array whose first element is the kind word. Unknown types and
// parameters fall through as empty values and give an empty string, so callers need no lookup of
// their own first.
QString kindOf(const QJsonObject& catalog, const QString& type, const QString& parm) {
    const QJsonObject params = catalog.value(type).toObject().value(QStringLiteral("params")).toObject();
    return params.value(parm).toArray().at(0).toString();
}

void addDirectLink(const QJsonValue& component, QSet<QString>& names) {
    const QJsonValue control = component.toObject().value(QStringLiteral("control"));
    if (control.isString()) {
        names.insert(control.toString());
    }
}

// An entry of "inputs" ties one output of a source to one input of this node. With an earlier node
// of 2 outputs, indices 0 and 1 pass and 2 does not. A source already in the network has no count
// here, so its output index only has to be non-negative.
QString checkConnections(const QJsonObject& node, const QString& id, const QJsonObject& entry,
                         const QHash<QString, qsizetype>& earlier, const QSet<QString>& existingPaths) {
    const qsizetype inputCount = entry.value(QStringLiteral("inputs")).toArray().size();
    QSet<int> usedInputs;
    for (const QJsonValue& item : node.value(QStringLiteral("inputs")).toArray()) {
        const QJsonObject connection = item.toObject();
        const QString from = connection.value(QStringLiteral("from")).toString();
        const int output = readIndex(connection.value(QStringLiteral("output")));
        const int input = readIndex(connection.value(QStringLiteral("input")));
        const auto source = earlier.constFind(from);
        const bool sourceOk =
            (source != earlier.constEnd() && source.value() > output) || existingPaths.contains(from);
        // The separate test for output < 0 is needed because readIndex gives -1 for a bad index,
        // and an output count is always greater than -1. usedInputs allows each input one
        // connection.
        if (input < 0 || input >= inputCount || usedInputs.contains(input) || output < 0 || !sourceOk) {
            return QObject::tr("Invalid connection from %1 to %2. List source nodes before their consumers.")
                .arg(from, id);
        }
        usedInputs.insert(input);
    }
    return {};
}

QString checkNodes(const QJsonArray& nodes, const QJsonObject& catalog, const QSet<QString>& existingPaths,
                   QHash<QString, qsizetype>& outputCounts) {
    for (const QJsonValue& item : nodes) {
        const QJsonObject node = item.toObject();
        const QString id = node.value(QStringLiteral("id")).toString();
        const QString type = node.value(QStringLiteral("type")).toString();
        if (type == QStringLiteral("subnet") || type == QStringLiteral("output")) {
            return QObject::tr(
                "Use the top-level subnet field. Builder creates the subnet and its Output SOP.");
        }
        const QJsonObject entry = catalog.value(type).toObject();
        if (!isIdentifier(id) || outputCounts.contains(id) || entry.isEmpty()) {
            return QObject::tr("Invalid node ID or unavailable operator: %1 (%2).").arg(id, type);
        }
        const QJsonValue params = node.value(QStringLiteral("params"));
        const QJsonValue inputs = node.value(QStringLiteral("inputs"));
        // Both members may be left out, but an explicit null is neither undefined nor of the right
        // type and is refused.
        if ((!params.isUndefined() && !params.isObject()) || (!inputs.isUndefined() && !inputs.isArray())) {
            return QObject::tr("%1 must provide a parameter object and an array of connections.").arg(id);
        }
        const QJsonObject known = entry.value(QStringLiteral("params")).toObject();
        for (const QString& name : params.toObject().keys()) {
            if (!known.contains(name)) {
                return QObject::tr("%1 has no supported parameter named %2.").arg(id, name);
            }
        }
        const QString connectionError = checkConnections(node, id, entry, outputCounts, existingPaths);
        if (!connectionError.isEmpty()) {
            return connectionError;
        }
        // Entered only after its own connections were checked, so a node cannot name itself or a
        // later node as its source, and the proposed nodes cannot form a loop.
        outputCounts.insert(id, entry.value(QStringLiteral("outputs")).toArray().size());
    }
    return {};
}

}  // namespace

bool isIdentifier(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z_][a-zA-Z_0-9]{0,47}$"));
    return pattern.match(text).hasMatch();
}

// Runs before the nodes are checked, so malformed parts simply yield no names. An array value is
// searched component by component: [1, {"control": "n"}] on an int parameter adds n.
QSet<QString> intLinkedControls(const QJsonObject& plan, const QJsonObject& catalog) {
    QSet<QString> names;
    for (const QJsonValue& item : plan.value(QStringLiteral("nodes")).toArray()) {
        const QJsonObject node = item.toObject();
        const QString type = node.value(QStringLiteral("type")).toString();
        const QJsonObject params = node.value(QStringLiteral("params")).toObject();
        for (auto it = params.constBegin(); it != params.constEnd(); ++it) {
            if (kindOf(catalog, type, it.key()) != QStringLiteral("int")) {
                continue;
            }
            if (it.value().isArray()) {
                for (const QJsonValue& component : it.value().toArray()) {
                    addDirectLink(component, names);
                }
            } else {
                addDirectLink(it.value(), names);
            }
        }
    }
    return names;
}

// A stated type wins over intByUse, which counts only when "type" is missing. The fields of spare
// are filled as the checks pass, so after an error it may be partly set.
QString checkControl(const QJsonObject& control, bool intByUse, ZV_SpareParmTemplate& spare) {
    const QJsonValue type = control.value(QStringLiteral("type"));
    if (!type.isUndefined() && type != QJsonValue(QStringLiteral("int")) &&
        type != QJsonValue(QStringLiteral("float"))) {
        return QObject::tr("Use type int or float.");
    }
    const bool isInt = type.isUndefined() ? intByUse : type.toString() == QStringLiteral("int");
    // The default and both bounds go through the same test, so an int control with a max of 2.5 is
    // refused.
    const auto fits = [isInt](const QJsonValue& value) {
        return isInt ? isWholeInt32(value) : isSingleFloat(value);
    };
    const QJsonValue value = control.value(QStringLiteral("value"));
    if (!fits(value)) {
        return isInt ? QObject::tr("An integer control requires a whole-number default.")
                     : QObject::tr("A float control requires a finite numeric default.");
    }
    spare.type = isInt ? ZV_PARMTYPE_INT : ZV_PARMTYPE_FLOAT;
    spare.size = 1;
    spare.defaults[0] = value.toDouble();
    if (!control.contains(QStringLiteral("range"))) {
        return {};
    }
    // A "range" that is present but not an object reads as empty here and fails on its missing
    // bounds.
    const QJsonObject range = control.value(QStringLiteral("range")).toObject();
    const QJsonValue min = range.value(QStringLiteral("min"));
    const QJsonValue max = range.value(QStringLiteral("max"));
    if (!fits(min) || !fits(max) || max.toDouble() < min.toDouble()) {
        return QObject::tr("Provide min and max in order, with the same numeric type as the control.");
    }
    const QJsonValue minStrict = range.value(QStringLiteral("minStrict"));
    const QJsonValue maxStrict = range.value(QStringLiteral("maxStrict"));
    if ((!minStrict.isUndefined() && !minStrict.isBool()) ||
        (!maxStrict.isUndefined() && !maxStrict.isBool())) {
        return QObject::tr("Strict bound flags must be booleans.");
    }
    spare.hasRange = 1;
    spare.min = min.toDouble();
    spare.max = max.toDouble();
    // Bounds are strict unless the flag says false. A default of 5 with a max of 4 is refused, but
    // passes when maxStrict is false.
    spare.minIsStrict = minStrict.toBool(true) ? 1 : 0;
    spare.maxIsStrict = maxStrict.toBool(true) ? 1 : 0;
    if ((spare.minIsStrict && spare.min > spare.defaults[0]) ||
        (spare.maxIsStrict && spare.defaults[0] > spare.max)) {
        return QObject::tr("The default falls outside the strict range.");
    }
    return {};
}

QString validatePlan(const QJsonObject& plan, const QJsonObject& catalog, const QJsonArray& networkNodes) {
    const QJsonArray nodes = plan.value(QStringLiteral("nodes")).toArray();
    if (nodes.isEmpty() || nodes.size() > kMaxNodes || !plan.value(QStringLiteral("display")).isString()) {
        return QObject::tr("The proposal must contain 1–48 nodes and a display node.");
    }
    const QJsonValue controlsValue = plan.value(QStringLiteral("controls"));
    if (!controlsValue.isUndefined() &&
        (!controlsValue.isArray() || controlsValue.toArray().size() > kMaxControls)) {
        return QObject::tr("Use up to 16 shared controls per proposal.");
    }
    const bool hasSubnet = plan.contains(QStringLiteral("subnet"));
    if (hasSubnet) {
        const QString name =
            plan.value(QStringLiteral("subnet")).toObject().value(QStringLiteral("name")).toString();
        if (!isIdentifier(name) || !catalog.contains(QStringLiteral("subnet")) ||
            !catalog.contains(QStringLiteral("output"))) {
            return QObject::tr("The subnet requires a valid name and available subnet and output operators.");
        }
    }
    // Has to come before the control checks, because a control without a type takes it from how
    // the nodes use it.
    const QSet<QString> intByUse = intLinkedControls(plan, catalog);
    QSet<QString> controlNames;
    for (const QJsonValue& item : controlsValue.toArray()) {
        const QJsonObject control = item.toObject();
        const QString name = control.value(QStringLiteral("name")).toString();
        if (!isIdentifier(name) || controlNames.contains(name)) {
            return QObject::tr("Invalid or duplicate shared control: %1.").arg(name);
        }
        // A scratch template: only the message of checkControl matters here, and the filled fields
        // are dropped.
        ZV_SpareParmTemplate spare{};
        const QString problem = checkControl(control, intByUse.contains(name), spare);
        if (!problem.isEmpty()) {
            return QObject::tr("Shared control %1. %2").arg(name, problem);
        }
        controlNames.insert(name);
    }
    // With a subnet the set stays empty, so connections can then name proposed nodes only.
    QSet<QString> existingPaths;
    if (!hasSubnet) {
        for (const QJsonValue& entry : networkNodes) {
            const QString path = entry.toObject().value(QStringLiteral("path")).toString();
            if (!path.isEmpty()) {
                existingPaths.insert(path);
            }
        }
    }
    QHash<QString, qsizetype> outputCounts;
    const QString nodeError = checkNodes(nodes, catalog, existingPaths, outputCounts);
    if (!nodeError.isEmpty()) {
        return nodeError;
    }
    const QString display = plan.value(QStringLiteral("display")).toString();
    // The fallback of 0 makes an unknown id fail just like a node without outputs. Existing
    // network nodes are not in the map, so they cannot serve as the display node.
    if (outputCounts.value(display, 0) < 1) {
        return QObject::tr("The display node must be a new node with an output.");
    }
    return {};
}

}  // namespace graphassistant
