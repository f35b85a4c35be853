// The connections dialog's list of a command-line client's models.
#pragma once

#include <QJsonArray>
#include <QString>

class QComboBox;

namespace graphassistant {

// "CLI default" (empty model) first, then each listed model once (Codex entries by "model"
// or "id", Claude Code entries by "value"; "default" and empty IDs skipped), shown by its
// "displayName" when it has one. The entry of `currentModel` is selected, or the model is
// put into the edit field when no entry has it.
void fillCliModelList(QComboBox* list, const QJsonArray& models, const QString& currentModel,
                      bool codexStyle);
// The model the list designates: the current entry's model when its text is the list's
// text, else the typed text, trimmed.
QString chosenCliModel(const QComboBox* list);

}  // namespace graphassistant
