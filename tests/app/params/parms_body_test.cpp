// The body of rows: row kinds, joined lines, the label column, folders, and rebuilds that keep the view.
#include <QComboBox>
#include <QFrame>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>

#include "params/parms_body.h"
#include "params_fixture.h"

using namespace ParamsPanel;

namespace {

// Tests the body through lookups that skip hidden bodies. A rebuild hides the outgoing body and
// leaves it alive until its deferred delete runs, so a plain search under the panel could return a
// widget of the old one. Look widgets up again after a rebuild instead of keeping earlier
// pointers.
class BodyTest : public ParamsTest {
protected:
    QList<QWidget*> bodies() const {
        QList<QWidget*> live;
        for (QWidget* body : panel()->findChildren<QWidget*>(QStringLiteral("ParmsBody"))) {
            // isHidden reads the body's own hidden state, so a body whose window is not on screen
            // still counts as live.
            if (!body->isHidden()) {
                live.append(body);
            }
        }
        return live;
    }

    // Identifies a tab widget by its first tab's text, which also works for radio folders, as they
    // carry no parmKey property. The first match wins, so the text must be unique among the live
    // bodies; null when nothing matches.
    QTabWidget* tabsWith(const QString& firstTab) const {
        for (QWidget* body : bodies()) {
            for (QTabWidget* tabs : body->findChildren<QTabWidget*>()) {
                if (tabs->tabText(0) == firstTab) {
                    return tabs;
                }
            }
        }
        return nullptr;
    }

    // Needs the exact header text. The returned button is what a test clicks to flip the section
    // and reads with isChecked afterwards; null when no live body has that title.
    QToolButton* sectionHeader(const QString& title) const {
        for (QWidget* body : bodies()) {
            for (auto* header : body->findChildren<QToolButton*>(QStringLiteral("ParmFolderHeader"))) {
                if (header->text() == title) {
                    return header;
                }
            }
        }
        return nullptr;
    }

    // Adds a spare float, changing the parameter count.
    void addFloat(int node, const char* name) {
        // ASSERT_GE needs a function returning void, and a failure here leaves this helper but not
        // the calling test.
        ASSERT_GE(addSpare(node, spare(ZV_PARMTYPE_FLOAT, name, name)), 0);
    }
};

}  // namespace

// One box covers the plain row kinds: a single float has one field and a slider, a float of three
// components has three fields and no slider, a menu has a combo box and no field, and a toggle
// carries its label as its own text.
TEST_F(BodyTest, RowKindsOfABox) {
    const int box = create(geo, "box", "box1");
    buildPanel(box);
    QWidget* scaleRow = rowOf(QStringLiteral("scale"));
    ASSERT_NE(scaleRow, nullptr);
    ASSERT_EQ(scaleRow->findChildren<NumericLineEdit*>().size(), 1);
    EXPECT_EQ(field(QStringLiteral("scale"))->width(), 55);
    EXPECT_EQ(field(QStringLiteral("scale"))->height(), 15);
    EXPECT_NE(scaleRow->findChild<QSlider*>(), nullptr);
    for (const char* name : {"size", "divrate"}) {
        QWidget* row = rowOf(QLatin1String(name));
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(row->findChildren<NumericLineEdit*>().size(), 3) << name;
        EXPECT_EQ(row->findChild<QSlider*>(), nullptr) << name;
    }
    auto* menu = rowOf(QStringLiteral("surftype"))->findChild<QComboBox*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->height(), 17);
    EXPECT_EQ(rowOf(QStringLiteral("surftype"))->findChild<NumericLineEdit*>(), nullptr);
    QCheckBox* consolidate = toggle(QStringLiteral("consolidatepts"));
    ASSERT_NE(consolidate, nullptr);
    EXPECT_EQ(consolidate->text(), QStringLiteral("Consolidate Corner Points"));
    EXPECT_EQ(consolidate->height(), 13);
    EXPECT_TRUE(consolidate->isChecked());
    // Components count from 0, so 2 reads the last of the three divrate fields.
    EXPECT_EQ(field(QStringLiteral("divrate"), 2)->text(), QStringLiteral("4"));
}

TEST_F(BodyTest, JoinedParametersShareOneLine) {
    const int merge = create(geo, "merge", "merge1");
    for (const char* name : {"ja", "jb", "jc"}) {
        ZV_SpareParmTemplate t = spare(ZV_PARMTYPE_FLOAT, name, name, 2);
        // True for ja and jb and false for jc, so the chain ends at jc and alone starts a new
        // line.
        t.joinNext = name[1] != 'c';
        ASSERT_GE(addSpare(merge, t), 0);
    }
    ASSERT_GE(addSpare(merge, spare(ZV_PARMTYPE_FLOAT, "alone", "Alone")), 0);
    buildPanel(merge);
    QWidget* line = rowOf(QStringLiteral("ja"));
    ASSERT_NE(line, nullptr);
    // A joined line is found under its first parameter's name, so the later names have no row of
    // their own.
    EXPECT_EQ(rowOf(QStringLiteral("jb")), nullptr);
    EXPECT_EQ(rowOf(QStringLiteral("jc")), nullptr);
    // Three parameters of two components each give 3 * 2 = 6 fields on the one line.
    EXPECT_EQ(line->findChildren<NumericLineEdit*>().size(), 6);
    QLabel* jb = labelOf(QStringLiteral("jb"));
    ASSERT_NE(jb, nullptr);
    EXPECT_TRUE(line->isAncestorOf(jb));
    EXPECT_TRUE(line->isAncestorOf(labelOf(QStringLiteral("jc"))));
    // Joined labels keep their natural width; the label column is fixed.
    EXPECT_EQ(jb->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_EQ(labelOf(QStringLiteral("ja"))->width(), 60);
    EXPECT_NE(rowOf(QStringLiteral("alone")), nullptr);
}

TEST_F(BodyTest, LabelLessTogglesStandInTheLabelColumn) {
    const int xform = create(geo, "xform", "xform1");
    buildPanel(xform);
    QCheckBox* add = toggle(QStringLiteral("addattrib"));
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->text().isEmpty());
    EXPECT_EQ(add->toolTip(), QStringLiteral("Output Attribute (addattrib)"));
    QWidget* cell = add->parentWidget();
    QLabel* next = labelOf(QStringLiteral("outputattrib"));
    ASSERT_NE(next, nullptr);
    // The shared parent shows that toggle and label sit in one cell, and the width check below
    // shows that this cell is as wide as an ordinary label, which keeps the fields of the rows
    // aligned.
    EXPECT_EQ(next->parentWidget(), cell);
    EXPECT_EQ(cell->width(), labelOf(QStringLiteral("group"))->width());

    // A long label beside the toggle is cut to the cell's width less the toggle.
    const int merge0 = create(geo, "merge", "merge0");
    ZV_SpareParmTemplate on = spare(ZV_PARMTYPE_TOGGLE, "on", "On");
    on.joinNext = 1;
    on.labelNone = 1;
    ASSERT_GE(addSpare(merge0, on), 0);
    const char* const longLabel = "A label far too long for the label column";
    ASSERT_GE(addSpare(merge0, spare(ZV_PARMTYPE_FLOAT, "amount", longLabel)), 0);
    buildPanel(merge0);
    QLabel* amount = labelOf(QStringLiteral("amount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->parentWidget()->width(), 130);
    // The cell is at its 130 limit and 17 of it go to the toggle, so 130 - 17 = 113 is left for
    // the text. Eliding with the label's own font metrics keeps the expected string independent of
    // the font in use.
    EXPECT_EQ(amount->text(),
              amount->fontMetrics().elidedText(QLatin1String(longLabel), Qt::ElideRight, 113));
    EXPECT_EQ(amount->toolTip(), QLatin1String(longLabel) + QStringLiteral(" (amount)"));

    // With nothing to join in its grid the toggle gets a row of its own.
    const int merge = create(geo, "merge", "merge1");
    ZV_SpareParmTemplate lone = spare(ZV_PARMTYPE_TOGGLE, "lone", "Lone");
    lone.joinNext = 1;
    lone.labelNone = 1;
    ASSERT_GE(addSpare(merge, lone), 0);
    ASSERT_GE(addSpare(merge, spare(ZV_PARMTYPE_SEPARATOR, "sep", "sep")), 0);
    buildPanel(merge);
    QCheckBox* alone = toggle(QStringLiteral("lone"));
    ASSERT_NE(alone, nullptr);
    // The cast relies on the toggle sitting directly in the grid; in a shared label cell its
    // parent would be that cell instead.
    auto* grid = qobject_cast<QGridLayout*>(alone->parentWidget()->layout());
    ASSERT_NE(grid, nullptr);
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
    grid->getItemPosition(grid->indexOf(alone), &row, &column, &rows, &columns);
    // Column 1 is the field side, and the empty place at column 0 shows that the toggle did not
    // take the label's position.
    EXPECT_EQ(column, 1);
    EXPECT_EQ(grid->itemAtPosition(row, 0), nullptr);
}

TEST_F(BodyTest, LabelColumnGrowsToItsWidestLabelUpTo130) {
    const int merge = create(geo, "merge", "merge1");
    ASSERT_GE(addSpare(merge, spare(ZV_PARMTYPE_FLOAT, "a", "A")), 0);
    buildPanel(merge);
    EXPECT_EQ(labelOf(QStringLiteral("a"))->width(), 60);
    const char* const longLabel = "A label far too long for the label column of the panel";
    ASSERT_GE(addSpare(merge, spare(ZV_PARMTYPE_FLOAT, "b", longLabel)), 0);
    // The width is shared by the whole column: b's long label pushes it to the 130 cap, and a's
    // label goes from 60 to 130 with it.
    buildPanel(merge);
    QLabel* b = labelOf(QStringLiteral("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width(), 130);
    EXPECT_EQ(labelOf(QStringLiteral("a"))->width(), 130);
    EXPECT_NE(b->text(), QLatin1String(longLabel));
    // U+2026 is the ellipsis that marks the cut.
    EXPECT_TRUE(b->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(b->toolTip(), QLatin1String(longLabel) + QStringLiteral(" (b)"));
}

TEST_F(BodyTest, SeparatorsAreLinesOrSpacerGaps) {
    const int merge = create(geo, "merge", "merge1");
    ASSERT_GE(addSpare(merge, spare(ZV_PARMTYPE_SEPARATOR, "sep1", "")), 0);
    // Both separators have an empty label and differ in name alone, so the name decides between a
    // line and a gap.
    ASSERT_GE(addSpare(merge, spare(ZV_PARMTYPE_SEPARATOR, "spacer1", "")), 0);
    buildPanel(merge);
    QList<QFrame*> frames;
    for (QFrame* frame : bodies().front()->findChildren<QFrame*>()) {
        // QLabel and the scroll areas derive from QFrame too, so findChildren can return them as
        // well; comparing meta-objects keeps plain QFrame instances.
        if (frame->metaObject() == &QFrame::staticMetaObject) {
            frames.append(frame);
        }
    }
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0]->frameShape(), QFrame::HLine);
    EXPECT_EQ(frames[0]->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(frames[1]->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(frames[1]->height(), 8);
}

TEST_F(BodyTest, FoldersBecomeTabsRadioTabsAndSections) {
    const int add = create(geo, "add", "add1");
    buildPanel(add);
    QTabWidget* tabs = tabsWith(QStringLiteral("Points"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->property("parmKey").toString(), QStringLiteral("stdswitcher_folders"));
    QTabWidget* radio = tabsWith(QStringLiteral("By Pattern"));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->count(), 2);
    EXPECT_FALSE(radio->tabIcon(0).isNull());
    EXPECT_FALSE(radio->property("parmKey").isValid());
    EXPECT_TRUE(radio->isAncestorOf(toggle(QStringLiteral("closedall"))));

    // A radio value out of range keeps the first tab, still with radio icons.
    const ZV_ParmInfo list = record(add, QStringLiteral("switcher1"));
    // Two tabs accept 0 and 1, so 5 is out of range. The check on the next line proves that the
    // engine really holds 5; with a clamped value the test would pass without reaching the
    // fallback.
    ASSERT_EQ(zvSetParmExpression(session, add, "5", list.id, 0), ZV_RESULT_SUCCESS);
    ASSERT_EQ(intValue(add, QStringLiteral("switcher1")), 5);
    buildPanel(add);
    radio = tabsWith(QStringLiteral("By Pattern"));
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->currentIndex(), 0);
    EXPECT_FALSE(radio->tabIcon(1).isNull());
    // Falling back to the first tab is a matter of display and must not count as an edit.
    EXPECT_EQ(changed, 0);

    const int xform = create(geo, "xform", "xform1");
    buildPanel(xform);
    QToolButton* pivot = sectionHeader(QStringLiteral("Pivot Transform"));
    ASSERT_NE(pivot, nullptr);
    EXPECT_EQ(pivot->property("parmKey").toString(), QStringLiteral("parmgroup_pivotxform"));
    EXPECT_TRUE(pivot->isChecked());
}

TEST_F(BodyTest, HiddenFoldersHideTheirTab) {
    const int merge = create(geo, "merge", "merge1");
    ASSERT_GE(addSpare(merge, spare(ZV_PARMTYPE_TOGGLE, "hideb", "Hide B")), 0);
    ZV_SpareParmTemplate a = spare(ZV_PARMTYPE_FOLDER, "ta", "Tab A");
    a.folderType = ZV_PRM_SCRIPT_TYPE_GROUPTABS;
    ASSERT_GE(addSpare(merge, a), 0);
    ZV_SpareParmTemplate b = spare(ZV_PARMTYPE_FOLDER, "tb", "Tab B");
    b.folderType = ZV_PRM_SCRIPT_TYPE_GROUPTABS;
    // The condition reads the toggle added first, so Tab B stays visible until the click sets
    // hideb to 1. Both folders are GROUPTABS and follow each other, which puts them in one tab
    // widget with Tab B at index 1.
    b.hideWhen = "{ hideb == 1 }";
    ASSERT_GE(addSpare(merge, b), 0);
    buildPanel(merge);
    QTabWidget* tabs = tabsWith(QStringLiteral("Tab A"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_TRUE(tabs->isTabVisible(1));
    toggle(QStringLiteral("hideb"))->click();
    // The pointer from before the click still refers to the visible tab widget: the tab is hidden
    // in place, without a rebuild.
    EXPECT_FALSE(tabs->isTabVisible(1));
    EXPECT_TRUE(tabs->isVisible());
}

TEST_F(BodyTest, ACountChangeRebuildsOnceKeepingTabsSectionsAndScroll) {
    const int xform = create(geo, "xform", "xform1");
    buildPanel(xform);
    // The small host makes the body taller than the view, and processEvents runs the pending
    // layout so that the scroll range is up to date when it is read.
    host->resize(420, 260);
    QApplication::processEvents();
    QToolButton* pivot = sectionHeader(QStringLiteral("Pivot Transform"));
    ASSERT_NE(pivot, nullptr);
    // Sections start checked, so one click gives the rebuild a state to carry over that differs
    // from the default.
    pivot->click();
    QScrollBar* bar = static_cast<QScrollArea*>(scroll)->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 40);
    bar->setValue(40);
    // Both pointers are taken before the refresh, since bodies() leaves the old body out once it
    // is hidden.
    QWidget* old = bodies().front();
    auto* oldRefresher = old->findChild<ParamsPanel::PanelRefresher*>(QStringLiteral("ParmsRefresher"));
    ASSERT_NE(oldRefresher, nullptr);
    addFloat(xform, "extra");
    // The refresh notices the changed parameter count and builds the new body at once. The old one
    // is hidden but not yet deleted, hence two ParmsBody widgets.
    refreshParameterPanel(panel());
    EXPECT_TRUE(old->isHidden());
    EXPECT_EQ(panel()->findChildren<QWidget*>(QStringLiteral("ParmsBody")).size(), 2);
    // The old state is inert: refreshing it again builds nothing.
    oldRefresher->refreshAction();
    refreshParameterPanel(panel());
    EXPECT_EQ(panel()->findChildren<QWidget*>(QStringLiteral("ParmsBody")).size(), 2);
    QApplication::processEvents();
    // processEvents leaves deferred deletes queued when no event loop is running, so they are sent
    // by hand; without this line the old body would still be counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(panel()->findChildren<QWidget*>(QStringLiteral("ParmsBody")).size(), 1);
    ASSERT_EQ(bodies().size(), 1);
    EXPECT_FALSE(sectionHeader(QStringLiteral("Pivot Transform"))->isChecked());
    // This section was not clicked, so it shows that the state is kept per section and not applied
    // to all of them.
    EXPECT_TRUE(sectionHeader(QStringLiteral("Pre-Transform"))->isChecked());
    EXPECT_EQ(bar->value(), 40);
    EXPECT_TRUE(scroll->updatesEnabled());
    EXPECT_NE(field(QStringLiteral("extra")), nullptr);
    EXPECT_EQ(changed, 0);

    const int add = create(geo, "add", "add1");
    buildPanel(add);
    // Tab 2 is not the default, so finding it current later proves that the index was carried
    // over.
    tabsWith(QStringLiteral("Points"))->setCurrentIndex(2);
    addFloat(add, "extra");
    refreshParameterPanel(panel());
    QApplication::processEvents();
    EXPECT_EQ(tabsWith(QStringLiteral("Points"))->currentIndex(), 2);
}

TEST_F(BodyTest, UnreadableNodeGivesAnEmptyBodyWithoutRefresher) {
    std::unique_ptr<QWidget> body(ParamsPanel::buildParmsBody(session, 9999, QString(), {}));
    EXPECT_EQ(body->objectName(), QStringLiteral("ParmsBody"));
    EXPECT_EQ(body->findChild<QObject*>(QStringLiteral("ParmsRefresher")), nullptr);
    EXPECT_EQ(body->layout()->count(), 0);

    // A readable node without rows has an equally empty layout but does get a refresher, so the
    // refresher tells the two cases apart.
    const int merge = create(geo, "merge", "merge1");
    std::unique_ptr<QWidget> empty(ParamsPanel::buildParmsBody(session, merge, QString(), {}));
    EXPECT_NE(empty->findChild<QObject*>(QStringLiteral("ParmsRefresher")), nullptr);
    EXPECT_EQ(empty->layout()->count(), 0);
}
