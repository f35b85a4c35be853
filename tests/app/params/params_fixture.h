// A real engine session with a geometry network, and helpers to build a parameter panel
// with counting hooks and find its rows.
#pragma once

#include <gtest/gtest.h>
#include <zorvan.h>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/capi.h"
#include "params/numeric_line_edit.h"
#include "params/parameter_panel.h"

// Each test gets its own session. The fixture owns the session and the host window; the helpers
// that search widgets go through panel() and so need buildPanel first.
class ParamsTest : public ::testing::Test {
protected:
    ParamsTest() {
        int32_t id = -1;
        zvCreateSession(&id);
        // Must be set before create, which reads the member. Nodes made in geo have paths such as
        // /obj/geo1/box1.
        session = static_cast<unsigned>(id);
        geo = create(0, "geo", "geo1");
    }
    ~ParamsTest() override {
        // The widgets go before the session they were built on. Deleting a null host, when no
        // panel was built, does nothing.
        delete host;
        zvCloseSession(session);
    }

    int create(int parent, const char* type, const char* name) {
        // Stays -1 if the call writes no id; the result code isn't checked, so a test that depends
        // on the node has to notice.
        int32_t node = -1;
        zvCreateNode(session, parent, type, name, false, &node);
        return node;
    }

    // Spare parameter index, -1 when refused.
    int addSpare(int node, ZV_SpareParmTemplate spare, int parent = -1) {
        int32_t index = -1;
        if (zvAddSpareParm(session, node, &spare, parent, &index) != ZV_RESULT_SUCCESS) {
            return -1;
        }
        return index;
    }

    static ZV_SpareParmTemplate spare(ZV_ParmType type, const char* name, const char* label, int size = 1) {
        // Zeroed first, so the fields a test doesn't set have a defined value.
        ZV_SpareParmTemplate t{};
        t.type = type;
        t.name = name;
        t.label = label;
        t.size = size;
        return t;
    }

    std::vector<ZV_ParmInfo> records(int node) {
        ZV_NodeInfo info{};
        zvGetNodeInfo(session, node, &info);
        std::vector<ZV_ParmInfo> list(static_cast<size_t>(info.parmCount));
        // A node without parameters, or a query that left info zeroed, gives an empty list and no
        // second call.
        if (!list.empty()) {
            zvGetParameters(session, node, list.data(), 0, info.parmCount);
        }
        return list;
    }

    // Reads the whole list anew on each call, so ids and value indices are current even after
    // spare parameters were added. A missing name fails the test without stopping it and returns a
    // zeroed record, so the caller goes on with id 0.
    ZV_ParmInfo record(int node, const QString& name) {
        for (const ZV_ParmInfo& r : records(node)) {
            if (CApi(session).text(r.nameHandle) == name) {
                return r;
            }
        }
        ADD_FAILURE() << "no parameter " << name.toStdString();
        return ZV_ParmInfo{};
    }

    float floatValue(int node, const QString& name, int component = 0) {
        float value = 0.0f;
        // Components lie side by side in the node's float array: with a start of 10, component 2
        // is read at 12. The component isn't checked against the parameter's size.
        zvGetParmFloatValues(session, node, &value, record(node, name).floatValueStart + component, 1);
        return value;
    }

    int intValue(int node, const QString& name, int component = 0) {
        int32_t value = 0;
        zvGetParmIntValues(session, node, &value, record(node, name).intValueStart + component, 1);
        return value;
    }

    bool hasExpression(int node, const char* name, int component = 0) {
        uint8_t flag = 0;
        zvParmHasExpression(session, node, name, component, &flag);
        return flag != 0;
    }

    QString expression(int node, const char* name, int component = 0) {
        int32_t handle = -1;
        zvGetParmExpression(session, node, name, component, &handle);
        return CApi(session).text(handle);
    }

    // Builds the panel of node in a shown host widget; the hooks count their calls.
    QWidget* buildPanel(int node, bool withExport = false) {
        // Takes the previous panel with it, since scroll is a child of host. The counters aren't
        // reset, so they add up over several builds in one test.
        delete host;
        host = new QWidget;
        host->resize(420, 700);
        auto* layout = new QVBoxLayout(host);
        // The hooks capture this, which holds because the destructor deletes host while the
        // fixture's members still exist.
        const auto changedHook = [this](int id) {
            ++changed;
            lastChanged = id;
        };
        const auto renamedHook = [this](int id) {
            ++renamed;
            lastRenamed = id;
        };
        // Left empty unless asked for; an empty function tells the panel to leave out its export
        // button.
        std::function<void(int)> exportHook;
        if (withExport) {
            exportHook = [this](int) {
                ++exported;
            };
        }
        scroll = createParameterPanel(session, node, host, changedHook, renamedHook, exportHook);
        layout->addWidget(scroll);
        host->show();
        // Lets showing and layout take effect, so tests can check visibility and sizes right away.
        QApplication::processEvents();
        return scroll;
    }

    // Gives widget the keyboard focus in the active host window.
    void focus(QWidget* widget) {
        host->activateWindow();
        // activateWindow is only a request to the window system. Setting the active window
        // directly makes setFocus take effect without waiting for it.
        QApplication::setActiveWindow(host);
        widget->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }

    // The cast is unchecked: scroll must be the area made by buildPanel, not null.
    QWidget* panel() const { return static_cast<QScrollArea*>(scroll)->widget(); }

    // The column-1 widget of the row whose label names the parameter (its tool tip is the
    // name, or ends with it in parentheses once elided).
    QWidget* rowOf(const QString& name) const {
        for (QGridLayout* grid : panel()->findChildren<QGridLayout*>()) {
            for (int i = 0; i < grid->count(); ++i) {
                auto* label = qobject_cast<QLabel*>(grid->itemAt(i)->widget());
                if (label == nullptr) {
                    continue;
                }
                const QString tip = label->toolTip();
                // The opening parenthesis is part of the match, so scale fits "Size (scale)" but
                // not "Size (prescale)".
                if (tip != name && !tip.endsWith(QStringLiteral("(") + name + QStringLiteral(")"))) {
                    continue;
                }
                int row = 0;
                int column = 0;
                int rowSpan = 0;
                int columnSpan = 0;
                grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
                // A matching label with nothing beside it in column 1 doesn't end the search;
                // later labels and grids are still tried.
                if (QLayoutItem* field = grid->itemAtPosition(row, 1)) {
                    return field->widget();
                }
            }
        }
        return nullptr;
    }

    QLabel* labelOf(const QString& name) const {
        for (QLabel* label : panel()->findChildren<QLabel*>()) {
            const QString tip = label->toolTip();
            if (tip == name || tip.endsWith(QStringLiteral("(") + name + QStringLiteral(")"))) {
                return label;
            }
        }
        return nullptr;
    }

    ParamsPanel::NumericLineEdit* field(const QString& name, int component = 0) const {
        QWidget* row = rowOf(name);
        if (row == nullptr) {
            return nullptr;
        }
        const QList<ParamsPanel::NumericLineEdit*> fields =
            row->findChildren<ParamsPanel::NumericLineEdit*>();
        // Null when the row has too few numeric fields, as for component 3 of a three-component
        // row.
        return component < fields.size() ? fields[component] : nullptr;
    }

    QCheckBox* toggle(const QString& name) const {
        for (QCheckBox* box : panel()->findChildren<QCheckBox*>()) {
            if (box->toolTip() == name ||
                box->toolTip().endsWith(QStringLiteral("(") + name + QStringLiteral(")"))) {
                return box;
            }
        }
        return nullptr;
    }

    unsigned session = 0;
    int geo = -1;
    // Owns scroll and the panel inside it, so scroll is never deleted by itself.
    QWidget* host = nullptr;
    QWidget* scroll = nullptr;
    int changed = 0;
    int renamed = 0;
    int exported = 0;
    int lastChanged = -1;
    int lastRenamed = -1;
};
