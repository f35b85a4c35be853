/*
 * Translates a parameter description into the engine's plain C template. The struct holds bare
 * pointers, so each text is first stored as UTF-8 in a member and then pointed to. What data()
 * returns is therefore good only while the object lives and until the next fill(). Kinds without
 * an entry in the type table are refused before anything is changed.
 */
#include "params/spare_template.h"

#include <QHash>
#include <algorithm>
#include <iterator>

namespace ParamsPanel {

namespace {

// An empty condition is passed as null, so the engine gets no condition instead of an empty text.
const char* textOrNull(const QByteArray& text) {
    return text.isEmpty() ? nullptr : text.constData();
}

}  // namespace

bool SpareTemplate::fill(const ParmDescription& description, const QString& name) {
    // A menu is an int parameter with items attached, its value being an item's index. Both ramps
    // share one type and are told apart by folderType further down.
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
    // Clears what an earlier fill() left, since label, range and menu fields are set only for some
    // kinds.
    spare = ZV_SpareParmTemplate{};
    spare.type = types.value(kind);
    nameText = name.toUtf8();
    spare.name = nameText.constData();
    if (kind != ParmKind::Separator) {
        labelText = description.label.toUtf8();
        spare.label = labelText.constData();
    }
    spare.size = isSizedKind(kind) ? description.size : 0;
    std::copy(std::begin(description.defaults), std::end(description.defaults), std::begin(spare.defaults));
    if (kind == ParmKind::Menu) {
        // Keeps the default on an existing item: with 3 items, 5 becomes 2 and -1 becomes 0. An
        // empty menu gives 0.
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
    if (isRangedKind(kind) && description.hasRange) {
        spare.hasRange = 1;
        spare.min = description.min;
        spare.max = description.max;
        spare.minIsStrict = description.minStrict ? 1 : 0;
        spare.maxIsStrict = description.maxStrict ? 1 : 0;
    }
    if (kind == ParmKind::Menu && !description.menu.isEmpty()) {
        menuTexts.clear();
        // Tokens and labels alternate, and a missing label repeats the token: (a, Alpha) and (b,
        // no label) are stored as a, Alpha, b, b.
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
        // The array addresses are taken only now, because push_back() may move the arrays while
        // they grow.
        spare.menuItemCount = static_cast<int32_t>(tokens.size());
        spare.menuItems = tokens.data();
        spare.menuLabels = labels.data();
    }
    // Ramps put their value type here; other kinds get a group style, with tabs for anything but 1
    // and 2.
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

}  // namespace ParamsPanel
