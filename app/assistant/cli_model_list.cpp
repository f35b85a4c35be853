/*
 * Fills an editable model list from a client's JSON entries and reads the choice back, with the
 * model ID stored as item data behind the displayed name.
 */
#include "assistant/cli_model_list.h"

#include <QComboBox>
#include <QJsonObject>

namespace graphassistant {

namespace {

QString modelId(const QJsonObject& entry, bool codexStyle) {
    if (!codexStyle) {
        return entry.value("value").toString();
    }
    const QJsonValue model = entry.value("model");
    return model.isString() ? model.toString() : entry.value("id").toString();
}

}  // namespace

void fillCliModelList(QComboBox* list, const QJsonArray& models, const QString& currentModel,
                      bool codexStyle) {
    list->clear();
    list->addItem(QObject::tr("CLI default"), QString());
    for (const QJsonValue& value : models) {
        const QJsonObject entry = value.toObject();
        const QString id = modelId(entry, codexStyle);
        // Data is compared, not text, so two models may share a display name.
        if (id.isEmpty() || id == QLatin1String("default") || list->findData(id) >= 0) {
            continue;
        }
        const QString displayName = entry.value("displayName").toString();
        list->addItem(displayName.isEmpty() ? id : displayName, id);
        list->setItemData(list->count() - 1, id, Qt::ToolTipRole);
    }
    const int index = list->findData(currentModel);
    // An index of -1 clears the selection, after which the unknown model is shown as typed text.
    list->setCurrentIndex(index);
    if (index < 0) {
        list->setEditText(currentModel);
    }
}

QString chosenCliModel(const QComboBox* list) {
    const int index = list->currentIndex();
    // Typing can leave the old index current, so the texts must agree before its data is used.
    if (index >= 0 && list->itemText(index) == list->currentText()) {
        return list->itemData(index).toString();
    }
    return list->currentText().trimmed();
}

}  // namespace graphassistant
