// The context of one build of a parameter body, shared by the walk and the row builders.
#pragma once

#include <zorvan.h>

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "params/panel_state.h"
#include "params/parm_actions.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QTabWidget;
class QWidget;

namespace ParamsPanel {

class ElidedLabel;

// A line that the previous parameter asked to be joined with the next.
struct PendingRow {
    QGridLayout* grid = nullptr;
    QHBoxLayout* layout = nullptr;
    QWidget* deferred = nullptr;  // a label-less toggle waiting for the next row
    bool active = false;
};

struct JoinedCell {
    QWidget* cell = nullptr;
    QLabel* label = nullptr;
};

struct BuildContext {
    unsigned session = 0;
    int node = -1;
    QString nodePath;
    std::function<void(int)> hook;
    std::shared_ptr<PanelState> state;
    QGridLayout* root = nullptr;
    // All parameter records of the node, in the engine's order.
    const std::vector<ZV_ParmInfo>* records = nullptr;

    std::map<int, QGridLayout*> folderGrids;
    std::map<int, QGridLayout*> setGrids;
    std::map<int, QTabWidget*> setTabs;
    QHash<int, QString> setNames;
    std::map<int, std::map<int, QGridLayout*>> instanceGrids;
    std::vector<QGridLayout*> allInstanceGrids;
    std::set<int> rampIds;
    QList<ElidedLabel*> rowLabels;
    QList<JoinedCell> joinedCells;
    PendingRow pending;

    QString text(int handle) const;
    QString nameOf(const ZV_ParmInfo& record) const;
    // The context of a row's commit actions (holding the panel state).
    ParmContext actionContext(const ZV_ParmInfo& record) const;
    // The same without the panel state, for refresh functions that the state itself keeps.
    ParmContext refreshContext(const ZV_ParmInfo& record) const;

    void endPendingRow();
    QGridLayout* rowGrid(const ZV_ParmInfo& record) const;
    // The row label, or null for a record without one.
    ElidedLabel* makeParmLabel(const ZV_ParmInfo& record, const QString& label);
    // Takes a joined row's label out of the label column.
    void dropRowLabel(QWidget* label);
    void placeRow(QGridLayout* grid, const ZV_ParmInfo& record, QWidget* label, QWidget* field, int stretch);
    // The tag's value, empty when the parameter has no such tag.
    QString parmTagValue(int parm, const char* tag) const;
};

// Builds the row of a record that is neither folder nor folder list into grid.
void buildRow(BuildContext& build, const ZV_ParmInfo& record, const QString& label, QGridLayout* grid);
// A multiparm's count row with the blocks of its instances, or a ramp's editor row.
void buildMultiparmRow(BuildContext& build, const ZV_ParmInfo& record, const QString& label,
                       QGridLayout* grid);

}  // namespace ParamsPanel
