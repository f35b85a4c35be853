/*
 * Turns the node's flat list of parameter records into the editor's tree. Each description starts
 * from the engine's record, and for a spare parameter the object of the same name in the graph
 * document then overrides much of it. One pass over the records does the work, mapping record ids
 * to tree items on the way, so a folder's record has to come before those of its contents. The
 * same pass reserves the names that the node's own parameters occupy and collects the ancestors of
 * spare parameters as expanded items.
 */
#include "params/interface_read.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

namespace ParamsPanel {

namespace {

QString typeLabelOfRecord(const ZV_ParmInfo& record) {
    // Only integers and floats use this suffix: a float of size 3 reads "Float Vector 3", one of
    // size 1 just "Float".
    const QString vector = record.size >= 2 ? QStringLiteral(" Vector %1").arg(record.size) : QString();
    switch (record.type) {
        case ZV_PARMTYPE_INT:
            return record.choiceCount > 0 ? QStringLiteral("Ordered Menu")
                                          : QStringLiteral("Integer") + vector;
        case ZV_PARMTYPE_MULTIPARMLIST:
            return record.rampKind == 0   ? QStringLiteral("Ramp (Float)")
                   : record.rampKind == 1 ? QStringLiteral("Ramp (Color)")
                                          : QStringLiteral("Multiparm Block");
        case ZV_PARMTYPE_TOGGLE:
            return QStringLiteral("Toggle");
        case ZV_PARMTYPE_BUTTON:
            return QStringLiteral("Button");
        case ZV_PARMTYPE_FLOAT:
            return QStringLiteral("Float") + vector;
        case ZV_PARMTYPE_COLOR:
            return record.size >= 4 ? QStringLiteral("Color and Alpha") : QStringLiteral("Color");
        case ZV_PARMTYPE_STRING:
            return record.choiceCount > 0 ? QStringLiteral("String Menu") : QStringLiteral("String");
        case ZV_PARMTYPE_PATH_FILE:
            return QStringLiteral("File");
        case ZV_PARMTYPE_PATH_FILE_GEO:
            return QStringLiteral("File - Geometry");
        case ZV_PARMTYPE_PATH_FILE_IMAGE:
            return QStringLiteral("File - Image");
        case ZV_PARMTYPE_FOLDER:
            return QStringLiteral("Folder");
        case ZV_PARMTYPE_LABEL:
            return QStringLiteral("Label");
        case ZV_PARMTYPE_SEPARATOR:
            return QStringLiteral("Separator");
        case ZV_PARMTYPE_PATH_FILE_DIR:
            return QStringLiteral("File - Directory");
        default:
            return QStringLiteral("Other");
    }
}

// The graph document's spare parameter objects of the node at path, by name; empty when unreadable.
QHash<QString, QJsonObject> spareObjects(const QByteArray& document, const QString& path) {
    QHash<QString, QJsonObject> objects;
    // On malformed JSON or a missing key each step yields an empty value, so the loops below find
    // nothing and no error is raised.
    const QJsonArray nodes =
        QJsonDocument::fromJson(document).object().value(QStringLiteral("nodes")).toArray();
    for (const QJsonValue& nodeValue : nodes) {
        const QJsonObject nodeObject = nodeValue.toObject();
        if (nodeObject.value(QStringLiteral("path")).toString() != path) {
            continue;
        }
        for (const QJsonValue& spare : nodeObject.value(QStringLiteral("spare")).toArray()) {
            const QJsonObject object = spare.toObject();
            // When two objects share a name, the later one replaces the earlier.
            objects.insert(object.value(QStringLiteral("name")).toString(), object);
        }
        break;
    }
    return objects;
}

// What the graph document adds to a spare parameter's description.
void applyOverrides(ParmDescription& description, const QJsonObject& object) {
    // Type words that give no kind leave the one derived from the record.
    description.kind = kindOfWords(object.value(QStringLiteral("type")).toString(),
                                   object.value(QStringLiteral("file")).toString())
                           .value_or(description.kind);
    // Unlike the kind, the record's size is not kept: a missing entry gives 1, and 6 is cut to 4.
    description.size = std::clamp(object.value(QStringLiteral("size")).toInt(1), 1, 4);
    if (object.contains(QStringLiteral("label"))) {
        description.label = object.value(QStringLiteral("label")).toString();
    }
    const QJsonArray defaults = object.value(QStringLiteral("default")).toArray();
    // Each entry is sorted by its own JSON type: "a" followed by 2 fills stringDefaults[0] and
    // defaults[1]. Entries after the fourth are ignored.
    for (int component = 0; component < std::min<int>(defaults.size(), 4); ++component) {
        const QJsonValue value = defaults.at(component);
        if (value.isString()) {
            description.stringDefaults[component] = value.toString();
        } else {
            description.defaults[component] = value.toDouble(0);
        }
    }
    // A range object replaces the record's range as a whole: if it holds only max, min becomes 0
    // and both strict flags false. Without the object the record's range stays.
    if (object.contains(QStringLiteral("range"))) {
        const QJsonObject range = object.value(QStringLiteral("range")).toObject();
        description.hasRange = true;
        description.min = range.value(QStringLiteral("min")).toDouble(0);
        description.max = range.value(QStringLiteral("max")).toDouble(0);
        description.minStrict = range.value(QStringLiteral("minStrict")).toBool(false);
        description.maxStrict = range.value(QStringLiteral("maxStrict")).toBool(false);
    }
    // The document's menu replaces the choices read from the node, even when its array is empty.
    if (object.contains(QStringLiteral("menu"))) {
        description.menu.clear();
        for (const QJsonValue& entry : object.value(QStringLiteral("menu")).toArray()) {
            const QJsonArray pair = entry.toArray();
            const QString token = pair.at(0).toString();
            // An entry with only a token uses that token as its label too.
            description.menu.append({token, pair.size() >= 2 ? pair.at(1).toString() : token});
        }
    }
    // A negative type becomes 0. From here on a missing key resets its field: a hideWhen taken
    // from the record is cleared when the object has none.
    description.folderType = std::max(folderTypeOfWord(object.value(QStringLiteral("folder")).toString()), 0);
    description.joinNext = object.value(QStringLiteral("joinNext")).toBool(false);
    description.labelNone = object.value(QStringLiteral("labelNone")).toBool(false);
    description.disableWhen = object.value(QStringLiteral("disableWhen")).toString();
    description.hideWhen = object.value(QStringLiteral("hideWhen")).toString();
}

// The types whose size reserveNames treats as a component count; a string of size 3 reserves just
// its own name.
bool isVectorType(ZV_ParmType type) {
    return type == ZV_PARMTYPE_INT || type == ZV_PARMTYPE_FLOAT || type == ZV_PARMTYPE_COLOR;
}

// The names a node parameter occupies: its own and, for a vector, its component names.
void reserveNames(InterfaceModel& model, const ZV_ParmInfo& record, const QString& name) {
    model.reserveName(name);
    if (isVectorType(record.type) && record.size >= 2) {
        // Both letter sets are reserved whatever the type: t of size 3 takes tx, ty, tz and tr,
        // tg, tb. The cap at 4 keeps the index inside the letter strings.
        for (int component = 0; component < std::min(record.size, 4); ++component) {
            model.reserveName(name + QLatin1Char("xyzw"[component]));
            model.reserveName(name + QLatin1Char("rgba"[component]));
        }
    }
}

}  // namespace

// Buttons, colors, string menus and multiparm lists that are not ramps end as Other, although
// typeLabelOfRecord still names them. For a spare parameter applyOverrides can replace that kind
// afterwards.
ParmKind kindOfRecord(const ZV_ParmInfo& record) {
    switch (record.type) {
        case ZV_PARMTYPE_INT:
            return record.choiceCount > 0 ? ParmKind::Menu : ParmKind::Int;
        case ZV_PARMTYPE_MULTIPARMLIST:
            return record.rampKind == 0   ? ParmKind::RampFloat
                   : record.rampKind == 1 ? ParmKind::RampColor
                                          : ParmKind::Other;
        case ZV_PARMTYPE_TOGGLE:
            return ParmKind::Toggle;
        case ZV_PARMTYPE_FLOAT:
            return ParmKind::Float;
        case ZV_PARMTYPE_STRING:
            return record.choiceCount > 0 ? ParmKind::Other : ParmKind::String;
        case ZV_PARMTYPE_PATH_FILE:
            return ParmKind::File;
        case ZV_PARMTYPE_PATH_FILE_GEO:
            return ParmKind::FileGeometry;
        case ZV_PARMTYPE_PATH_FILE_IMAGE:
            return ParmKind::FileImage;
        case ZV_PARMTYPE_FOLDER:
            return ParmKind::Folder;
        case ZV_PARMTYPE_LABEL:
            return ParmKind::Label;
        case ZV_PARMTYPE_SEPARATOR:
            return ParmKind::Separator;
        case ZV_PARMTYPE_PATH_FILE_DIR:
            return ParmKind::FileDirectory;
        default:
            return ParmKind::Other;
    }
}

// Fills in what the record alone tells; spare, engineName and the menu are left to readInterface.
ParmDescription describeParm(const SpareNode& node, const ZV_ParmInfo& record, const QString& name) {
    ParmDescription description;
    description.kind = kindOfRecord(record);
    description.size = std::clamp<int>(record.size, 1, 4);
    description.name = name;
    description.label = node.text(record.labelHandle);
    description.labelNone = record.labelNone != 0;
    description.joinNext = record.joinNext != 0;
    description.disableWhen = node.text(record.disableWhenHandle);
    description.hideWhen = node.text(record.hideWhenHandle);
    description.typeLabel = typeLabelOfRecord(record);
    description.hasRange =
        record.minIsStrict || record.maxIsStrict || record.hasRangeMin || record.hasRangeMax;
    // Each end falls back on its own: with a strictMin of 0, no range minimum and a rangeMax of
    // 10, the result is 0 to 10.
    description.min = record.hasRangeMin ? record.rangeMin : record.strictMin;
    description.max = record.hasRangeMax ? record.rangeMax : record.strictMax;
    description.minStrict = record.minIsStrict != 0;
    description.maxStrict = record.maxIsStrict != 0;
    if (description.kind == ParmKind::Folder) {
        description.folderType = record.scriptType == ZV_PRM_SCRIPT_TYPE_GROUPSIMPLE        ? 1
                                 : record.scriptType == ZV_PRM_SCRIPT_TYPE_GROUPCOLLAPSIBLE ? 2
                                                                                            : 0;
    }
    return description;
}

InterfaceRead readInterface(const SpareNode& node, const QString& nodePath, const QString& select,
                            InterfaceModel& model) {
    // Ids from an earlier read find nothing after this, so a selection has to be carried over by
    // name, through select.
    model.clear();
    InterfaceRead read;
    const std::vector<ZV_ParmInfo> records = node.parmInfos();
    const QHash<QString, QJsonObject> spareJson = spareObjects(node.graphDocument(), nodePath);
    // Maps a folder-like record's id to the model id under which its children go.
    QHash<int, int> folderItems;
    QSet<int> expanding;
    // Uses parentId as an index into records, so it relies on each record's id being its position
    // there. The bounds test covers records without a parent.
    const auto parentIsSpare = [&records](const ZV_ParmInfo& record) {
        return record.parentId >= 0 && record.parentId < static_cast<int>(records.size()) &&
               records[static_cast<size_t>(record.parentId)].spare;
    };
    // The model offers no way to ask for a parent, so the climb below needs its own table.
    QHash<int, int> parents;
    for (const ZV_ParmInfo& record : records) {
        const QString name = node.text(record.nameHandle);
        // Instance children of a spare parameter are left out, as their names belong to that spare
        // parameter and not to the node's own. Those of the node's own multiparms are reserved.
        if (!record.spare && !(record.isInstanceChild && parentIsSpare(record))) {
            reserveNames(model, record, name);
        }
        // Must follow the reservation: an instance child gets no tree item, but its name can still
        // be occupied.
        if (record.isInstanceChild) {
            continue;
        }
        // A parent that has no entry, such as that of a top-level record, leads to the top.
        const int parent = folderItems.value(record.parentId, InterfaceModel::rootId);
        // Folder sets and switchers get no item; their id stands for their parent's item. With set
        // 4 at the top, a folder whose parentId is 4 lands directly at the top.
        if (record.type == ZV_PARMTYPE_FOLDERSET || record.type == ZV_PARMTYPE_SWITCHER) {
            folderItems.insert(record.id, parent);
            continue;
        }
        ParmDescription description = describeParm(node, record, name);
        if (record.spare) {
            description.spare = true;
            // Keeps the name the node knows, while name can be changed in the editor.
            description.engineName = name;
            if (description.kind == ParmKind::Menu && record.choiceCount > 0) {
                description.menu = node.choices(record);
            }
            // A spare parameter without an object in the document gets an empty one here and keeps
            // its record's description.
            const QJsonObject object = spareJson.value(name);
            if (!object.isEmpty()) {
                applyOverrides(description, object);
            }
        }
        // Appending keeps the record order under each parent; the model is not normalized here.
        const int id = model.insert(parent, -1, description);
        parents.insert(id, parent);
        if (record.type == ZV_PARMTYPE_FOLDER) {
            folderItems.insert(record.id, id);
        }
        if (record.spare) {
            // Climbs until it meets an ancestor already listed, whose own ancestors are then
            // listed too. A first spare parameter in folder 7 inside folder 3 appends 7, 3 and
            // rootId; a second one in folder 3 appends nothing.
            for (int ancestor = parent; !expanding.contains(ancestor);
                 ancestor = parents.value(ancestor, InterfaceModel::rootId)) {
                expanding.insert(ancestor);
                read.expanded.append(ancestor);
                if (ancestor == InterfaceModel::rootId) {
                    break;
                }
            }
            // Only a spare parameter can match; when none has this name, selected keeps its
            // initial value.
            if (name == select) {
                read.selected = id;
            }
        }
    }
    return read;
}

}  // namespace ParamsPanel
