/*
 * Builds each catalogue entry by making a real node of the type and reading back what the engine
 * reports for it. operatorCatalog opens its own engine session with one geometry object, then for
 * each type name creates a node there, has describeParms and readPortNames query it, and deletes
 * it. Excluded types and types that cannot be created are skipped silently, so the result may hold
 * fewer keys than names were given.
 */
#include "assistant/operator_catalog.h"

#include <zorvan.h>

#include <QJsonArray>
#include <QStringList>
#include <optional>

#include "assistant/parm_records.h"
#include "engine/capi.h"
#include "engine/main_engine.h"

namespace graphassistant {

namespace {

bool isExcludedType(const QString& type) {
    static const QStringList excluded{QStringLiteral("file"), QStringLiteral("object_merge"),
                                      QStringLiteral("attribwrangle"), QStringLiteral("geo"),
                                      QStringLiteral("subnetinput")};
    return excluded.contains(type);
}

// Parameters of kind None are dropped, which keeps the catalogue to those writeParmValue can
// write. A float of size 3 gives ["float", label, 3], while a menu gives just its pairs, without
// kind or label.
QJsonObject describeParms(unsigned session, int node) {
    QJsonObject params;
    const CApi api(session);
    for (const ZV_ParmInfo& parm : api.parmRecords(node)) {
        const ParmKind kind = parmKind(parm);
        if (kind == ParmKind::None) {
            continue;
        }
        const QString name = api.text(parm.nameHandle);
        if (kind == ParmKind::Menu) {
            params.insert(name, menuItems(session, node, parm));
            continue;
        }
        QJsonArray descriptor{parmKindName(kind), api.text(parm.labelHandle)};
        if (parm.size >= 2) {
            descriptor.append(parm.size);
        }
        params.insert(name, descriptor);
    }
    return params;
}

void readPortNames(unsigned session, int node, QJsonArray& inputs, QJsonArray& outputs) {
    const CApi api(session);
    // With no node record both arrays stay empty, and the type is still listed with its
    // parameters.
    const std::optional<ZV_NodeInfo> info = api.nodeInfo(node);
    if (!info) {
        return;
    }
    for (int i = 0; i < info->inputCount; ++i) {
        inputs.append(api.inputName(node, i));
    }
    for (int i = 0; i < info->outputCount; ++i) {
        outputs.append(api.outputName(node, i));
    }
}

}  // namespace

QJsonObject operatorCatalog(const QList<QString>& typeNames) {
    MainEngine scratch;
    scratch.initEngine();
    const unsigned session = scratch.getSession();
    ZV_NodeId geo = -1;
    if (zvCreateNode(session, -1, "geo", nullptr, 0, &geo) != ZV_RESULT_SUCCESS) {
        return {};
    }
    QJsonObject catalog;
    for (const QString& type : typeNames) {
        if (isExcludedType(type)) {
            continue;
        }
        ZV_NodeId node = -1;
        if (zvCreateNode(session, geo, type.toUtf8().constData(), nullptr, 0, &node) != ZV_RESULT_SUCCESS) {
            continue;
        }
        const QJsonObject params = describeParms(session, node);
        QJsonArray inputs;
        QJsonArray outputs;
        readPortNames(session, node, inputs, outputs);
        catalog.insert(type, QJsonObject{{QStringLiteral("inputs"), inputs},
                                         {QStringLiteral("outputs"), outputs},
                                         {QStringLiteral("params"), params}});
        // Deleting here keeps nodes from piling up in the geometry object over a long list.
        scratch.deleteNode(node);
    }
    return catalog;
}

}  // namespace graphassistant
