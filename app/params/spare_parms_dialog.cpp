#include "params/spare_parms_dialog.h"

#include <zorvan.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleValidator>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QShortcut>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "params/engine_string.h"
#include "params/panel_layout.h"
#include "params/parm_drop_place.h"
#include "params/parm_reference.h"

namespace ParamsPanel {
namespace {

enum class ParmKind {
    Float = 0,
    Int = 1,
    Toggle = 2,
    String = 3,
    File = 4,
    FileGeometry = 5,
    FileImage = 6,
    FileDirectory = 7,
    Menu = 8,
    Folder = 9,
    Label = 10,
    Separator = 11,
    RampFloat = 12,
    RampColor = 13,
    Other = 14,
};

struct MenuChoice {
    QString token;
    QString label;
};

struct ParmDescription {
    bool spare = false;
    QString engineName;
    ParmKind kind = ParmKind::Float;
    int size = 1;
    QString name;
    QString label;
    bool labelNone = false;
    bool joinNext = false;
    double defaults[4] = {0, 0, 0, 0};
    QString stringDefaults[4];
    bool hasRange = false;
    double min = 0;
    double max = 1;
    bool minStrict = false;
    bool maxStrict = false;
    QList<MenuChoice> menu;
    int folderType = 0;
    QString disableWhen;
    QString hideWhen;
    QString typeLabel;
};

struct ParmTypeEntry {
    const char* label;
    ParmKind kind;
    int size;
};

constexpr std::array<ParmTypeEntry, 20> parmTypeTable{{
    {"File", ParmKind::File, 1},
    {"File - Directory", ParmKind::FileDirectory, 1},
    {"File - Geometry", ParmKind::FileGeometry, 1},
    {"File - Image", ParmKind::FileImage, 1},
    {"Float", ParmKind::Float, 1},
    {"Float Vector 2", ParmKind::Float, 2},
    {"Float Vector 3", ParmKind::Float, 3},
    {"Float Vector 4", ParmKind::Float, 4},
    {"Folder", ParmKind::Folder, 1},
    {"Integer", ParmKind::Int, 1},
    {"Integer Vector 2", ParmKind::Int, 2},
    {"Integer Vector 3", ParmKind::Int, 3},
    {"Integer Vector 4", ParmKind::Int, 4},
    {"Label", ParmKind::Label, 1},
    {"Ordered Menu", ParmKind::Menu, 1},
    {"Ramp (Color)", ParmKind::RampColor, 1},
    {"Ramp (Float)", ParmKind::RampFloat, 1},
    {"Separator", ParmKind::Separator, 1},
    {"String", ParmKind::String, 1},
    {"Toggle", ParmKind::Toggle, 1},
}};

constexpr int kFloatRow = 4;
constexpr int kFolderRow = 8;
constexpr int kIntRow = 9;
constexpr const char* kComponentSuffixes[] = {"x", "y", "z", "w"};

QLabel* paneTitle(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

QString nodeName(unsigned session, int node) {
    ZV_NodeInfo info{};
    if (zvGetNodeInfo(session, node, &info) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return engineString(session, info.nameHandle);
}

QString nodePathOf(unsigned session, int node) {
    int32_t handle = -1;
    if (zvGetNodePath(session, node, -1, &handle) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return engineString(session, handle);
}

std::vector<ZV_ParmInfo> parmInfos(unsigned session, int node) {
    ZV_NodeInfo info{};
    if (zvGetNodeInfo(session, node, &info) != ZV_RESULT_SUCCESS || info.parmCount < 1) {
        return {};
    }
    std::vector<ZV_ParmInfo> records(static_cast<size_t>(info.parmCount));
    if (zvGetParameters(session, node, records.data(), 0, info.parmCount) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return records;
}

// The graph document's spare parameter objects of the node at path, by name; empty when unreadable.
QHash<QString, QJsonObject> spareObjects(unsigned session, const QString& path) {
    QHash<QString, QJsonObject> objects;
    int32_t length = 0;
    if (zvGetGraphStringBufLength(session, &length) != ZV_RESULT_SUCCESS || length < 1) {
        return objects;
    }
    QByteArray buffer(length, '\0');
    if (zvGetGraphString(session, buffer.data(), length) != ZV_RESULT_SUCCESS) {
        return objects;
    }
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(buffer.constData()));
    for (const QJsonValue& nodeValue : document.object().value(QStringLiteral("nodes")).toArray()) {
        const QJsonObject nodeObject = nodeValue.toObject();
        if (nodeObject.value(QStringLiteral("path")).toString() != path) {
            continue;
        }
        for (const QJsonValue& spare : nodeObject.value(QStringLiteral("spare")).toArray()) {
            const QJsonObject object = spare.toObject();
            objects.insert(object.value(QStringLiteral("name")).toString(), object);
        }
        break;
    }
    return objects;
}

ParmKind kindOfRecord(const ZV_ParmInfo& record) {
    switch (record.type) {
        case ZV_PARMTYPE_INT:
            return record.choiceCount > 0 ? ParmKind::Menu : ParmKind::Int;
        case ZV_PARMTYPE_MULTIPARMLIST:
            return record.rampKind == 0 ? ParmKind::RampFloat
                                        : (record.rampKind == 1 ? ParmKind::RampColor : ParmKind::Other);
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

QString typeLabelOfRecord(const ZV_ParmInfo& record) {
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

ParmDescription describeParm(unsigned session, const ZV_ParmInfo& record, const QString& name) {
    ParmDescription description;
    description.kind = kindOfRecord(record);
    description.size = std::clamp<int>(record.size, 1, 4);
    description.name = name;
    description.label = engineString(session, record.labelHandle);
    description.labelNone = record.labelNone != 0;
    description.joinNext = record.joinNext != 0;
    description.disableWhen = engineString(session, record.disableWhenHandle);
    description.hideWhen = engineString(session, record.hideWhenHandle);
    description.typeLabel = typeLabelOfRecord(record);
    description.hasRange =
        record.minIsStrict || record.maxIsStrict || record.hasRangeMin || record.hasRangeMax;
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

ParmKind kindOfObject(const QJsonObject& object, ParmKind recordKind) {
    static const QHash<QString, ParmKind> words{
        {QStringLiteral("int"), ParmKind::Int},
        {QStringLiteral("float"), ParmKind::Float},
        {QStringLiteral("toggle"), ParmKind::Toggle},
        {QStringLiteral("menu"), ParmKind::Menu},
        {QStringLiteral("folder"), ParmKind::Folder},
        {QStringLiteral("label"), ParmKind::Label},
        {QStringLiteral("separator"), ParmKind::Separator},
        {QStringLiteral("rampfloat"), ParmKind::RampFloat},
        {QStringLiteral("rampcolor"), ParmKind::RampColor},
    };
    static const QHash<QString, ParmKind> fileWords{
        {QStringLiteral("any"), ParmKind::File},
        {QStringLiteral("geometry"), ParmKind::FileGeometry},
        {QStringLiteral("image"), ParmKind::FileImage},
        {QStringLiteral("directory"), ParmKind::FileDirectory},
    };
    const QString type = object.value(QStringLiteral("type")).toString();
    if (type == QStringLiteral("string")) {
        return fileWords.value(object.value(QStringLiteral("file")).toString(), ParmKind::String);
    }
    return words.value(type, recordKind);
}

// What the graph document adds to a spare parameter's description.
void applyOverrides(ParmDescription& description, const QJsonObject& object) {
    description.kind = kindOfObject(object, description.kind);
    description.size = std::clamp(object.value(QStringLiteral("size")).toInt(1), 1, 4);
    if (object.contains(QStringLiteral("label"))) {
        description.label = object.value(QStringLiteral("label")).toString();
    }
    const QJsonArray defaults = object.value(QStringLiteral("default")).toArray();
    for (int component = 0; component < std::min<int>(defaults.size(), 4); ++component) {
        const QJsonValue value = defaults.at(component);
        if (value.isString()) {
            description.stringDefaults[component] = value.toString();
        } else {
            description.defaults[component] = value.toDouble(0);
        }
    }
    if (object.contains(QStringLiteral("range"))) {
        const QJsonObject range = object.value(QStringLiteral("range")).toObject();
        description.hasRange = true;
        description.min = range.value(QStringLiteral("min")).toDouble(0);
        description.max = range.value(QStringLiteral("max")).toDouble(0);
        description.minStrict = range.value(QStringLiteral("minStrict")).toBool(false);
        description.maxStrict = range.value(QStringLiteral("maxStrict")).toBool(false);
    }
    if (object.contains(QStringLiteral("menu"))) {
        description.menu.clear();
        for (const QJsonValue& entry : object.value(QStringLiteral("menu")).toArray()) {
            const QJsonArray pair = entry.toArray();
            const QString token = pair.at(0).toString();
            description.menu.append({token, pair.size() >= 2 ? pair.at(1).toString() : token});
        }
    }
    const QString folder = object.value(QStringLiteral("folder")).toString();
    description.folderType =
        folder == QStringLiteral("simple") ? 1 : (folder == QStringLiteral("collapsible") ? 2 : 0);
    description.joinNext = object.value(QStringLiteral("joinNext")).toBool(false);
    description.labelNone = object.value(QStringLiteral("labelNone")).toBool(false);
    description.disableWhen = object.value(QStringLiteral("disableWhen")).toString();
    description.hideWhen = object.value(QStringLiteral("hideWhen")).toString();
}

QList<MenuChoice> recordMenu(unsigned session, int node, const ZV_ParmInfo& record) {
    std::vector<ZV_ParmChoiceInfo> choices(static_cast<size_t>(record.choiceCount));
    QList<MenuChoice> menu;
    if (zvGetParmChoiceLists(session, node, choices.data(), record.choiceStart, record.choiceCount) !=
        ZV_RESULT_SUCCESS) {
        return menu;
    }
    for (const ZV_ParmChoiceInfo& choice : choices) {
        menu.append({engineString(session, choice.tokenHandle), engineString(session, choice.labelHandle)});
    }
    return menu;
}

bool isRampKind(ParmKind kind) {
    return kind == ParmKind::RampFloat || kind == ParmKind::RampColor;
}

bool isRamp(const ParmDescription& description) {
    return isRampKind(description.kind);
}

// Whether name is one of the key parameter names of a ramp named ramp.
bool isRampKeyName(const QString& ramp, const QString& name) {
    static const QRegularExpression keySuffix(QStringLiteral("^[0-9]+(pos|value|interp|c|c[xyzrgb])$"));
    return !ramp.isEmpty() && name.startsWith(ramp) && keySuffix.match(name.mid(ramp.size())).hasMatch();
}

bool isVectorType(ZV_ParmType type) {
    return type == ZV_PARMTYPE_INT || type == ZV_PARMTYPE_FLOAT || type == ZV_PARMTYPE_COLOR;
}

bool isTextKind(ParmKind kind) {
    return kind >= ParmKind::String && kind <= ParmKind::FileDirectory;
}

bool isNumericKind(ParmKind kind) {
    return kind == ParmKind::Float || kind == ParmKind::Int || kind == ParmKind::Toggle ||
           kind == ParmKind::Menu;
}

// What Apply keeps of one parameter: per component a value, an expression or keys; for a
// ramp its point count (ints) and its point parameters by name after the ramp's name.
struct SavedValue {
    ParmKind kind = ParmKind::Float;
    int size = 1;
    QList<int> ints;
    QList<float> floats;
    QStringList strings;
    QStringList expressions;
    QList<std::vector<ZV_KeyframeEx>> keys;
    QHash<QString, SavedValue> children;
};

// The node's int, float and string value arrays (string handles), read in one call each.
struct ValueArrays {
    std::vector<int32_t> ints;
    std::vector<float> floats;
    std::vector<int32_t> strings;
};

// Position index of values, or fallback outside it.
template <typename Value>
Value valueAt(const std::vector<Value>& values, int index, Value fallback) {
    return index >= 0 && index < static_cast<int>(values.size()) ? values[static_cast<size_t>(index)]
                                                                 : fallback;
}

// Plain values waiting to be written, by position in the int and float arrays.
struct PendingValues {
    std::map<int, int32_t> ints;
    std::map<int, float> floats;
};

// The kind a saved ramp point parameter has; Other when it is not saved.
ParmKind pointKind(const ZV_ParmInfo& record) {
    if (record.choiceCount > 0) {
        return ParmKind::Menu;
    }
    switch (record.type) {
        case ZV_PARMTYPE_INT:
            return ParmKind::Int;
        case ZV_PARMTYPE_TOGGLE:
            return ParmKind::Toggle;
        case ZV_PARMTYPE_FLOAT:
            return ParmKind::Float;
        case ZV_PARMTYPE_STRING:
            return ParmKind::String;
        case ZV_PARMTYPE_PATH_FILE:
            return ParmKind::File;
        case ZV_PARMTYPE_PATH_FILE_GEO:
            return ParmKind::FileGeometry;
        case ZV_PARMTYPE_PATH_FILE_IMAGE:
            return ParmKind::FileImage;
        case ZV_PARMTYPE_PATH_FILE_DIR:
            return ParmKind::FileDirectory;
        default:
            return ParmKind::Other;
    }
}

bool isSavedKind(ParmKind kind) {
    return kind <= ParmKind::Menu || isRampKind(kind);
}

// A spare parameter template with the texts it points to.
class SpareTemplate {
public:
    // False for a kind that cannot be added.
    bool fill(const ParmDescription& description, const QString& name);
    const ZV_SpareParmTemplate& data() const { return spare; }

private:
    static const char* textOrNull(const QByteArray& text) {
        return text.isEmpty() ? nullptr : text.constData();
    }

    ZV_SpareParmTemplate spare{};
    QByteArray nameText;
    QByteArray labelText;
    std::array<QByteArray, 4> stringDefaults;
    QByteArray disableText;
    QByteArray hideText;
    std::vector<QByteArray> menuTexts;
    std::vector<const char*> tokens;
    std::vector<const char*> labels;
};

bool SpareTemplate::fill(const ParmDescription& description, const QString& name) {
    static const QHash<ParmKind, ZV_ParmType> types{
        {ParmKind::Float, ZV_PARMTYPE_FLOAT},
        {ParmKind::Int, ZV_PARMTYPE_INT},
        {ParmKind::Toggle, ZV_PARMTYPE_TOGGLE},
        {ParmKind::String, ZV_PARMTYPE_STRING},
        {ParmKind::File, ZV_PARMTYPE_PATH_FILE},
        {ParmKind::FileGeometry, ZV_PARMTYPE_PATH_FILE_GEO},
        {ParmKind::FileImage, ZV_PARMTYPE_PATH_FILE_IMAGE},
        {ParmKind::FileDirectory, ZV_PARMTYPE_PATH_FILE_DIR},
        {ParmKind::Menu, ZV_PARMTYPE_INT},
        {ParmKind::Folder, ZV_PARMTYPE_FOLDER},
        {ParmKind::Label, ZV_PARMTYPE_LABEL},
        {ParmKind::Separator, ZV_PARMTYPE_SEPARATOR},
        {ParmKind::RampFloat, ZV_PARMTYPE_MULTIPARMLIST},
        {ParmKind::RampColor, ZV_PARMTYPE_MULTIPARMLIST},
    };
    const ParmKind kind = description.kind;
    if (!types.contains(kind)) {
        return false;
    }
    spare = ZV_SpareParmTemplate{};
    spare.type = types.value(kind);
    nameText = name.toUtf8();
    spare.name = nameText.constData();
    if (kind != ParmKind::Separator) {
        labelText = description.label.toUtf8();
        spare.label = labelText.constData();
    }
    const bool sized = kind == ParmKind::Float || kind == ParmKind::Int || isTextKind(kind);
    spare.size = sized ? description.size : 0;
    std::copy(std::begin(description.defaults), std::end(description.defaults), std::begin(spare.defaults));
    if (kind == ParmKind::Menu) {
        spare.defaults[0] = std::clamp<double>(description.defaults[0], 0,
                                               std::max<qsizetype>(description.menu.size() - 1, 0));
    }
    for (size_t component = 0; component < stringDefaults.size(); ++component) {
        stringDefaults[component] = description.stringDefaults[component].toUtf8();
    }
    spare.stringDefault0 = stringDefaults[0].constData();
    spare.stringDefault1 = stringDefaults[1].constData();
    spare.stringDefault2 = stringDefaults[2].constData();
    spare.stringDefault3 = stringDefaults[3].constData();
    if ((kind == ParmKind::Float || kind == ParmKind::Int) && description.hasRange) {
        spare.hasRange = 1;
        spare.min = description.min;
        spare.max = description.max;
        spare.minIsStrict = description.minStrict ? 1 : 0;
        spare.maxIsStrict = description.maxStrict ? 1 : 0;
    }
    if (kind == ParmKind::Menu && !description.menu.isEmpty()) {
        menuTexts.clear();
        for (const MenuChoice& choice : description.menu) {
            menuTexts.push_back(choice.token.toUtf8());
            menuTexts.push_back((choice.label.isEmpty() ? choice.token : choice.label).toUtf8());
        }
        tokens.clear();
        labels.clear();
        for (size_t text = 0; text < menuTexts.size(); text += 2) {
            tokens.push_back(menuTexts[text].constData());
            labels.push_back(menuTexts[text + 1].constData());
        }
        spare.menuItemCount = static_cast<int32_t>(tokens.size());
        spare.menuItems = tokens.data();
        spare.menuLabels = labels.data();
    }
    if (kind == ParmKind::RampFloat) {
        spare.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_FLT;
    } else if (kind == ParmKind::RampColor) {
        spare.folderType = ZV_PRM_SCRIPT_TYPE_RAMP_RGB;
    } else {
        spare.folderType = description.folderType == 1   ? ZV_PRM_SCRIPT_TYPE_GROUPSIMPLE
                           : description.folderType == 2 ? ZV_PRM_SCRIPT_TYPE_GROUPCOLLAPSIBLE
                                                         : ZV_PRM_SCRIPT_TYPE_GROUPTABS;
    }
    spare.joinNext = description.joinNext ? 1 : 0;
    spare.labelNone = description.labelNone ? 1 : 0;
    disableText = description.disableWhen.toUtf8();
    hideText = description.hideWhen.toUtf8();
    spare.disableWhen = textOrNull(disableText);
    spare.hideWhen = textOrNull(hideText);
    return true;
}

// The "Existing Parameters" tree: types dropped from typeSource are added, its own items move.
class ParmTree : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

    QListWidget* typeSource = nullptr;
    std::function<void()> movedHook;
    std::function<void(QTreeWidgetItem*, int)> typeDroppedHook;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        QTreeWidget::dragEnterEvent(event);
        chooseAction(event);
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        QTreeWidget::dragMoveEvent(event);
        chooseAction(event);
    }
    void dropEvent(QDropEvent* event) override;

private:
    bool fromTypes(const QDropEvent* event) const {
        return typeSource != nullptr && event->source() == typeSource;
    }
    void chooseAction(QDropEvent* event) {
        if (fromTypes(event) && event->isAccepted()) {
            event->setDropAction(Qt::CopyAction);
        } else if (event->source() == this && event->isAccepted()) {
            event->setDropAction(Qt::MoveAction);
        } else {
            event->ignore();
        }
    }
};

void ParmTree::dropEvent(QDropEvent* event) {
    if (fromTypes(event)) {
        const DropSpot spot = dropIndicatorPosition() == AboveItem   ? DropSpot::AboveItem
                              : dropIndicatorPosition() == BelowItem ? DropSpot::BelowItem
                              : dropIndicatorPosition() == OnItem    ? DropSpot::OnItem
                                                                     : DropSpot::OnViewport;
        const TypeDropPlace place = typeDropPlace(itemAt(event->position().toPoint()), spot);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        stopAutoScroll();
        setState(NoState);
        viewport()->update();
        if (typeDroppedHook) {
            typeDroppedHook(place.parent, place.position);
        }
        return;
    }
    if (event->source() == this) {
        event->setDropAction(Qt::MoveAction);
        QTreeWidget::dropEvent(event);
        if (movedHook) {
            movedHook();
        }
        return;
    }
    event->ignore();
}

// The "Create Parameters" list; a spare parameter dragged onto it from the tree is removed.
class TypeList : public QListWidget {
public:
    using QListWidget::QListWidget;

    ParmTree* parmTree = nullptr;
    std::function<bool()> canRemove;
    std::function<void()> removeDropped;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { acceptRemoval(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { acceptRemoval(event); }
    void dropEvent(QDropEvent* event) override {
        if (acceptRemoval(event) && removeDropped) {
            removeDropped();
        }
    }

private:
    bool acceptRemoval(QDropEvent* event) {
        if (event->source() != parmTree || !canRemove || !canRemove()) {
            event->ignore();
            return false;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return true;
    }
};

class SpareParmsDialog : public QDialog {
public:
    SpareParmsDialog(unsigned sessionId, int nodeId, const std::function<void()>& applied, QWidget* parent);

private:
    QWidget* buildTypePane();
    QWidget* buildTreePane();
    QHBoxLayout* buildButtonRow();
    QWidget* buildDescriptionPane();
    QWidget* buildParameterTab();
    QWidget* buildMenuTab();
    void showCurrent();
    void showDefaults(const ParmDescription& description);
    void showMenu(const ParmDescription& description);
    void setRowVisible(int row, bool visible);
    // The spare description of the current item, null while loading or for anything else.
    ParmDescription* editedDescription();
    // Runs change on the edited description, then refreshes its item and revalidates.
    void edit(const std::function<void(ParmDescription&)>& change);
    void typeActivated(int typeIndex);
    void defaultEdited(int component, const QString& text);
    void addMenuItem();
    void removeMenuItem();
    void moveMenuItem(int step);
    void menuCellChanged();
    void menuEdited(ParmDescription& description, int selectRow);
    void filterTypes(const QString& text);
    void typeDoubleClicked(QListWidgetItem* row);
    void addParameter(int typeIndex, QTreeWidgetItem* parent, int position);
    QTreeWidgetItem* insertItem(QTreeWidgetItem* parent, int position, const ParmDescription& description);
    void refreshItem(QTreeWidgetItem* item);
    ParmDescription* descriptionOf(QTreeWidgetItem* item);
    QString uniqueName(const QString& base, bool numberFirst) const;
    static QStringList namesOf(const ParmDescription& description);
    void readParmDescriptions(const QString& select);
    void normalize(QTreeWidgetItem* item);
    void removeCurrent();
    void eraseDescriptions(QTreeWidgetItem* item);
    QString updateState();
    QString problemOf(const ParmDescription& description, const QHash<QString, int>& counts,
                      const QList<const ParmDescription*>& spareRamps) const;
    void accepting();
    bool apply();
    void renameToTemporaryNames(const QSet<QString>& takenNames, QHash<QString, int> ids);
    QHash<QString, SavedValue> saveValues();
    void restoreAll(const QHash<QString, SavedValue>& savedValues);
    void renameToFinalNames(QHash<QString, QString>& finalNames);
    QHash<QString, int> spareParmIds();
    int folderParmId(const QString& name);
    QString callResultText() const;
    ValueArrays readValueArrays();
    SavedValue readValues(const ZV_ParmInfo& record, ParmKind kind, const ValueArrays& arrays);
    // With pending, plain int and float values are collected there instead of written.
    void restoreValues(const SavedValue& saved, const ZV_ParmInfo& record, PendingValues* pending);
    void restoreRamp(const SavedValue& saved, const QString& added);
    void writePending(const PendingValues& pending);
    QHash<QString, ZV_ParmInfo> spareRecords();
    void addSpareTree(QTreeWidgetItem* parentItem, std::optional<int> parentId = {});
    void addSpareParm(QTreeWidgetItem* item, const ParmDescription& description, int parentId);
    QString addedName(const ParmDescription& description) const;
    void warn(const QString& text);

    unsigned session;
    int node;
    QString nodePath;
    std::function<void()> onApplied;
    QHash<int, ParmDescription> descriptions;
    int nextId = 0;
    QSet<QString> reservedNames;
    bool dirty = false;
    bool loading = false;
    TypeList* typeList = nullptr;
    QLineEdit* filterEdit = nullptr;
    ParmTree* parmTree = nullptr;
    QTreeWidgetItem* rootItem = nullptr;
    QLabel* errorLabel = nullptr;
    QPushButton* applyButton = nullptr;
    QPushButton* discardButton = nullptr;
    QPushButton* acceptButton = nullptr;
    QHash<QString, QString> tempNames;
    QStringList failures;
    QTabWidget* descriptionTabs = nullptr;
    QLabel* hintLabel = nullptr;
    QLineEdit* nameEdit = nullptr;
    QCheckBox* labelBox = nullptr;
    QLineEdit* labelEdit = nullptr;
    QComboBox* typeBox = nullptr;
    QComboBox* folderTypeBox = nullptr;
    std::array<QLineEdit*, 4> defaultEdits{};
    QCheckBox* defaultToggle = nullptr;
    QComboBox* defaultMenuBox = nullptr;
    QWidget* defaultRow = nullptr;
    QCheckBox* rangeBox = nullptr;
    QWidget* rangeRow = nullptr;
    QToolButton* minLock = nullptr;
    QToolButton* maxLock = nullptr;
    QLineEdit* minEdit = nullptr;
    QLineEdit* maxEdit = nullptr;
    QLabel* optionsLabel = nullptr;
    QCheckBox* joinBox = nullptr;
    QLineEdit* disableEdit = nullptr;
    QLineEdit* hideEdit = nullptr;
    QTableWidget* menuTable = nullptr;
    QDoubleValidator* floatValidator = nullptr;
    QDoubleValidator* intValidator = nullptr;
    std::array<std::pair<QWidget*, QWidget*>, 9> paneRows{};
};

SpareParmsDialog::SpareParmsDialog(unsigned sessionId, int nodeId, const std::function<void()>& applied,
                                   QWidget* parent)
    : QDialog(parent), session(sessionId), node(nodeId), onApplied(applied) {
    nodePath = nodePathOf(session, node);
    setWindowTitle(tr("Edit Parameter Interface for '%1' Node").arg(nodeName(session, node)));
    resize(1150, 720);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    auto* heading = new QHBoxLayout;
    heading->addWidget(paneTitle(tr("Editing Node:")));
    heading->addSpacing(40);
    auto* path = new QLabel(nodePath);
    path->setObjectName(QStringLiteral("SpareNodePath"));
    heading->addWidget(path, 1);
    main->addLayout(heading);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildTypePane());
    splitter->addWidget(buildTreePane());
    splitter->addWidget(buildDescriptionPane());
    splitter->setSizes({260, 420, 470});
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 1);
    main->addWidget(splitter, 1);
    main->addLayout(buildButtonRow());

    readParmDescriptions({});
}

QWidget* SpareParmsDialog::buildTypePane() {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->addWidget(paneTitle(tr("Create Parameters")));
    typeList = new TypeList;
    typeList->setObjectName(QStringLiteral("SpareTypeList"));
    for (int index = 0; index < static_cast<int>(parmTypeTable.size()); ++index) {
        auto* row = new QListWidgetItem(tr(parmTypeTable[index].label), typeList);
        row->setData(Qt::UserRole, index);
    }
    typeList->setCurrentRow(kFloatRow);
    typeList->setDragEnabled(true);
    typeList->setAcceptDrops(true);
    typeList->setDragDropMode(QAbstractItemView::DragDrop);
    typeList->setDefaultDropAction(Qt::CopyAction);
    typeList->setToolTip(
        tr("Drag a type into Existing Parameters to add a parameter (double-click adds it "
           "after the selected one). Drag a spare parameter here to delete it"));
    layout->addWidget(typeList, 1);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(tr("Filter")));
    filterEdit = new QLineEdit;
    filterEdit->setObjectName(QStringLiteral("SpareTypeFilter"));
    filterEdit->setClearButtonEnabled(true);
    filterRow->addWidget(filterEdit);
    layout->addLayout(filterRow);
    connect(filterEdit, &QLineEdit::textChanged, this, [this](const QString& text) { filterTypes(text); });
    connect(typeList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* row) { typeDoubleClicked(row); });
    return pane;
}

QWidget* SpareParmsDialog::buildTreePane() {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(paneTitle(tr("Existing Parameters")));
    parmTree = new ParmTree;
    parmTree->setObjectName(QStringLiteral("SpareParmTree"));
    parmTree->setHeaderHidden(true);
    parmTree->setAlternatingRowColors(true);
    // One line of text per row; spares the view measuring every row after each colour change.
    parmTree->setUniformRowHeights(true);
    parmTree->setSelectionMode(QAbstractItemView::SingleSelection);
    parmTree->setDragEnabled(true);
    parmTree->setAcceptDrops(true);
    parmTree->setDropIndicatorShown(true);
    parmTree->setDragDropMode(QAbstractItemView::DragDrop);
    parmTree->setDefaultDropAction(Qt::MoveAction);
    parmTree->setToolTip(
        tr("Gray: parameters of the node (read-only). Drag spare parameters to reorder them, "
           "drag them to Create Parameters (or press Delete) to delete them"));
    parmTree->typeSource = typeList;
    parmTree->movedHook = [this] {
        normalize(rootItem);
        showCurrent();
        dirty = true;
        updateState();
    };
    parmTree->typeDroppedHook = [this](QTreeWidgetItem* parent, int position) {
        if (QListWidgetItem* row = typeList->currentItem()) {
            addParameter(row->data(Qt::UserRole).toInt(), parent != nullptr ? parent : rootItem, position);
        }
    };
    typeList->parmTree = parmTree;
    typeList->canRemove = [this] {
        const ParmDescription* description = descriptionOf(parmTree->currentItem());
        return description != nullptr && description->spare;
    };
    typeList->removeDropped = [this] {
        QTimer::singleShot(0, this, [this] { removeCurrent(); });
    };
    auto* remove = new QShortcut(QKeySequence::Delete, parmTree);
    remove->setContext(Qt::WidgetShortcut);
    connect(remove, &QShortcut::activated, this, [this] { removeCurrent(); });
    connect(parmTree, &QTreeWidget::currentItemChanged, this, [this] { showCurrent(); });
    layout->addWidget(parmTree, 1);
    return pane;
}

QHBoxLayout* SpareParmsDialog::buildButtonRow() {
    auto* row = new QHBoxLayout;
    errorLabel = new QLabel;
    errorLabel->setObjectName(QStringLiteral("SpareErrorLabel"));
    errorLabel->setWordWrap(true);
    errorLabel->setStyleSheet(QStringLiteral("color: #e04040;"));
    row->addWidget(errorLabel, 1);
    const auto button = [row](const QString& text, const QString& tip, const char* name) {
        auto* pushButton = new QPushButton(text);
        pushButton->setObjectName(QLatin1String(name));
        pushButton->setToolTip(tip);
        pushButton->setAutoDefault(false);
        pushButton->setDefault(false);
        pushButton->setMinimumWidth(80);
        row->addWidget(pushButton);
        return pushButton;
    };
    applyButton = button(tr("Apply"), tr("Apply the changes to the node"), "SpareApply");
    discardButton =
        button(tr("Discard"), tr("Discard the changes made since the last Apply"), "SpareDiscard");
    row->addSpacing(20);
    acceptButton = button(tr("Accept"), tr("Apply the changes and close"), "SpareAccept");
    QPushButton* cancelButton = button(tr("Cancel"), {}, "SpareCancel");
    connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
    connect(discardButton, &QPushButton::clicked, this, [this] {
        const ParmDescription* description = descriptionOf(parmTree->currentItem());
        readParmDescriptions(description != nullptr ? description->name : QString());
    });
    connect(acceptButton, &QPushButton::clicked, this, [this] { accepting(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    return row;
}

enum PaneRow {
    NameRow,
    LabelRow,
    TypeRow,
    FolderTypeRow,
    DefaultRow,
    RangeRow,
    JoinRow,
    DisableRow,
    HideRow
};

// The parmTypeTable row of a description; -1 for a kind the table does not offer.
int typeRowOf(const ParmDescription& description) {
    const int size = std::clamp(description.size, 1, 4);
    if (description.kind == ParmKind::Float) {
        return kFloatRow + size - 1;
    }
    if (description.kind == ParmKind::Int) {
        return kIntRow + size - 1;
    }
    for (int row = 0; row < static_cast<int>(parmTypeTable.size()); ++row) {
        if (parmTypeTable[row].kind == description.kind) {
            return row;
        }
    }
    return -1;
}

double numberOf(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? value : 0.0;
}

bool hasDefaults(ParmKind kind) {
    return kind == ParmKind::Float || kind == ParmKind::Int || kind == ParmKind::Toggle || isTextKind(kind) ||
           kind == ParmKind::Menu;
}

QWidget* SpareParmsDialog::buildDescriptionPane() {
    auto* pane = new QWidget;
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(paneTitle(tr("Parameter Description")));
    floatValidator = new QDoubleValidator(this);
    floatValidator->setLocale(QLocale::c());
    floatValidator->setNotation(QDoubleValidator::StandardNotation);
    intValidator = new QDoubleValidator(this);
    intValidator->setLocale(QLocale::c());
    intValidator->setNotation(QDoubleValidator::StandardNotation);
    intValidator->setDecimals(0);
    descriptionTabs = new QTabWidget;
    descriptionTabs->setObjectName(QStringLiteral("SpareDescriptionTabs"));
    descriptionTabs->addTab(buildParameterTab(), tr("Parameter"));
    descriptionTabs->addTab(buildMenuTab(), tr("Menu"));
    layout->addWidget(descriptionTabs, 1);
    return pane;
}

QWidget* SpareParmsDialog::buildParameterTab() {
    auto* tab = new QWidget;
    auto* grid = new QGridLayout(tab);
    grid->setColumnMinimumWidth(0, 110);
    grid->setColumnStretch(1, 1);
    const auto named = [](auto* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    hintLabel = named(new QLabel, "SpareHint");
    hintLabel->setWordWrap(true);
    QPalette hintPalette = hintLabel->palette();
    QColor hintColor = hintPalette.color(QPalette::WindowText);
    hintColor.setAlphaF(0.6f);
    hintPalette.setColor(QPalette::All, QPalette::WindowText, hintColor);
    hintLabel->setPalette(hintPalette);
    grid->addWidget(hintLabel, 0, 0, 1, 2);
    const auto addPair = [this, grid](int row, PaneRow paneRow, QWidget* left, QWidget* right) {
        grid->addWidget(left, row, 0);
        grid->addWidget(right, row, 1);
        paneRows[paneRow] = {left, right};
    };
    nameEdit = named(new QLineEdit, "SpareNameEdit");
    addPair(1, NameRow, new QLabel(tr("Name")), nameEdit);
    labelBox = named(new QCheckBox(tr("Label")), "SpareLabelBox");
    labelBox->setToolTip(tr("Show the label in the parameter panel"));
    labelEdit = named(new QLineEdit, "SpareLabelEdit");
    addPair(2, LabelRow, labelBox, labelEdit);
    typeBox = named(new QComboBox, "SpareTypeBox");
    for (const ParmTypeEntry& entry : parmTypeTable) {
        typeBox->addItem(tr(entry.label));
    }
    addPair(3, TypeRow, new QLabel(tr("Type")), typeBox);
    folderTypeBox = named(new QComboBox, "SpareFolderTypeBox");
    folderTypeBox->addItems({tr("Tabs"), tr("Simple"), tr("Collapsible")});
    addPair(4, FolderTypeRow, new QLabel(tr("Folder Type")), folderTypeBox);

    QHBoxLayout* defaults = nullptr;
    defaultRow = fieldRow(defaults);
    defaults->setContentsMargins(0, 0, 0, 0);
    for (size_t component = 0; component < defaultEdits.size(); ++component) {
        defaultEdits[component] = new QLineEdit;
        defaultEdits[component]->setObjectName(QStringLiteral("SpareDefault%1").arg(component));
        makeStretchable(defaultEdits[component]);
        defaults->addWidget(defaultEdits[component], 1);
    }
    defaultToggle = named(new QCheckBox, "SpareDefaultToggle");
    defaults->addWidget(defaultToggle, 0);
    defaultMenuBox = named(new QComboBox, "SpareDefaultMenu");
    defaults->addWidget(defaultMenuBox, 1);
    addPair(5, DefaultRow, new QLabel(tr("Default")), defaultRow);

    rangeBox = named(new QCheckBox(tr("Range")), "SpareRangeBox");
    QHBoxLayout* range = nullptr;
    rangeRow = fieldRow(range);
    range->setContentsMargins(0, 0, 0, 0);
    QIcon lockIcon;
    lockIcon.addFile(QStringLiteral(":/icons/parm_lock_open.svg"), QSize(), QIcon::Normal, QIcon::Off);
    lockIcon.addFile(QStringLiteral(":/icons/parm_lock_closed.svg"), QSize(), QIcon::Normal, QIcon::On);
    const auto lock = [&lockIcon, this](const char* name) {
        auto* button = new QToolButton;
        button->setObjectName(QLatin1String(name));
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setIcon(lockIcon);
        button->setToolTip(tr(
            "Strict: the value cannot go beyond this limit (otherwise the limit is only the slider range)"));
        return button;
    };
    const auto limit = [this](const char* name) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        makeStretchable(edit);
        edit->setValidator(floatValidator);
        return edit;
    };
    minLock = lock("SpareMinLock");
    minEdit = limit("SpareMinEdit");
    maxEdit = limit("SpareMaxEdit");
    maxLock = lock("SpareMaxLock");
    range->addWidget(minLock);
    range->addWidget(minEdit, 1);
    range->addWidget(maxEdit, 1);
    range->addWidget(maxLock);
    addPair(6, RangeRow, rangeBox, rangeRow);
    grid->setRowMinimumHeight(7, 8);

    optionsLabel = new QLabel(tr("Interface Options"));
    grid->addWidget(optionsLabel, 8, 0, 1, 2);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 9, 0, 1, 2);
    joinBox = named(new QCheckBox(tr("Horizontally Join to Next Parameter")), "SpareJoinBox");
    grid->addWidget(joinBox, 10, 0, 1, 2);
    paneRows[JoinRow] = {joinBox, nullptr};
    const auto condition = [](const char* name) {
        auto* edit = new QLineEdit;
        edit->setObjectName(QLatin1String(name));
        edit->setPlaceholderText(QStringLiteral("{ parm == 0 }"));
        return edit;
    };
    disableEdit = condition("SpareDisableWhen");
    addPair(11, DisableRow, new QLabel(tr("Disable When")), disableEdit);
    hideEdit = condition("SpareHideWhen");
    addPair(12, HideRow, new QLabel(tr("Hide When")), hideEdit);
    grid->setRowStretch(13, 1);

    connect(nameEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&text](ParmDescription& d) { d.name = text.trimmed(); }); });
    connect(labelEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&text](ParmDescription& d) { d.label = text; }); });
    connect(labelBox, &QCheckBox::toggled, this, [this](bool checked) {
        edit([this, checked](ParmDescription& d) {
            d.labelNone = !checked;
            labelEdit->setEnabled(checked);
        });
    });
    connect(typeBox, &QComboBox::activated, this, [this](int index) { typeActivated(index); });
    connect(folderTypeBox, &QComboBox::activated, this,
            [this](int index) { edit([index](ParmDescription& d) { d.folderType = index; }); });
    for (int component = 0; component < static_cast<int>(defaultEdits.size()); ++component) {
        connect(defaultEdits[component], &QLineEdit::textEdited, this,
                [this, component](const QString& text) { defaultEdited(component, text); });
    }
    connect(defaultToggle, &QCheckBox::toggled, this, [this](bool checked) {
        edit([checked](ParmDescription& d) { d.defaults[0] = checked ? 1 : 0; });
    });
    connect(defaultMenuBox, &QComboBox::activated, this,
            [this](int index) { edit([index](ParmDescription& d) { d.defaults[0] = std::max(index, 0); }); });
    connect(rangeBox, &QCheckBox::toggled, this, [this](bool checked) {
        edit([this, checked](ParmDescription& d) {
            d.hasRange = checked;
            for (QWidget* widget : std::initializer_list<QWidget*>{minEdit, maxEdit, minLock, maxLock}) {
                widget->setEnabled(checked);
            }
        });
    });
    connect(minEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&text](ParmDescription& d) { d.min = numberOf(text); }); });
    connect(maxEdit, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&text](ParmDescription& d) { d.max = numberOf(text); }); });
    connect(minLock, &QToolButton::toggled, this,
            [this](bool checked) { edit([checked](ParmDescription& d) { d.minStrict = checked; }); });
    connect(maxLock, &QToolButton::toggled, this,
            [this](bool checked) { edit([checked](ParmDescription& d) { d.maxStrict = checked; }); });
    connect(joinBox, &QCheckBox::toggled, this,
            [this](bool checked) { edit([checked](ParmDescription& d) { d.joinNext = checked; }); });
    connect(disableEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&text](ParmDescription& d) { d.disableWhen = text.trimmed(); });
    });
    connect(hideEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        edit([&text](ParmDescription& d) { d.hideWhen = text.trimmed(); });
    });
    return tab;
}

QWidget* SpareParmsDialog::buildMenuTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    menuTable = new QTableWidget(0, 2);
    menuTable->setObjectName(QStringLiteral("SpareMenuTable"));
    menuTable->setHorizontalHeaderLabels({tr("Token"), tr("Label")});
    menuTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    menuTable->verticalHeader()->hide();
    menuTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    menuTable->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(menuTable, 1);
    auto* buttons = new QHBoxLayout;
    const auto button = [buttons](const QString& text, const QString& tip, const char* name) {
        auto* toolButton = new QToolButton;
        toolButton->setObjectName(QLatin1String(name));
        toolButton->setText(text);
        toolButton->setToolTip(tip);
        buttons->addWidget(toolButton);
        return toolButton;
    };
    QToolButton* add = button(QStringLiteral("+"), tr("Add a menu item"), "SpareMenuAdd");
    QToolButton* remove =
        button(QStringLiteral("\u2212"), tr("Remove the selected menu item"), "SpareMenuRemove");
    QToolButton* up = button({}, tr("Move the selected menu item up"), "SpareMenuUp");
    up->setArrowType(Qt::UpArrow);
    QToolButton* down = button({}, tr("Move the selected menu item down"), "SpareMenuDown");
    down->setArrowType(Qt::DownArrow);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(add, &QToolButton::clicked, this, [this] { addMenuItem(); });
    connect(remove, &QToolButton::clicked, this, [this] { removeMenuItem(); });
    connect(up, &QToolButton::clicked, this, [this] { moveMenuItem(-1); });
    connect(down, &QToolButton::clicked, this, [this] { moveMenuItem(1); });
    connect(menuTable, &QTableWidget::itemChanged, this, [this] { menuCellChanged(); });
    return tab;
}

void SpareParmsDialog::setRowVisible(int row, bool visible) {
    const auto& [left, right] = paneRows[static_cast<size_t>(row)];
    left->setVisible(visible);
    if (right != nullptr) {
        right->setVisible(visible);
    }
}

void SpareParmsDialog::showCurrent() {
    if (loading) {
        return;
    }
    loading = true;
    const ParmDescription* description = descriptionOf(parmTree->currentItem());
    const bool editable = description != nullptr && description->spare;
    for (int row = 0; row < static_cast<int>(paneRows.size()); ++row) {
        setRowVisible(row, description != nullptr);
    }
    optionsLabel->setVisible(description != nullptr);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{nameEdit, labelBox, labelEdit, typeBox, folderTypeBox, defaultRow,
                                         rangeBox, rangeRow, joinBox, disableEdit, hideEdit}) {
        widget->setEnabled(editable);
    }
    if (description == nullptr) {
        hintLabel->setText(
            tr("Select a parameter, or add one from Create Parameters: it is added after the selected "
               "parameter or into the selected folder."));
        hintLabel->show();
        descriptionTabs->setTabEnabled(1, false);
        descriptionTabs->setCurrentIndex(0);
        loading = false;
        return;
    }
    const ParmKind kind = description->kind;
    const bool folder = kind == ParmKind::Folder;
    hintLabel->setText(editable ? QString()
                                : tr("Parameter of the node: it cannot be changed. Spare parameters can be "
                                     "added after it%1.")
                                      .arg(folder ? tr(" or into this folder") : QString()));
    hintLabel->setVisible(!editable);

    nameEdit->setText(description->name);
    labelBox->setChecked(!description->labelNone);
    labelEdit->setText(description->label);
    labelEdit->setEnabled(editable && !description->labelNone);
    setRowVisible(LabelRow, kind != ParmKind::Separator);
    labelBox->setVisible(!folder && kind != ParmKind::Separator);
    if (auto* model = qobject_cast<QStandardItemModel*>(typeBox->model())) {
        model->item(kFolderRow)->setEnabled(folder);
    }
    typeBox->setPlaceholderText(description->typeLabel);
    typeBox->setCurrentIndex(typeRowOf(*description));
    typeBox->setEnabled(editable && !folder);
    setRowVisible(FolderTypeRow, folder);
    folderTypeBox->setCurrentIndex(description->folderType);

    setRowVisible(DefaultRow, editable && hasDefaults(kind));
    showDefaults(*description);
    const bool ranged = kind == ParmKind::Float || kind == ParmKind::Int;
    setRowVisible(RangeRow, ranged);
    rangeBox->setChecked(description->hasRange);
    minEdit->setText(QString::number(description->min, 'g', 10));
    maxEdit->setText(QString::number(description->max, 'g', 10));
    minLock->setChecked(description->minStrict);
    maxLock->setChecked(description->maxStrict);
    for (QWidget* widget : std::initializer_list<QWidget*>{minEdit, maxEdit, minLock, maxLock}) {
        widget->setEnabled(editable && description->hasRange);
    }
    setRowVisible(JoinRow, !folder);
    joinBox->setChecked(description->joinNext);
    disableEdit->setText(description->disableWhen);
    hideEdit->setText(description->hideWhen);

    descriptionTabs->setTabEnabled(1, editable && kind == ParmKind::Menu);
    if (!descriptionTabs->isTabEnabled(descriptionTabs->currentIndex())) {
        descriptionTabs->setCurrentIndex(0);
    }
    showMenu(*description);
    loading = false;
}

void SpareParmsDialog::showDefaults(const ParmDescription& description) {
    const bool wasLoading = std::exchange(loading, true);
    const ParmKind kind = description.kind;
    const bool text = isTextKind(kind);
    for (int component = 0; component < static_cast<int>(defaultEdits.size()); ++component) {
        QLineEdit* editor = defaultEdits[static_cast<size_t>(component)];
        editor->setVisible((kind == ParmKind::Float || kind == ParmKind::Int || text) &&
                           component < description.size);
        editor->setValidator(text ? nullptr : (kind == ParmKind::Int ? intValidator : floatValidator));
        editor->setText(text ? description.stringDefaults[component]
                             : QString::number(description.defaults[component], 'g', 10));
    }
    defaultToggle->setVisible(kind == ParmKind::Toggle);
    defaultToggle->setChecked(description.defaults[0] != 0);
    defaultMenuBox->setVisible(kind == ParmKind::Menu);
    defaultMenuBox->clear();
    for (const MenuChoice& choice : description.menu) {
        defaultMenuBox->addItem(choice.label.isEmpty() ? choice.token : choice.label);
    }
    if (!description.menu.isEmpty()) {
        defaultMenuBox->setCurrentIndex(std::clamp(static_cast<int>(description.defaults[0]), 0,
                                                   static_cast<int>(description.menu.size()) - 1));
    }
    loading = wasLoading;
}

void SpareParmsDialog::showMenu(const ParmDescription& description) {
    const bool wasLoading = std::exchange(loading, true);
    menuTable->setRowCount(0);
    if (description.kind == ParmKind::Menu) {
        menuTable->setRowCount(static_cast<int>(description.menu.size()));
        for (int row = 0; row < menuTable->rowCount(); ++row) {
            menuTable->setItem(row, 0, new QTableWidgetItem(description.menu[row].token));
            menuTable->setItem(row, 1, new QTableWidgetItem(description.menu[row].label));
        }
    }
    loading = wasLoading;
}

ParmDescription* SpareParmsDialog::editedDescription() {
    if (loading) {
        return nullptr;
    }
    ParmDescription* description = descriptionOf(parmTree->currentItem());
    return description != nullptr && description->spare ? description : nullptr;
}

void SpareParmsDialog::edit(const std::function<void(ParmDescription&)>& change) {
    ParmDescription* description = editedDescription();
    if (description == nullptr) {
        return;
    }
    change(*description);
    refreshItem(parmTree->currentItem());
    dirty = true;
    updateState();
}

void SpareParmsDialog::typeActivated(int typeIndex) {
    edit([this, typeIndex](ParmDescription& description) {
        if (typeIndex < 0 || typeIndex >= static_cast<int>(parmTypeTable.size()) ||
            parmTypeTable[typeIndex].kind == ParmKind::Folder) {
            return;
        }
        description.kind = parmTypeTable[typeIndex].kind;
        description.size = parmTypeTable[typeIndex].size;
        showCurrent();
    });
}

void SpareParmsDialog::defaultEdited(int component, const QString& text) {
    edit([component, &text](ParmDescription& description) {
        if (isTextKind(description.kind)) {
            description.stringDefaults[component] = text;
        } else {
            description.defaults[component] = numberOf(text);
        }
    });
}

void SpareParmsDialog::menuEdited(ParmDescription& description, int selectRow) {
    showMenu(description);
    if (selectRow >= 0) {
        menuTable->setCurrentCell(selectRow, 0);
    }
    showDefaults(description);
    dirty = true;
    updateState();
}

void SpareParmsDialog::addMenuItem() {
    ParmDescription* description = editedDescription();
    if (description == nullptr || description->kind != ParmKind::Menu) {
        return;
    }
    const auto taken = [description](const QString& token) {
        return std::any_of(description->menu.cbegin(), description->menu.cend(),
                           [&token](const MenuChoice& choice) { return choice.token == token; });
    };
    int number = static_cast<int>(description->menu.size()) + 1;
    while (taken(QStringLiteral("item%1").arg(number))) {
        ++number;
    }
    description->menu.append({QStringLiteral("item%1").arg(number), tr("Item %1").arg(number)});
    menuEdited(*description, static_cast<int>(description->menu.size()) - 1);
}

void SpareParmsDialog::removeMenuItem() {
    ParmDescription* description = editedDescription();
    const int row = menuTable->currentRow();
    if (description == nullptr || row < 0 || row >= description->menu.size()) {
        return;
    }
    description->menu.removeAt(row);
    menuEdited(*description, std::min(row, static_cast<int>(description->menu.size()) - 1));
}

void SpareParmsDialog::moveMenuItem(int step) {
    ParmDescription* description = editedDescription();
    const int row = menuTable->currentRow();
    const int target = row + step;
    if (description == nullptr || row < 0 || row >= description->menu.size() || target < 0 ||
        target >= description->menu.size()) {
        return;
    }
    description->menu.swapItemsAt(row, target);
    menuEdited(*description, target);
}

void SpareParmsDialog::menuCellChanged() {
    ParmDescription* description = editedDescription();
    if (description == nullptr || description->kind != ParmKind::Menu) {
        return;
    }
    const auto cell = [this](int row, int column) {
        const QTableWidgetItem* item = menuTable->item(row, column);
        return item != nullptr ? item->text().trimmed() : QString();
    };
    description->menu.clear();
    for (int row = 0; row < menuTable->rowCount(); ++row) {
        description->menu.append({cell(row, 0), cell(row, 1)});
    }
    showDefaults(*description);
    dirty = true;
    updateState();
}

void SpareParmsDialog::filterTypes(const QString& text) {
    for (int row = 0; row < typeList->count(); ++row) {
        QListWidgetItem* item = typeList->item(row);
        item->setHidden(!item->text().contains(text, Qt::CaseInsensitive));
    }
}

void SpareParmsDialog::typeDoubleClicked(QListWidgetItem* row) {
    const int type = row->data(Qt::UserRole).toInt();
    QTreeWidgetItem* current = parmTree->currentItem();
    if (current == nullptr || current == rootItem) {
        addParameter(type, rootItem, -1);
        return;
    }
    const ParmDescription* description = descriptionOf(current);
    if (description != nullptr && description->kind == ParmKind::Folder) {
        addParameter(type, current, -1);
        return;
    }
    QTreeWidgetItem* parent = current->parent();
    addParameter(type, parent, parent->indexOfChild(current) + 1);
}

void SpareParmsDialog::addParameter(int typeIndex, QTreeWidgetItem* parent, int position) {
    if (parent != rootItem) {
        const ParmDescription* folder = descriptionOf(parent);
        if (folder == nullptr || folder->kind != ParmKind::Folder) {
            return;
        }
    }
    if (typeIndex < 0 || typeIndex >= static_cast<int>(parmTypeTable.size())) {
        return;
    }
    ParmDescription description;
    description.spare = true;
    description.kind = parmTypeTable[typeIndex].kind;
    description.size = parmTypeTable[typeIndex].size;
    switch (description.kind) {
        case ParmKind::Separator:
            description.name = uniqueName(QStringLiteral("sepparm"), false);
            break;
        case ParmKind::Label:
            description.name = uniqueName(QStringLiteral("labelparm"), false);
            description.label = tr("Label");
            break;
        case ParmKind::Folder:
            description.name = uniqueName(QStringLiteral("folder"), true);
            description.label = tr("Folder Name");
            break;
        default:
            description.name = uniqueName(QStringLiteral("newparameter"), false);
            description.label = tr("Label");
            break;
    }
    QTreeWidgetItem* item = insertItem(parent, position, description);
    normalize(parent);
    parent->setExpanded(true);
    parmTree->setCurrentItem(item);
    parmTree->scrollToItem(item);
    dirty = true;
    updateState();
    nameEdit->setFocus();
    nameEdit->selectAll();
}

QTreeWidgetItem* SpareParmsDialog::insertItem(QTreeWidgetItem* parent, int position,
                                              const ParmDescription& description) {
    const int id = nextId++;
    descriptions.insert(id, description);
    auto* item = new QTreeWidgetItem;
    item->setData(0, Qt::UserRole, id);
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (description.kind == ParmKind::Folder) {
        flags |= Qt::ItemIsDropEnabled;
    }
    if (description.spare) {
        flags |= Qt::ItemIsDragEnabled;
    }
    item->setFlags(flags);
    if (position < 0 || position >= parent->childCount()) {
        parent->addChild(item);
    } else {
        parent->insertChild(position, item);
    }
    refreshItem(item);
    return item;
}

void SpareParmsDialog::refreshItem(QTreeWidgetItem* item) {
    const ParmDescription* description = descriptionOf(item);
    if (description == nullptr) {
        return;
    }
    if (description->kind == ParmKind::Separator) {
        item->setText(0, QStringLiteral("\u2014\u2014 (%1)").arg(description->name));
    } else if (description->kind == ParmKind::Folder) {
        item->setText(0, description->label);
    } else if (!description->label.isEmpty()) {
        item->setText(0, QStringLiteral("%1 (%2)").arg(description->label, description->name));
    } else {
        item->setText(0, description->name);
    }
    item->setToolTip(0, description->spare
                            ? tr("Spare parameter: %1").arg(description->name)
                            : tr("Node parameter: %1 (%2)").arg(description->name, description->typeLabel));
}

ParmDescription* SpareParmsDialog::descriptionOf(QTreeWidgetItem* item) {
    if (item == nullptr) {
        return nullptr;
    }
    const auto found = descriptions.find(item->data(0, Qt::UserRole).toInt());
    return found == descriptions.end() ? nullptr : &found.value();
}

QStringList SpareParmsDialog::namesOf(const ParmDescription& description) {
    QStringList names{description.name};
    if ((description.kind == ParmKind::Float || description.kind == ParmKind::Int) && description.size >= 2) {
        for (int component = 0; component < description.size && component < 4; ++component) {
            names.append(description.name + QLatin1String(kComponentSuffixes[component]));
        }
    }
    if (description.kind == ParmKind::Folder) {
        names.append(description.name + QStringLiteral("_folders"));
    }
    return names;
}

QString SpareParmsDialog::uniqueName(const QString& base, bool numberFirst) const {
    QSet<QString> taken = reservedNames;
    for (const ParmDescription& description : descriptions) {
        if (description.spare) {
            for (const QString& name : namesOf(description)) {
                taken.insert(name);
            }
        }
    }
    const auto isFree = [&taken](const QString& candidate) {
        if (taken.contains(candidate) || taken.contains(candidate + QStringLiteral("_folders"))) {
            return false;
        }
        for (const char* suffix : kComponentSuffixes) {
            if (taken.contains(candidate + QLatin1String(suffix))) {
                return false;
            }
        }
        return true;
    };
    if (!numberFirst && isFree(base)) {
        return base;
    }
    for (int number = numberFirst ? 0 : 2;; ++number) {
        const QString candidate = base + QString::number(number);
        if (isFree(candidate)) {
            return candidate;
        }
    }
}

void SpareParmsDialog::readParmDescriptions(const QString& select) {
    loading = true;
    parmTree->clear();
    parmTree->invisibleRootItem()->setFlags(Qt::ItemIsEnabled);
    descriptions.clear();
    reservedNames.clear();
    // Built apart from the view, which would lay itself out again at every insertion.
    rootItem = new QTreeWidgetItem(QStringList{QStringLiteral("root")});
    rootItem->setData(0, Qt::UserRole, -1);
    rootItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
    const std::vector<ZV_ParmInfo> records = parmInfos(session, node);
    const QHash<QString, QJsonObject> spareJson = spareObjects(session, nodePath);
    QHash<int, QTreeWidgetItem*> folderItems;
    QList<QTreeWidgetItem*> expanded;
    QSet<QTreeWidgetItem*> expanding;
    QTreeWidgetItem* selected = rootItem;
    const auto parentIsSpare = [&records](const ZV_ParmInfo& record) {
        return record.parentId >= 0 && record.parentId < static_cast<int>(records.size()) &&
               records[static_cast<size_t>(record.parentId)].spare;
    };
    for (const ZV_ParmInfo& record : records) {
        const QString name = engineString(session, record.nameHandle);
        if (!record.spare && !(record.isInstanceChild && parentIsSpare(record))) {
            reservedNames.insert(name);
            if (isVectorType(record.type) && record.size >= 2) {
                for (int component = 0; component < std::min(record.size, 4); ++component) {
                    reservedNames.insert(name + QLatin1Char("xyzw"[component]));
                    reservedNames.insert(name + QLatin1Char("rgba"[component]));
                }
            }
        }
        if (record.isInstanceChild) {
            continue;
        }
        QTreeWidgetItem* parent = folderItems.value(record.parentId, rootItem);
        if (record.type == ZV_PARMTYPE_FOLDERSET || record.type == ZV_PARMTYPE_SWITCHER) {
            folderItems.insert(record.id, parent);
            continue;
        }
        ParmDescription description = describeParm(session, record, name);
        if (record.spare) {
            description.spare = true;
            description.engineName = name;
            if (description.kind == ParmKind::Menu && record.choiceCount > 0) {
                description.menu = recordMenu(session, node, record);
            }
            const QJsonObject object = spareJson.value(name);
            if (!object.isEmpty()) {
                applyOverrides(description, object);
            }
        }
        QTreeWidgetItem* item = insertItem(parent, -1, description);
        if (record.type == ZV_PARMTYPE_FOLDER) {
            folderItems.insert(record.id, item);
        }
        if (record.spare) {
            for (QTreeWidgetItem* ancestor = parent; ancestor != nullptr && !expanding.contains(ancestor);
                 ancestor = ancestor->parent()) {
                expanding.insert(ancestor);
                expanded.append(ancestor);
            }
            if (name == select) {
                selected = item;
            }
        }
    }
    // Coloured before the view holds the items, which would repaint each one.
    updateState();
    parmTree->addTopLevelItem(rootItem);
    rootItem->setExpanded(true);
    for (QTreeWidgetItem* item : std::as_const(expanded)) {
        item->setExpanded(true);
    }
    parmTree->setCurrentItem(selected);
    dirty = false;
    loading = false;
    showCurrent();
    updateState();
}

void SpareParmsDialog::normalize(QTreeWidgetItem* item) {
    QList<QTreeWidgetItem*> fixed;
    QList<QTreeWidgetItem*> spares;
    for (int child = 0; child < item->childCount(); ++child) {
        QTreeWidgetItem* childItem = item->child(child);
        const ParmDescription* description = descriptionOf(childItem);
        (description != nullptr && description->spare ? spares : fixed).append(childItem);
        normalize(childItem);
    }
    const QList<QTreeWidgetItem*> order = fixed + spares;
    bool unchanged = true;
    for (int child = 0; child < order.size() && unchanged; ++child) {
        unchanged = item->child(child) == order[child];
    }
    if (unchanged) {
        return;
    }
    QList<QTreeWidgetItem*> expanded;
    const std::function<void(QTreeWidgetItem*)> collect = [&expanded, &collect](QTreeWidgetItem* parent) {
        for (int child = 0; child < parent->childCount(); ++child) {
            if (parent->child(child)->isExpanded()) {
                expanded.append(parent->child(child));
            }
            collect(parent->child(child));
        }
    };
    collect(item);
    QTreeWidgetItem* current = parmTree->currentItem();
    const bool wasLoading = std::exchange(loading, true);
    item->takeChildren();
    item->addChildren(order);
    for (QTreeWidgetItem* expandedItem : expanded) {
        expandedItem->setExpanded(true);
    }
    parmTree->setCurrentItem(current);
    loading = wasLoading;
}

void SpareParmsDialog::eraseDescriptions(QTreeWidgetItem* item) {
    descriptions.remove(item->data(0, Qt::UserRole).toInt());
    for (int child = 0; child < item->childCount(); ++child) {
        eraseDescriptions(item->child(child));
    }
}

void SpareParmsDialog::removeCurrent() {
    QTreeWidgetItem* item = parmTree->currentItem();
    const ParmDescription* description = descriptionOf(item);
    if (description == nullptr || !description->spare) {
        return;
    }
    eraseDescriptions(item);
    QTreeWidgetItem* parent = item->parent();
    const int index = parent->indexOfChild(item);
    QTreeWidgetItem* next = index + 1 < parent->childCount() ? parent->child(index + 1)
                            : index > 0                      ? parent->child(index - 1)
                                                             : parent;
    loading = true;
    delete item;
    loading = false;
    parmTree->setCurrentItem(next);
    showCurrent();
    dirty = true;
    updateState();
}

QString SpareParmsDialog::problemOf(const ParmDescription& description, const QHash<QString, int>& counts,
                                    const QList<const ParmDescription*>& spareRamps) const {
    static const QRegularExpression validName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!validName.match(description.name).hasMatch()) {
        return tr("Invalid parameter name \"%1\": use Latin letters, digits and '_', not starting with a "
                  "digit.")
            .arg(description.name);
    }
    for (const QString& name : namesOf(description)) {
        if (reservedNames.contains(name)) {
            return tr("Name \"%1\" is already used by a parameter of the node.").arg(name);
        }
        if (counts.value(name) >= 2) {
            return tr("Name \"%1\" is used by more than one parameter.").arg(name);
        }
    }
    if (isRamp(description)) {
        for (const QString& reserved : reservedNames) {
            if (isRampKeyName(description.name, reserved)) {
                return tr("Name \"%1\" of the node is a key name of ramp \"%2\".")
                    .arg(reserved, description.name);
            }
        }
    }
    // Only a ramp's own check needs every other name; the others need only the ramps.
    const auto others = [this, &description, &spareRamps] {
        QList<const ParmDescription*> list;
        if (!isRamp(description)) {
            list = spareRamps;
        } else {
            for (const ParmDescription& other : descriptions) {
                list.append(&other);
            }
        }
        return list;
    }();
    for (const ParmDescription* other : others) {
        if (!other->spare || other == &description) {
            continue;
        }
        for (const QString& name : namesOf(*other)) {
            if (isRamp(description) && isRampKeyName(description.name, name)) {
                return tr("Name \"%1\" is a key name of ramp \"%2\".").arg(name, description.name);
            }
            if (isRamp(*other) && isRampKeyName(other->name, description.name)) {
                return tr("Name \"%1\" is a key name of ramp \"%2\".").arg(description.name, other->name);
            }
        }
    }
    if ((description.kind == ParmKind::Float || description.kind == ParmKind::Int) && description.hasRange &&
        description.min > description.max) {
        return tr("\"%1\": the range minimum is greater than the maximum.").arg(description.name);
    }
    if (description.kind == ParmKind::Menu) {
        if (description.menu.isEmpty()) {
            return tr("\"%1\": an ordered menu needs at least one item (Menu tab).").arg(description.name);
        }
        QSet<QString> tokens;
        for (const MenuChoice& choice : description.menu) {
            if (choice.token.isEmpty() || tokens.contains(choice.token)) {
                return tr("\"%1\": menu tokens must be non-empty and unique (Menu tab).")
                    .arg(description.name);
            }
            tokens.insert(choice.token);
        }
    }
    return {};
}

QString SpareParmsDialog::updateState() {
    QHash<QString, int> counts;
    QList<const ParmDescription*> spareRamps;
    for (const ParmDescription& description : std::as_const(descriptions)) {
        if (description.spare) {
            for (const QString& name : namesOf(description)) {
                ++counts[name];
            }
            if (isRamp(description)) {
                spareRamps.append(&description);
            }
        }
    }
    QString message;
    const QColor spareColor = parmTree->palette().color(QPalette::Text);
    const std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* item) {
        if (const ParmDescription* description = descriptionOf(item)) {
            const QString problem =
                description->spare ? problemOf(*description, counts, spareRamps) : QString();
            if (message.isEmpty()) {
                message = problem;
            }
            item->setForeground(0, !problem.isEmpty()   ? QColor(224, 64, 64)
                                   : description->spare ? spareColor
                                                        : QColor(150, 150, 150));
        }
        for (int child = 0; child < item->childCount(); ++child) {
            visit(item->child(child));
        }
    };
    visit(rootItem);
    errorLabel->setText(message);
    applyButton->setEnabled(dirty && message.isEmpty());
    discardButton->setEnabled(dirty);
    acceptButton->setEnabled(message.isEmpty());
    return message;
}

void SpareParmsDialog::accepting() {
    if (!dirty || apply()) {
        accept();
    }
}

void SpareParmsDialog::warn(const QString& text) {
    QMessageBox::warning(this, windowTitle(), text, QMessageBox::Ok);
}

QString SpareParmsDialog::callResultText() const {
    int32_t length = 0;
    if (zvGetStatusStringBufLength(session, ZV_STATUSTYPE_CALL_RESULT, ZV_STATUSVERBOSITY_ERRORS, &length) !=
            ZV_RESULT_SUCCESS ||
        length < 1) {
        return {};
    }
    QByteArray buffer(length, '\0');
    if (zvGetStatusString(session, ZV_STATUSTYPE_CALL_RESULT, buffer.data(), length) != ZV_RESULT_SUCCESS) {
        return {};
    }
    return QString::fromUtf8(buffer.constData());
}

QHash<QString, int> SpareParmsDialog::spareParmIds() {
    QHash<QString, int> ids;
    for (const ZV_ParmInfo& record : parmInfos(session, node)) {
        if (record.spare) {
            const QString name = engineString(session, record.nameHandle);
            if (!ids.contains(name)) {
                ids.insert(name, record.id);
            }
        }
    }
    return ids;
}

int SpareParmsDialog::folderParmId(const QString& name) {
    for (const ZV_ParmInfo& record : parmInfos(session, node)) {
        if (record.type == ZV_PARMTYPE_FOLDER && engineString(session, record.nameHandle) == name) {
            return record.id;
        }
    }
    return -1;
}

QString SpareParmsDialog::addedName(const ParmDescription& description) const {
    return tempNames.value(description.engineName, description.name);
}

bool SpareParmsDialog::apply() {
    const QString problem = updateState();
    if (!problem.isEmpty()) {
        warn(problem);
        return false;
    }
    // One read of the list gives the names to avoid and the ids of the first rename pass.
    QSet<QString> takenNames;
    QHash<QString, int> ids;
    for (const ZV_ParmInfo& record : parmInfos(session, node)) {
        const QString name = engineString(session, record.nameHandle);
        takenNames.insert(name);
        if (record.spare && !ids.contains(name)) {
            ids.insert(name, record.id);
        }
    }
    for (const ParmDescription& description : std::as_const(descriptions)) {
        takenNames.insert(description.name);
    }
    tempNames.clear();
    renameToTemporaryNames(takenNames, ids);
    const QHash<QString, SavedValue> savedValues = saveValues();
    if (zvRemoveSpareParms(session, node) != ZV_RESULT_SUCCESS) {
        warn(tr("Cannot remove spare parameters: %1").arg(callResultText()));
        return false;
    }
    failures.clear();
    addSpareTree(rootItem);
    restoreAll(savedValues);
    QHash<QString, QString> finalNames;
    renameToFinalNames(finalNames);
    spareParmsRenamed(session, node, finalNames);
    const ParmDescription* current = descriptionOf(parmTree->currentItem());
    readParmDescriptions(current != nullptr ? current->name : QString());
    if (onApplied) {
        onApplied();
    }
    if (!failures.isEmpty()) {
        warn(tr("Some parameters were not created:\n%1").arg(failures.join(QLatin1Char('\n'))));
    }
    return failures.isEmpty();
}

// Renames only change names, so one read of the ids serves the whole pass.
void SpareParmsDialog::renameToTemporaryNames(const QSet<QString>& takenNames, QHash<QString, int> ids) {
    int counter = 0;
    for (const ParmDescription& description : std::as_const(descriptions)) {
        if (!description.spare || description.engineName.isEmpty() ||
            description.name == description.engineName) {
            continue;
        }
        QString candidate;
        do {
            candidate = QStringLiteral("zv_rename_tmp%1").arg(counter++);
        } while (takenNames.contains(candidate) || takenNames.contains(candidate + QLatin1Char('x')));
        const int id = ids.value(description.engineName, -1);
        if (id < 0 ||
            zvRenameSpareParm(session, node, id, candidate.toUtf8().constData()) != ZV_RESULT_SUCCESS) {
            continue;
        }
        tempNames.insert(description.engineName, candidate);
        ids.remove(description.engineName);
        ids.insert(candidate, id);
    }
}

void SpareParmsDialog::renameToFinalNames(QHash<QString, QString>& finalNames) {
    QHash<QString, int> ids = spareParmIds();
    for (const ParmDescription& description : std::as_const(descriptions)) {
        if (!description.spare || !tempNames.contains(description.engineName)) {
            continue;
        }
        const QString temporary = tempNames.value(description.engineName);
        const int id = ids.value(temporary, -1);
        if (id >= 0 && zvRenameSpareParm(session, node, id, description.name.toUtf8().constData()) ==
                           ZV_RESULT_SUCCESS) {
            finalNames.insert(description.engineName, description.name);
            ids.remove(temporary);
            ids.insert(description.name, id);
        } else {
            failures.append(tr("%1: cannot rename: %2").arg(description.name, callResultText()));
        }
    }
}

QHash<QString, SavedValue> SpareParmsDialog::saveValues() {
    QHash<QString, SavedValue> savedValues;
    const std::vector<ZV_ParmInfo> records = parmInfos(session, node);
    const ValueArrays arrays = readValueArrays();
    for (const ZV_ParmInfo& record : records) {
        const ParmKind kind = kindOfRecord(record);
        if (!record.spare || !isSavedKind(kind)) {
            continue;
        }
        const QString name = engineString(session, record.nameHandle);
        SavedValue saved = readValues(record, kind, arrays);
        if (isRampKind(kind)) {
            for (const ZV_ParmInfo& point : records) {
                const ParmKind pointType = pointKind(point);
                if (point.isInstanceChild && point.parentId == record.id && pointType != ParmKind::Other) {
                    saved.children.insert(engineString(session, point.nameHandle).mid(name.size()),
                                          readValues(point, pointType, arrays));
                }
            }
        }
        savedValues.insert(name, saved);
    }
    return savedValues;
}

QHash<QString, ZV_ParmInfo> SpareParmsDialog::spareRecords() {
    QHash<QString, ZV_ParmInfo> records;
    for (const ZV_ParmInfo& record : parmInfos(session, node)) {
        if (record.spare) {
            records.insert(engineString(session, record.nameHandle), record);
        }
    }
    return records;
}

// Ramps come back first: the points their counts create move the values of every later
// parameter, so the others are placed from a read taken after them.
void SpareParmsDialog::restoreAll(const QHash<QString, SavedValue>& savedValues) {
    const auto savedFor = [this, &savedValues](const ParmDescription& description) -> const SavedValue* {
        if (!description.spare || description.engineName.isEmpty()) {
            return nullptr;
        }
        const auto saved = savedValues.find(tempNames.value(description.engineName, description.engineName));
        if (saved == savedValues.end() ||
            (saved->kind != description.kind && !(isTextKind(saved->kind) && isTextKind(description.kind)))) {
            return nullptr;
        }
        return &saved.value();
    };
    for (const ParmDescription& description : std::as_const(descriptions)) {
        const SavedValue* saved = savedFor(description);
        if (saved != nullptr && isRamp(description)) {
            restoreRamp(*saved, addedName(description));
        }
    }
    const QHash<QString, ZV_ParmInfo> addedParms = spareRecords();
    PendingValues pending;
    for (const ParmDescription& description : std::as_const(descriptions)) {
        const SavedValue* saved = savedFor(description);
        const auto record = addedParms.find(addedName(description));
        if (saved == nullptr || isRamp(description) || record == addedParms.end()) {
            continue;
        }
        SavedValue copy = *saved;
        copy.kind = description.kind;
        restoreValues(copy, *record, &pending);
    }
    writePending(pending);
}

void SpareParmsDialog::restoreRamp(const SavedValue& saved, const QString& added) {
    const QHash<QString, ZV_ParmInfo> before = spareRecords();
    const auto ramp = before.find(added);
    if (ramp == before.end()) {
        return;
    }
    const int32_t points = saved.ints.value(0, 0);
    zvSetParmIntValues(session, node, &points, ramp->intValueStart, 1);
    // The points go after the ramp, which keeps its id.
    for (const ZV_ParmInfo& point : parmInfos(session, node)) {
        if (!point.isInstanceChild || point.parentId != ramp->id) {
            continue;
        }
        const auto child = saved.children.find(engineString(session, point.nameHandle).mid(added.size()));
        if (child != saved.children.end()) {
            restoreValues(*child, point, nullptr);
        }
    }
}

// Adjacent positions go in one call.
template <typename Value, typename Write>
void writeRuns(const std::map<int, Value>& values, const Write& write) {
    std::vector<Value> run;
    int start = 0;
    for (const auto& [position, value] : values) {
        if (!run.empty() && position != start + static_cast<int>(run.size())) {
            write(run.data(), start, static_cast<int32_t>(run.size()));
            run.clear();
        }
        if (run.empty()) {
            start = position;
        }
        run.push_back(value);
    }
    if (!run.empty()) {
        write(run.data(), start, static_cast<int32_t>(run.size()));
    }
}

void SpareParmsDialog::writePending(const PendingValues& pending) {
    writeRuns(pending.ints, [this](const int32_t* values, int start, int32_t count) {
        zvSetParmIntValues(session, node, values, start, count);
    });
    writeRuns(pending.floats, [this](const float* values, int start, int32_t count) {
        zvSetParmFloatValues(session, node, values, start, count);
    });
}

// A failed read leaves zeros, and no string handles.
ValueArrays SpareParmsDialog::readValueArrays() {
    ValueArrays arrays;
    ZV_NodeInfo info{};
    if (zvGetNodeInfo(session, node, &info) != ZV_RESULT_SUCCESS) {
        return arrays;
    }
    arrays.ints.assign(static_cast<size_t>(std::max(info.intValueCount, 0)), 0);
    arrays.floats.assign(static_cast<size_t>(std::max(info.floatValueCount, 0)), 0.0f);
    arrays.strings.assign(static_cast<size_t>(std::max(info.stringValueCount, 0)), -1);
    if (!arrays.ints.empty() &&
        zvGetParmIntValues(session, node, arrays.ints.data(), 0, info.intValueCount) != ZV_RESULT_SUCCESS) {
        std::fill(arrays.ints.begin(), arrays.ints.end(), 0);
    }
    if (!arrays.floats.empty() && zvGetParmFloatValues(session, node, arrays.floats.data(), 0,
                                                       info.floatValueCount) != ZV_RESULT_SUCCESS) {
        std::fill(arrays.floats.begin(), arrays.floats.end(), 0.0f);
    }
    if (!arrays.strings.empty() && zvGetParmStringValues(session, node, 0, arrays.strings.data(), 0,
                                                         info.stringValueCount) != ZV_RESULT_SUCCESS) {
        std::fill(arrays.strings.begin(), arrays.strings.end(), -1);
    }
    return arrays;
}

SavedValue SpareParmsDialog::readValues(const ZV_ParmInfo& record, ParmKind kind, const ValueArrays& arrays) {
    SavedValue saved;
    saved.kind = kind;
    saved.size = record.size;
    if (isRampKind(kind)) {
        saved.ints.append(valueAt(arrays.ints, record.intValueStart, 0));
        return saved;
    }
    const QByteArray name = engineString(session, record.nameHandle).toUtf8();
    for (int component = 0; component < record.size; ++component) {
        uint8_t has = 0;
        int32_t handle = -1;
        const bool expression =
            zvParmHasExpression(session, node, name.constData(), component, &has) == ZV_RESULT_SUCCESS &&
            has != 0 &&
            zvGetParmExpression(session, node, name.constData(), component, &handle) == ZV_RESULT_SUCCESS;
        saved.expressions.append(expression ? engineString(session, handle) : QString());
        std::vector<ZV_KeyframeEx> keys;
        int32_t keyCount = 0;
        if (!expression && isNumericKind(kind) &&
            zvGetAnimCurveKeyCount(session, node, record.id, component, &keyCount) == ZV_RESULT_SUCCESS &&
            keyCount > 0) {
            keys.resize(static_cast<size_t>(keyCount));
            if (zvGetAnimCurve(session, node, record.id, component, keys.data(), 0, keyCount) !=
                ZV_RESULT_SUCCESS) {
                keys.clear();
            }
        }
        saved.keys.append(keys);
        if (kind == ParmKind::Int || kind == ParmKind::Toggle || kind == ParmKind::Menu) {
            saved.ints.append(valueAt(arrays.ints, record.intValueStart + component, 0));
        } else if (kind == ParmKind::Float) {
            saved.floats.append(valueAt(arrays.floats, record.floatValueStart + component, 0.0f));
        } else if (isTextKind(kind)) {
            const int32_t text = valueAt(arrays.strings, record.stringValueStart + component, -1);
            saved.strings.append(text >= 0 ? engineString(session, text) : QString());
        }
    }
    return saved;
}

void SpareParmsDialog::restoreValues(const SavedValue& saved, const ZV_ParmInfo& record,
                                     PendingValues* pending) {
    for (int component = 0; component < std::min(saved.size, static_cast<int>(record.size)); ++component) {
        const QString expression = saved.expressions.value(component);
        if (!expression.isEmpty()) {
            zvSetParmExpression(session, node, expression.toUtf8().constData(), record.id, component);
            continue;
        }
        const std::vector<ZV_KeyframeEx> keys = saved.keys.value(component);
        if (!keys.empty()) {
            zvSetAnimCurveEx(session, node, record.id, component, keys.data(),
                             static_cast<int32_t>(keys.size()));
            continue;
        }
        if (saved.kind == ParmKind::Float) {
            const float value = saved.floats.value(component);
            if (pending != nullptr) {
                pending->floats[record.floatValueStart + component] = value;
            } else {
                zvSetParmFloatValues(session, node, &value, record.floatValueStart + component, 1);
            }
        } else if (saved.kind == ParmKind::Int || saved.kind == ParmKind::Toggle ||
                   (saved.kind == ParmKind::Menu && saved.ints.value(component) < record.choiceCount)) {
            const int32_t value = saved.ints.value(component);
            if (pending != nullptr) {
                pending->ints[record.intValueStart + component] = value;
            } else {
                zvSetParmIntValues(session, node, &value, record.intValueStart + component, 1);
            }
        } else if (isTextKind(saved.kind)) {
            zvSetParmStringValue(session, node, saved.strings.value(component).toUtf8().constData(),
                                 record.id, component);
        }
    }
}

// A folder's id is the one it was just added with, or is looked up once before its first spare
// child: parameters added inside a folder go after its last descendant, so the folder never moves.
void SpareParmsDialog::addSpareTree(QTreeWidgetItem* parentItem, std::optional<int> parentId) {
    if (parentItem == rootItem) {
        parentId = -1;
    }
    for (int child = 0; child < parentItem->childCount(); ++child) {
        QTreeWidgetItem* item = parentItem->child(child);
        const ParmDescription* description = descriptionOf(item);
        if (description == nullptr) {
            continue;
        }
        if (!description->spare) {
            if (description->kind == ParmKind::Folder) {
                addSpareTree(item);
            }
            continue;
        }
        const ParmDescription* folder = descriptionOf(parentItem);
        if (!parentId) {
            parentId = folder != nullptr ? folderParmId(addedName(*folder)) : -1;
        }
        if (*parentId < 0 && parentItem != rootItem) {
            failures.append(
                tr("%1: folder %2 not found.")
                    .arg(description->name, folder != nullptr ? folder->name : parentItem->text(0)));
            continue;
        }
        addSpareParm(item, *description, *parentId);
    }
}

void SpareParmsDialog::addSpareParm(QTreeWidgetItem* item, const ParmDescription& description, int parentId) {
    SpareTemplate spare;
    if (!spare.fill(description, addedName(description))) {
        failures.append(tr("%1: unsupported parameter type.").arg(description.name));
        return;
    }
    int32_t added = -1;
    if (zvAddSpareParm(session, node, &spare.data(), parentId, &added) != ZV_RESULT_SUCCESS) {
        failures.append(QStringLiteral("%1: %2").arg(description.name, callResultText()));
        return;
    }
    if (description.kind == ParmKind::Folder) {
        addSpareTree(item, added >= 0 ? std::optional<int>(added) : std::nullopt);
    }
}

}  // namespace

void editParameterInterface(unsigned session, int node, QWidget* parent,
                            const std::function<void()>& applied) {
    SpareParmsDialog dialog(session, node, applied, parent);
    dialog.exec();
}

}  // namespace ParamsPanel
