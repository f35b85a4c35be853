// Runs the parameter interface editor modally on a real session and finds its parts by
// their object names.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "params/spare_parms_dialog.h"
#include "params_fixture.h"
#include "popup_driver.h"

class SpareDialogTest : public ParamsTest {
protected:
    SpareDialogTest() {
        box = create(geo, "box", "box1");
        plain = create(geo, "null", "null1");
    }

    // Opens the editor for node and runs look on it; look must close the dialog.
    void withDialog(int node, const std::function<void(QDialog*)>& look) {
        auto driver = PopupDriver::forDialog<QDialog>(look);
        ParamsPanel::editParameterInterface(session, node, nullptr, [this] { ++applied; });
        EXPECT_TRUE(driver->opened());
    }

    template <typename Widget>
    static Widget* part(QDialog* dialog, const char* name) {
        return dialog->findChild<Widget*>(QLatin1String(name));
    }
    static QListWidget* types(QDialog* dialog) { return part<QListWidget>(dialog, "SpareTypeList"); }
    static QTreeWidget* tree(QDialog* dialog) { return part<QTreeWidget>(dialog, "SpareParmTree"); }

    // Double-clicks the type list row with that label.
    static void addType(QDialog* dialog, const QString& label) {
        const QList<QListWidgetItem*> rows = types(dialog)->findItems(label, Qt::MatchExactly);
        ASSERT_EQ(rows.size(), 1);
        emit types(dialog)->itemDoubleClicked(rows.front());
    }
    static QStringList visibleTypes(QDialog* dialog) {
        QStringList labels;
        for (int row = 0; row < types(dialog)->count(); ++row) {
            if (!types(dialog)->item(row)->isHidden()) {
                labels.append(types(dialog)->item(row)->text());
            }
        }
        return labels;
    }
    using Texts = std::vector<std::string>;
    static Texts texts(QTreeWidgetItem* parent) {
        Texts result;
        for (int child = 0; child < parent->childCount(); ++child) {
            result.push_back(parent->child(child)->text(0).toStdString());
        }
        return result;
    }
    static QTreeWidgetItem* rootOf(QDialog* dialog) { return tree(dialog)->topLevelItem(0); }
    // The one item with that text anywhere in the tree, else null.
    static QTreeWidgetItem* find(QDialog* dialog, const QString& text) {
        const QList<QTreeWidgetItem*> found =
            tree(dialog)->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.size() == 1 ? found.front() : nullptr;
    }
    // Types text into the named line edit as a user would (textEdited is emitted).
    static void typeInto(QDialog* dialog, const char* name, const QString& text) {
        auto* edit = part<QLineEdit>(dialog, name);
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
        emit edit->textEdited(text);
    }
    // Adds a parameter of the type row with that label and names it.
    static void addNamed(QDialog* dialog, const QString& type, const QString& name) {
        addType(dialog, type);
        typeInto(dialog, "SpareNameEdit", name);
    }
    static QString message(QDialog* dialog) { return part<QLabel>(dialog, "SpareErrorLabel")->text(); }
    static void pressDelete(QDialog* dialog) {
        auto* shortcut = tree(dialog)->findChild<QShortcut*>();
        ASSERT_NE(shortcut, nullptr);
        EXPECT_EQ(shortcut->key(), QKeySequence(QKeySequence::Delete));
        emit shortcut->activated();
    }

    int box = -1;
    int plain = -1;  // a node without parameters of its own
    int applied = 0;
};
