#include "assistant/network_nodes.h"

#include <zorvan.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <iterator>
#include <string>
#include <vector>

#include "engine/capi.h"

namespace graphassistant {

namespace {

// Compact text of a one-element array holding the value must stay below this many bytes.
constexpr qsizetype kMemberLimit = 6000;

QString parentPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

// The longest compact text of a number: "-9223372036854775808", or a double's shortest
// round-trip form such as "-2.2250738585072014e-308".
constexpr qsizetype kNumberBound = 24;

// At least the bytes of the text's escaped, quoted UTF-8 form: a control character or a lone
// surrogate may become a six-byte escape.
qsizetype stringBound(const QString& text) {
    qsizetype bytes = 2;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20) {
            bytes += 6;
        } else if (u == u'"' || u == u'\\') {
            bytes += 2;
        } else if (u < 0x80) {
            bytes += 1;
        } else {
            bytes += c.isSurrogate() ? 6 : 3;
        }
    }
    return bytes;
}

// At least the bytes of the value's compact JSON text; the count stops once it passes budget.
qsizetype compactBound(const QJsonValue& value, qsizetype budget) {
    switch (value.type()) {
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            return 4;
        case QJsonValue::Bool:
            return 5;
        case QJsonValue::Double:
            return kNumberBound;
        case QJsonValue::String:
            return stringBound(value.toString());
        case QJsonValue::Array: {
            const QJsonArray array = value.toArray();
            qsizetype bytes = 2 + array.size();
            for (qsizetype i = 0; i < array.size() && bytes <= budget; ++i) {
                bytes += compactBound(array.at(i), budget - bytes);
            }
            return bytes;
        }
        case QJsonValue::Object: {
            const QJsonObject object = value.toObject();
            qsizetype bytes = 2 + 2 * object.size();
            for (auto it = object.constBegin(); it != object.constEnd() && bytes <= budget; ++it) {
                bytes += stringBound(it.key());
                bytes += compactBound(it.value(), budget - bytes);
            }
            return bytes;
        }
    }
    return budget + 1;
}

QJsonObject nodeEntry(const QJsonObject& node) {
    static const QString kCopied[] = {QStringLiteral("path"), QStringLiteral("type"),
                                      QStringLiteral("inputs"), QStringLiteral("flags"),
                                      QStringLiteral("parms")};
    bool copied[std::size(kCopied)] = {};
    qsizetype kept = 0;
    for (size_t i = 0; i < std::size(kCopied); ++i) {
        const auto it = node.constFind(kCopied[i]);
        copied[i] = it != node.constEnd() && fitsMemberLimit(it.value());
        kept += copied[i] ? 1 : 0;
    }
    // A node of nothing but copied members that all fit is its own entry, shared rather than rebuilt.
    if (kept == node.size()) {
        return node;
    }
    QJsonObject entry;
    for (size_t i = 0; i < std::size(kCopied); ++i) {
        if (copied[i]) {
            entry.insert(kCopied[i], node.value(kCopied[i]));
        }
    }
    return entry;
}

QJsonObject spareTarget(const QString& path, const QJsonObject& node, const QJsonArray& spare) {
    const QJsonObject parms = node.value(QStringLiteral("parms")).toObject();
    QJsonObject values;
    for (const QJsonValue& item : spare) {
        const QString name = item.toObject().value(QStringLiteral("name")).toString();
        const auto it = parms.constFind(name);
        if (it != parms.constEnd()) {
            values.insert(name, it.value());
        }
    }
    return QJsonObject{
        {QStringLiteral("path"), path}, {QStringLiteral("spare"), spare}, {QStringLiteral("values"), values}};
}

// The node at path: the current network when that is it, else the node at the document's index
// of it (the document lists the nodes below the root in ascending id, as the recursive child list
// does), else the first node of IEngine::allNodes with that path; -1 when none has it.
int nodeAtPath(IEngine& engine, const std::string& path, qsizetype documentIndex) {
    if (const int current = engine.currentNetwork(); current > 0 && engine.getNodePath(current) == path) {
        return current;
    }
    if (documentIndex >= 0) {
        const std::vector<int> ids = CApi(engine.getSession()).children(0, -1, true);
        if (static_cast<size_t>(documentIndex) < ids.size() &&
            engine.getNodePath(ids[static_cast<size_t>(documentIndex)]) == path) {
            return ids[static_cast<size_t>(documentIndex)];
        }
    }
    for (const int node : engine.allNodes()) {
        if (engine.getNodePath(node) == path) {
            return node;
        }
    }
    return -1;
}

void appendSubnetInputs(IEngine& engine, const QString& networkPath, qsizetype documentIndex,
                        QJsonArray& entries) {
    const int network = nodeAtPath(engine, networkPath.toStdString(), documentIndex);
    if (network < 0) {
        return;
    }
    for (const int input : engine.subnetInputs(network)) {
        entries.append(
            QJsonObject{{QStringLiteral("path"), QString::fromStdString(engine.getNodePath(input))},
                        {QStringLiteral("type"), QStringLiteral("subnet input")}});
    }
}

}  // namespace

QJsonArray networkNodes(IEngine& engine, const QString& networkPath, QJsonArray& spareTargets) {
    std::string text;
    if (!engine.saveGraph(text)) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    const QJsonArray nodes = document.object().value(QStringLiteral("nodes")).toArray();
    QJsonArray entries;
    qsizetype networkIndex = -1;
    for (qsizetype index = 0; index < nodes.size(); ++index) {
        const QJsonObject node = nodes.at(index).toObject();
        const QString path = node.value(QStringLiteral("path")).toString();
        const bool inNetwork = parentPath(path) == networkPath;
        if (path == networkPath && networkIndex < 0) {
            networkIndex = index;
        }
        if (inNetwork || path == networkPath) {
            const QJsonArray spare = node.value(QStringLiteral("spare")).toArray();
            if (!spare.isEmpty()) {
                spareTargets.append(spareTarget(path, node, spare));
            }
        }
        if (inNetwork) {
            entries.append(nodeEntry(node));
        }
    }
    if (!networkPath.isEmpty() && networkPath != QStringLiteral("/obj")) {
        appendSubnetInputs(engine, networkPath, networkIndex, entries);
    }
    return entries;
}

bool fitsMemberLimit(const QJsonValue& value) {
    // The bound decides almost every member; only one that may reach the limit is written out.
    const qsizetype budget = kMemberLimit - 3;
    if (compactBound(value, budget) <= budget) {
        return true;
    }
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).size() < kMemberLimit;
}

}  // namespace graphassistant
