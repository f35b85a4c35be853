/*
 * Filters a menu by typed text. Callers register the actions that should be findable; each change
 * of the search field runs updateFilter, which hides the ordinary entries and brings matching
 * registered actions to the top level, or undoes both when the field is empty.
 */
#include "nodeeditor/search_menu.h"

#include <QLineEdit>
#include <QWidgetAction>

namespace nodegraph {

SearchMenu::SearchMenu(QString const& title, QWidget* parent) : QMenu(title, parent) {
    searchField_ = new QLineEdit(this);
    searchField_->setPlaceholderText(QStringLiteral("Поиск..."));
    searchField_->setClearButtonEnabled(true);

    auto* const fieldAction = new QWidgetAction(this);
    fieldAction->setDefaultWidget(searchField_);
    addAction(fieldAction);
    addSeparator();

    connect(searchField_, &QLineEdit::textChanged, this, &SearchMenu::updateFilter);
    searchField_->setFocus(Qt::OtherFocusReason);
}

void SearchMenu::registerAction(QAction* action) {
    if (!action || action->menu()) {
        return;
    }
    registeredActions_.append(action);
}

void SearchMenu::updateFilter(QString const& text) {
    QString const needle = text.toLower();
    bool const empty = text.isEmpty();
    // Hides matches of the previous text too; the second loop shows those that still match. The
    // search field and separators stay visible.
    for (QAction* const action : actions()) {
        if (!qobject_cast<QWidgetAction*>(action) && !action->isSeparator()) {
            action->setVisible(empty);
        }
    }
    for (QAction* const action : registeredActions_) {
        if (empty) {
            removeAction(action);
            action->setVisible(true);
            continue;
        }
        bool const matches = action->text().contains(needle, Qt::CaseInsensitive);
        // Adding only absent actions keeps those already listed in their place while the user
        // types.
        if (matches && !actions().contains(action)) {
            addAction(action);
        }
        action->setVisible(matches);
    }
}

}  // namespace nodegraph
