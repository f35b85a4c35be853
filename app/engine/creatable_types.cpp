/*
 * Learns which node types can be created by making each one in a scratch engine session and
 * deleting it at once, first at the root, then inside a single geo object that serves all tries.
 */
#include "engine/creatable_types.h"

#include <zorvan.h>

#include "engine/main_engine.h"

namespace {

bool creates(unsigned session, int parent, QString const& type) {
    int id = -1;
    if (zvCreateNode(session, parent, type.toUtf8().constData(), nullptr, 0, &id) != ZV_RESULT_SUCCESS) {
        return false;
    }
    zvDeleteNode(session, id);
    return true;
}

}  // namespace

CreatableTypes probeCreatableTypes(QStringList const& typeNames) {
    MainEngine scratch;
    scratch.initEngine();
    unsigned const session = scratch.getSession();
    CreatableTypes result;
    int geo = -1;
    if (zvCreateNode(session, MainEngine::rootNetwork(), "geo", nullptr, 0, &geo) != ZV_RESULT_SUCCESS) {
        geo = -1;
    }
    for (QString const& type : typeNames) {
        if (creates(session, MainEngine::rootNetwork(), type)) {
            result.atRoot.insert(type);
        }
        // When the geo object could not be made, insideGeo stays empty while atRoot is still
        // filled.
        if (geo >= 0 && creates(session, geo, type)) {
            result.insideGeo.insert(type);
        }
    }
    return result;
}
