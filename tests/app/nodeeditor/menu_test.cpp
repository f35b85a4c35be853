// The scene's node menu: categories, the caller's filter, search, and node creation.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QUndoStack>
#include <memory>

#include "graph_fixture.h"
#include "nodeeditor/data_flow_graphics_scene.h"
#include "nodeeditor/search_menu.h"

namespace nodegraph::test {
namespace {

// Builds the scene's node menu and checks what it lists and what choosing an entry does. A test
// installs its hooks on the scene, calls menu() and reads the result through the static helpers.
// The helpers keep category submenus apart from the menu's own entries, because search matches and
// decorator actions appear at the top level. Hooks must be set before menu() runs, since the menu
// is filled then.
class MenuTest : public GraphFixture {
protected:
    MenuTest() : scene(model) {}

    // The caller owns the menu. It also has WA_DeleteOnClose set, so a test must not close it, or
    // it would be deleted twice. The cast is unchecked and relies on createSceneMenu() returning a
    // SearchMenu.
    std::unique_ptr<SearchMenu> menu(QPointF const& pos = QPointF()) {
        return std::unique_ptr<SearchMenu>(static_cast<SearchMenu*>(scene.createSceneMenu(pos)));
    }

    static QStringList submenuTitles(QMenu const& m) {
        QStringList titles;
        for (QAction* const action : m.actions()) {
            if (action->menu()) {
                titles << action->menu()->title();
            }
        }
        return titles;
    }

    // Looks at the top level only, so entries inside submenus are not reported. Sorting keeps the
    // expected lists independent of insertion order.
    static QStringList visibleEntries(QMenu const& m) {
        QStringList entries;
        for (QAction* const action : m.actions()) {
            if (action->isVisible() && !action->isSeparator() && !action->menu() &&
                !action->text().isEmpty()) {
                entries << action->text();
            }
        }
        entries.sort();
        return entries;
    }

    // Returns null for an unknown title. Callers dereference the result directly, so they must
    // name a category that exists.
    static QMenu* submenu(QMenu const& m, QString const& title) {
        for (QAction* const action : m.actions()) {
            if (action->menu() && action->menu()->title() == title) {
                return action->menu();
            }
        }
        return nullptr;
    }

    DataFlowGraphicsScene scene;
};

TEST_F(MenuTest, WithoutHooksEveryModelIsListedUnderItsCategory) {
    auto const m = menu();
    EXPECT_EQ(m->title(), "Nodes");
    EXPECT_EQ(submenuTitles(*m), QStringList({"Basic", "Wide"}));
    QStringList basic;
    for (QAction* const action : submenu(*m, "Basic")->actions()) {
        basic << action->text();
        EXPECT_TRUE(action->icon().isNull());
    }
    basic.sort();
    EXPECT_EQ(basic, QStringList({"other", "picky", "test"}));
    EXPECT_EQ(m->searchField()->placeholderText(), QStringLiteral("Поиск..."));
    EXPECT_TRUE(m->testAttribute(Qt::WA_DeleteOnClose));
}

TEST_F(MenuTest, FilterRestrictsAndRegroupsTheOfferedTypes) {
    QStringList const offered{"test", "wide"};
    // The returned string is the category to list the type under, and an empty one drops the type:
    // "wide" moves to "UV", "test" to "Utility", while "other" and "picky" vanish.
    scene.modelMenuFilter = [&](QString const& name, QString const&) -> QString {
        return offered.contains(name) ? (name == "wide" ? "UV" : "Utility") : QString();
    };
    auto const m = menu();
    EXPECT_EQ(submenuTitles(*m), QStringList({"UV", "Utility"}));
    // "other" also contains an e, so it would show up here if search ignored the filter.
    m->searchField()->setText("e");
    EXPECT_EQ(visibleEntries(*m), QStringList({"test", "wide"})) << "filtered types never match";
}

TEST_F(MenuTest, SearchShowsMatchesAtTheTopAndClearingRestoresCategories) {
    scene.sceneMenuDecorator = [](QMenu* m, QPointF const&) {
        m->addAction("Extra");
    };
    auto const m = menu();
    // Matching ignores case and accepts a hit inside the name: "ES" finds "test".
    m->searchField()->setText("ES");
    EXPECT_EQ(visibleEntries(*m), QStringList({"test"}));
    // This pointer is used again after the search is cleared, so searching has to hide and show
    // the entries in place rather than rebuild the submenu.
    QMenu* const basic = submenu(*m, "Basic");
    for (QAction* const action : basic->actions()) {
        EXPECT_EQ(action->isVisible(), action->text() == "test") << action->text().toStdString();
    }
    m->searchField()->setText("i");
    EXPECT_EQ(visibleEntries(*m), QStringList({"picky", "wide"}));

    m->searchField()->clear();
    // The copied matches are gone from the top level and only the decorator's action is left
    // there.
    EXPECT_EQ(visibleEntries(*m), QStringList({"Extra"}));
    for (QAction* const action : basic->actions()) {
        EXPECT_TRUE(action->isVisible());
    }
    EXPECT_EQ(submenuTitles(*m), QStringList({"Basic", "Wide"}));
}

TEST_F(MenuTest, IconsComeFromTheProvider) {
    scene.modelIconProvider = [](QString const&) {
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::red);
        return QIcon(pixmap);
    };
    auto const m = menu();
    EXPECT_FALSE(submenu(*m, "Wide")->actions().first()->icon().isNull());
}

TEST_F(MenuTest, ChoosingAnEntryCreatesTheNodeAtTheClickAsOneStep) {
    auto const m = menu(QPointF(40, 60));
    submenu(*m, "Wide")->actions().first()->trigger();
    ASSERT_EQ(model.allNodeIds().size(), 1u);
    NodeId const id = *model.allNodeIds().begin();
    EXPECT_EQ(model.nodeData(id, NodeRole::Type).toString(), "wide");
    EXPECT_EQ(model.nodeData(id, NodeRole::Position).toPointF(), QPointF(40, 60));
    // Creating the node and placing it count as a single undo command.
    EXPECT_EQ(scene.undoStack().count(), 1);
}

}  // namespace
}  // namespace nodegraph::test
