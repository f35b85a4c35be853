#pragma once

// A menu with a search field on top that narrows the list to matching entries.
#include <QList>
#include <QMenu>

class QAction;
class QLineEdit;

namespace nodegraph {

class SearchMenu : public QMenu {
    Q_OBJECT

public:
    SearchMenu(QString const& title, QWidget* parent = nullptr);

    // Makes an action findable; null actions and submenu actions are ignored.
    void registerAction(QAction* action);

    QLineEdit* searchField() const { return searchField_; }

public Q_SLOTS:
    // With text, shows at the top level every registered action whose text contains it
    // (any letter case) and hides the rest; empty text brings back the submenus.
    void updateFilter(QString const& text);

private:
    QLineEdit* searchField_;
    QList<QAction*> registeredActions_;
};

}  // namespace nodegraph
