#include "assistant/network_nodes.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>

namespace graphassistant {

namespace {

// Compact text of a one-element array holding the value must stay below this many bytes.
constexpr qsizetype kMemberLimit = 6000;

QString parentPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

bool fitsLimit(const QJsonValue& value) {
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).size() < kMemberLimit;
}

QJsonObject nodeEntry(const QJsonObject& node) {
    static const char* const kCopied[] = {"path", "type", "inputs", "flags", "parms"};
    QJsonObject entry;
    for (const char* member : kCopied) {
        const QString key = QString::fromLatin1(member);
        const auto it = node.constFind(key);
        if (it != node.constEnd() && fitsLimit(it.value())) {
            entry.insert(key, it.value());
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

void appendSubnetInputs(IEngine& engine, const QString& networkPath, QJsonArray& entries) {
    const std::string wanted = networkPath.toStdString();
    for (const int node : engine.allNodes()) {
        if (engine.getNodePath(node) != wanted) {
            continue;
        }
        for (const int input : engine.subnetInputs(node)) {
            entries.append(
                QJsonObject{{QStringLiteral("path"), QString::fromStdString(engine.getNodePath(input))},
                            {QStringLiteral("type"), QStringLiteral("subnet input")}});
        }
        return;
    }
}

}  // namespace

QJsonArray networkNodes(IEngine& engine, const QString& networkPath, QJsonArray& spareTargets) {
    std::string text;
    if (!engine.saveGraph(text)) {
        return {};
    }
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    QJsonArray entries;
    for (const QJsonValue& element : document.object().value(QStringLiteral("nodes")).toArray()) {
        const QJsonObject node = element.toObject();
        const QString path = node.value(QStringLiteral("path")).toString();
        const bool inNetwork = parentPath(path) == networkPath;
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
        appendSubnetInputs(engine, networkPath, entries);
    }
    return entries;
}

}  // namespace graphassistant
