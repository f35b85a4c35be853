// The commit actions of the parameter rows (user edits written through the C API, then the
// change hook and the panel refresh) and the refresh functions that bring the row widgets
// back in line with the engine without committing.
#pragma once

#include <zorvan.h>

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "params/panel_state.h"
#include "params/parm_style.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QWidget;

namespace ParamsPanel {

class NumericLineEdit;

// What every action and refresher of a row holds by value.
struct ParmContext {
    unsigned session = 0;
    int node = -1;
    ZV_ParmInfo info{};
    QByteArray name;  // UTF-8; the engine looks expressions up by name
    std::function<void(int)> hook;
    std::shared_ptr<PanelState> state;

    bool isInt() const { return info.type == ZV_PARMTYPE_INT; }
    int valueIndex() const { return isInt() ? info.intValueStart : info.floatValueStart; }
};

// Kept by the refresher of one numeric field: its style state, its parameter name as text
// and the value it last formatted, so that an unchanged field is not formatted again.
struct FieldCache {
    StyleState style;
    QString name;
    bool formatted = false;
    uint32_t valueBits = 0;  // the int, or the float's bits
    QString valueText;
};

// Shared by the component fields of one numeric row.
struct NumericRowShared {
    // Set while a refresh writes text into a field.
    bool suppressCommit = false;
    // One refreshNumberField per component, by component.
    std::vector<std::function<void(bool force)>> fieldRefreshers;
};

// The change hook, then the panel refresh.
void notifyParmChanged(const ParmContext& context);

bool hasExpression(const ParmContext& context, int component);
// The component's expression text, null without one.
QString currentExpression(const ParmContext& context, int component);

void commitNumberText(const ParmContext& context, const NumericRowShared& shared, int component,
                      const QString& text);
void commitExpressionText(const ParmContext& context, int component, const QString& text);
void commitToggle(const ParmContext& context, bool checked);
// Integer menus write the item position; string menus the item's token.
void commitMenuIndex(const ParmContext& context, const QComboBox* combo, int index);
void commitButtonPress(const ParmContext& context);
void commitStringText(const ParmContext& context, const QString& text);
// Writes the field's text unless it equals lastCommittedPath.
void commitFilePath(const ParmContext& context, const QLineEdit* field, QString& lastCommittedPath);
// Asks for a file (or a directory) and writes a new choice.
void chooseFilePath(const ParmContext& context, QWidget* button, QLineEdit* field, const QString& caption,
                    const QString& filter, bool directory, QString& lastCommittedPath);
void commitCodeText(const ParmContext& context, const QString& text);
void commitFolderTab(const ParmContext& context, int index);
void setComponentExpression(const ParmContext& context, const NumericRowShared& shared, int component,
                            const QString& expression);
// Turns the component's channel back into its current plain value.
void removeComponentExpression(const ParmContext& context, const NumericRowShared& shared, int component);

// Shows the component's expression or value (0.123457 for 0.1234567); without force a focused
// field keeps the text being typed. Each widget has one cache or StyleState, kept by its refresher.
void refreshNumberField(const ParmContext& context, NumericRowShared& shared,
                        const QPointer<NumericLineEdit>& field, int component, FieldCache& cache, bool force);
void refreshToggle(const ParmContext& context, const QPointer<QCheckBox>& box, StyleState& style);
void refreshMenu(const ParmContext& context, const QPointer<QComboBox>& combo, StyleState& style);
// Component 0's value rounded to six significant digits, as a field shows it.
double currentSliderValue(const ParmContext& context);

}  // namespace ParamsPanel
