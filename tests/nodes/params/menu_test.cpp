/*
 * Checks that a SharedMenu copies the items it is built from, that copies of a menu then use one
 * item array, and that an edit gives the edited menu its own array. The last test follows this
 * sharing from a template to its parameters and to the instances of a ramp. Sharing is judged by
 * comparing item addresses.
 */
#include "nodes/params/menu.h"

#include <gtest/gtest.h>

#include <utility>

#include "nodes/params/builders.h"
#include "nodes/params/parms_list.h"

namespace zv::params {
namespace {

const MenuItems kMenuItems{{3, "a", "A"}, {5, "b", "B"}};

// The address of a menu's items, read without editing them.
const MenuItem* itemsOf(const SharedMenu& menu) {
    // The const reference picks read access; taking the address must not separate a menu from the
    // ones it shares with.
    return menu.begin();
}

TEST(SharedMenu, HoldsCopiesOfTheItems) {
    const SharedMenu menu(kMenuItems);
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_FALSE(menu.empty());
    EXPECT_EQ(menu[0].value, 3);
    EXPECT_EQ(menu[1].token, "b");
    EXPECT_EQ(menu[1].label, "B");
    EXPECT_NE(itemsOf(menu), kMenuItems.data());

    const SharedMenu none;
    // A menu built from an empty list must behave just like a default one.
    const SharedMenu emptied{MenuItems{}};
    for (const SharedMenu* m : {&none, &emptied}) {
        EXPECT_TRUE(m->empty());
        EXPECT_EQ(m->size(), 0u);
        EXPECT_EQ(m->begin(), m->end());
    }
}

TEST(SharedMenu, CopiesShareUntilOneIsEdited) {
    SharedMenu first(kMenuItems);
    SharedMenu second = first;
    EXPECT_EQ(itemsOf(first), itemsOf(second));

    second[1].token = "edited";
    EXPECT_NE(itemsOf(first), itemsOf(second));
    // On a non-const menu, indexing is the way to edit, so plain reads go through as_const to
    // leave the sharing alone.
    EXPECT_EQ(std::as_const(first)[1].token, "b");
    EXPECT_EQ(std::as_const(second)[1].token, "edited");
    EXPECT_EQ(std::as_const(second)[0].value, 3);

    // A menu that shares with nothing is edited in place.
    const MenuItem* own = itemsOf(second);
    second[0].value = 9;
    EXPECT_EQ(itemsOf(second), own);
    EXPECT_EQ(std::as_const(first)[0].value, 3);
}

TEST(SharedMenu, ParametersAndInstancesShareTheirTemplatesItems) {
    ParmsList list;
    const ParmHandle mode = addMenuParm(list, "mode", "Mode", kMenuItems.data(), 2, -1);
    ASSERT_NE(mode.parm, nullptr);
    EXPECT_EQ(itemsOf(mode.parm->menu), itemsOf(mode.tmpl->menu));
    // The index -1 falls back to the first item, and what is stored is that item's value 3, not
    // its position.
    EXPECT_EQ(mode.parm->values[0], 3.0);

    addRampParm(list, "r", "Ramp", nullptr, 0, 0.0, 1.0);
    const int32_t ramp = list.count() - 1;
    ASSERT_TRUE(list.setInstanceCount(ramp, 3));
    // The ramp's third child, the one with a menu.
    const Template& interp = list.templateAt(ramp)->children.at(2);
    ASSERT_TRUE(interp.hasMenu);
    for (const char* name : {"r1interp", "r2interp", "r3interp"}) {
        const Parm* parm = list.findParm(name);
        ASSERT_NE(parm, nullptr) << name;
        EXPECT_EQ(itemsOf(parm->menu), itemsOf(interp.menu)) << name;
        EXPECT_EQ(parm->menu.size(), interp.menu.size()) << name;
    }
}

}  // namespace
}  // namespace zv::params
