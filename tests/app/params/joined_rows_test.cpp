// Lines of joined parameters at the panel's usual width: labels and the menus that more
// parameters follow keep their texts whole; a line's last menu shrinks and elides its text.
#include <QHBoxLayout>
#include <QSignalBlocker>

#include "params/elided_label.h"
#include "params/menu_combo_box.h"
#include "params_fixture.h"

namespace {

using ParamsPanel::ElidedLabel;
using ParamsPanel::MenuComboBox;

class JoinedRowsTest : public ParamsTest {
protected:
    // The line layout that holds widget, or null when it stands alone in a grid cell.
    static QHBoxLayout* lineOf(QWidget* widget) {
        QWidget* row = widget->parentWidget();
        return row != nullptr ? qobject_cast<QHBoxLayout*>(row->layout()) : nullptr;
    }
    // Whether another widget follows widget on its line.
    static bool followed(QHBoxLayout* line, QWidget* widget) {
        for (int i = line->indexOf(widget) + 1; i < line->count(); ++i) {
            if (line->itemAt(i)->widget() != nullptr) {
                return true;
            }
        }
        return false;
    }
    // Every item whole, also when a refresh picks it with the box's signals blocked.
    static bool showsEveryItemWhole(MenuComboBox* menu) {
        const QSignalBlocker blocker(menu);
        const int shown = menu->currentIndex();
        bool whole = true;
        for (int i = 0; i < menu->count(); ++i) {
            menu->setCurrentIndex(i);
            whole = whole && menu->shownText() == menu->currentText();
        }
        menu->setCurrentIndex(shown);
        return whole;
    }
    static bool wholeLabel(QLabel* label) {
        return label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width();
    }
};

TEST_F(JoinedRowsTest, LabelsAndFollowedMenusStayWhole) {
    struct Case {
        const char* type;
        const char* multiparm;  // given one instance first, when set
        int labels;             // joined labels on menu lines
        int menus;              // menus that more parameters follow
    };
    for (const Case& c : {Case{"fuse", nullptr, 1, 1}, Case{"xform", nullptr, 0, 2},
                          Case{"circle", nullptr, 0, 1}, Case{"copytopoints", "targetattribs", 2, 2}}) {
        const int node = create(geo, c.type, nullptr);
        if (c.multiparm != nullptr) {
            const int32_t one = 1;
            ASSERT_EQ(zvSetParmIntValues(session, node, &one, record(node, c.multiparm).intValueStart, 1), 0);
        }
        buildPanel(node);
        int labels = 0;
        int menus = 0;
        for (MenuComboBox* menu : panel()->findChildren<MenuComboBox*>()) {
            QHBoxLayout* line = lineOf(menu);
            if (line == nullptr || !menu->isVisible() || line->indexOf(menu) != 0) {
                continue;
            }
            for (int i = 0; i < line->count(); ++i) {
                if (auto* label = dynamic_cast<ElidedLabel*>(line->itemAt(i)->widget())) {
                    EXPECT_TRUE(wholeLabel(label)) << c.type << " " << label->text().toStdString();
                    ++labels;
                }
                auto* following = dynamic_cast<MenuComboBox*>(line->itemAt(i)->widget());
                if (following != nullptr && followed(line, following)) {
                    EXPECT_TRUE(showsEveryItemWhole(following)) << c.type;
                    ++menus;
                }
            }
        }
        EXPECT_EQ(labels, c.labels) << c.type;
        EXPECT_EQ(menus, c.menus) << c.type;
    }
}

TEST_F(JoinedRowsTest, FuseSnapLineShowsItsMenusAndLabel) {
    buildPanel(create(geo, "fuse", "fuse1"));
    QWidget* line = rowOf(QStringLiteral("snaptype"));
    ASSERT_NE(line, nullptr);
    const QList<MenuComboBox*> menus = line->findChildren<MenuComboBox*>();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->shownText(), QStringLiteral("Near Points"));
    QLabel* using_ = labelOf(QStringLiteral("algorithm"));
    ASSERT_NE(using_, nullptr);
    EXPECT_TRUE(line->isAncestorOf(using_));
    EXPECT_TRUE(wholeLabel(using_));
    // The long last menu is cut at its end, never emptied.
    const QString shown = menus[1]->shownText();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_GE(shown.size(), 4);
    EXPECT_TRUE(menus[1]->currentText().startsWith(shown.chopped(1)));
    EXPECT_TRUE(showsEveryItemWhole(menus[0]));
}

}  // namespace
