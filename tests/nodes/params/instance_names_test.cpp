// Names of multiparm instances are found through their child templates, the
// other names through the list's index: findParm and nameTaken must answer
// as a scan of the whole list does, whatever the instances look like.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "nodes/params/builders.h"
#include "nodes/params/parms_list.h"

namespace zv::params {
namespace {

// The name also serves as the label, and the single default value is 0.
Template toggle(const char* name) {
    return Template(kTypeToggle, 1, name, name, TrackedVector<double>{0});
}

Template floats(const char* name, int32_t size) {
    return Template(kTypeFloat, size, name, name, TrackedVector<double>{});
}

// The multiparm's index: it is added last at the top level.
int32_t openMultiparm(ParmsList& list, const char* name, int32_t firstInstance) {
    // The multiparm starts with no instances. The caller adds the child templates, calls
    // endMultiparm and only then sets a count; the returned index stays right through that,
    // because instances are placed after the multiparm.
    beginMultiparm(list, name, name, 0, firstInstance);
    return list.count() - 1;
}

// The first parameter in list order named `name`.
const Parm* firstNamed(const ParmsList& list, std::string_view name) {
    // This is the reference answer for findParm: when names repeat the earliest wins, and an
    // absent name gives null.
    for (int32_t j = 0; j < list.count(); ++j) {
        if (list.parmAt(j)->name == name) {
            return list.parmAt(j);
        }
    }
    return nullptr;
}

// '#' stands for one or more decimal digits, every other character for itself.
bool matchesPattern(std::string_view pattern, std::string_view text) {
    if (pattern.empty()) {
        return text.empty();
    }
    if (pattern.front() != '#') {
        return !text.empty() && text.front() == pattern.front() &&
               matchesPattern(pattern.substr(1), text.substr(1));
    }
    // Tries each length of the digit run, since the text after '#' may itself start with digits.
    // For "p#1" and "p121", a run of "1" leaves "21", which fails, while a run of "12" leaves "1",
    // which matches. A minus sign is not a digit, and two '#' may take different numbers.
    for (size_t run = 1; run <= text.size() && text[run - 1] >= '0' && text[run - 1] <= '9'; ++run) {
        if (matchesPattern(pattern.substr(1), text.substr(run))) {
            return true;
        }
    }
    return false;
}

// Whether any parameter but i and its own folder set takes `name`: by its
// name, as a vector component, or as a multiparm's possible instance name.
bool takenByScan(const ParmsList& list, std::string_view name, int32_t i) {
    // A folder and its set are treated as one here, so a folder's name does not clash with that of
    // its own set.
    const int32_t ownSet = list.ownFolderSet(i);
    for (int32_t j = 0; j < list.count(); ++j) {
        if (j == i || j == ownSet) {
            continue;
        }
        const Parm& parm = *list.parmAt(j);
        const std::string_view own = parm.name;
        if (own == name) {
            return true;
        }
        const std::string_view letters = "xyzw";
        // A float "pos" of size 3 takes posx, posy and posz but not posw, whose letter index 3 is
        // not below the size. The npos test has to come before the cast, because npos would become
        // -1 and pass the comparison. Strings have no component names.
        if (parm.size >= 2 && parm.type != kTypeString && name.size() == own.size() + 1 &&
            name.substr(0, own.size()) == own && letters.find(name.back()) != std::string_view::npos &&
            static_cast<int32_t>(letters.find(name.back())) < parm.size) {
            return true;
        }
        const Template& t = *list.templateAt(j);
        // Child patterns count even when the multiparm has no instances, so a name that a later
        // instance could get is already taken. Names of existing negative instances, such as
        // "a-2", do not fit the pattern and are found by the comparison with `own` above.
        if (t.type == kTypeMultiparm) {
            for (const Template& child : t.children) {
                if (matchesPattern(child.name, name)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Names worth asking about: every parameter's, its component names, and
// near misses of instance names.
std::vector<std::string> probes(const ParmsList& list) {
    // Among these are a leading zero ("r01pos"), numbers beyond int32_t ("r2147483648pos" is one
    // past its maximum), a missing number ("rpos"), and "a-1b-2", whose two numbers differ and
    // which no single instance can produce.
    std::vector<std::string> names = {
        "",       "r0pos",  "r01pos", "r-1pos",        "r4pos", "rpos", "r1", "r1posx",          "a-2",
        "a-2b-2", "a-1b-2", "p11",    "p121",          "p1211", "same", "x3", "r99999999999pos", "c1cw",
        "c2cz",   "c0c",    "q",      "r2147483648pos"};
    for (int32_t j = 0; j < list.count(); ++j) {
        const std::string name(list.parmAt(j)->name);
        names.push_back(name);
        for (const char letter : std::string_view("xyzw")) {
            names.push_back(name + letter);
        }
        // An added digit turns "x1" into "x10", a name that fits the pattern but has no instance
        // in these lists.
        names.push_back(name + "0");
        if (!name.empty()) {
            names.push_back(name.substr(0, name.size() - 1));
        }
    }
    return names;
}

struct ListCase {
    const char* name;
    std::function<void(ParmsList&)> build;
};

// GoogleTest calls this to print a parameter; without it a failure would show the raw bytes of the
// struct.
void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class InstanceNames : public testing::TestWithParam<ListCase> {};

// Comparing pointers rather than names also checks which of several parameters with the same name
// is found.
TEST_P(InstanceNames, FindAndTakenAgreeWithAScan) {
    ParmsList list;
    GetParam().build(list);
    const std::vector<std::string> names = probes(list);
    for (const std::string& name : names) {
        EXPECT_EQ(list.findParm(name.c_str()), firstNamed(list, name)) << "findParm " << name;
    }
    // -1 stands for skipping nothing; after it every parameter takes its turn as the one whose own
    // name is ignored.
    std::vector<int32_t> skips = {-1};
    for (int32_t j = 0; j < list.count(); ++j) {
        skips.push_back(j);
    }
    for (const int32_t i : skips) {
        for (const std::string& name : names) {
            EXPECT_EQ(list.nameTaken(name, i), takenByScan(list, name, i))
                << "nameTaken " << name << " " << i;
        }
    }
}

// Each instance adds three parameters, so a count of 3 puts nine entries after the multiparm. A
// failed ASSERT leaves only this helper, not the builder that called it.
void ramp(ParmsList& list, const char* name, int32_t count) {
    const int32_t m = openMultiparm(list, name, 1);
    const std::string base(name);
    list.add(floats((base + "#pos").c_str(), 1));
    list.add(floats((base + "#value").c_str(), 1));
    addToggleParm(list, (base + "#interp").c_str(), "", 1);
    list.endMultiparm();
    ASSERT_TRUE(list.setInstanceCount(m, count));
}

void colorRamp(ParmsList& list, int32_t count) {
    const int32_t m = openMultiparm(list, "c", 1);
    list.add(floats("c#pos", 1));
    // Three components: c1cx to c1cz are taken, while the probe "c1cw" is one letter too far.
    list.add(floats("c#c", 3));
    list.endMultiparm();
    ASSERT_TRUE(list.setInstanceCount(m, count));
}

const ListCase kLists[] = {
    {"NoMultiparm",
     [](ParmsList& list) {
         list.add(toggle("a"));
         list.add(floats("pos", 3));
         // A second "pos": the lookup must still return the float at index 1.
         list.add(toggle("pos"));
     }},
    {"Ramp",
     [](ParmsList& list) {
         list.add(toggle("before"));
         ramp(list, "r", 3);
         list.add(toggle("after"));
     }},
    {"InstanceNamesAlsoDeclaredBeforeAndAfter",
     [](ParmsList& list) {
         // Stands before the ramp and so must be found instead of the instance of the same name.
         // The "r3value" declared after the ramp must lose to its instance.
         list.add(toggle("r2pos"));
         ramp(list, "r", 3);
         list.add(toggle("r3value"));
         list.add(toggle("r2pos"));
     }},
    {"FirstInstancesZeroAndNegative",
     [](ParmsList& list) {
         const int32_t zero = openMultiparm(list, "p", 0);
         list.add(toggle("p#1"));
         list.endMultiparm();
         // Instances 0 to 12, giving "p01" up to "p121": the last 1 belongs to the child's name,
         // not to the number.
         ASSERT_TRUE(list.setInstanceCount(zero, 13));
         const int32_t negative = openMultiparm(list, "a", -2);
         list.add(toggle("a#"));
         // Both hashes get the same number, so the instances from -2 to 1 include "a-2b-2".
         list.add(toggle("a#b#"));
         // Has no '#', so all four instances carry this name and the lookup must return the first.
         list.add(toggle("same"));
         list.endMultiparm();
         ASSERT_TRUE(list.setInstanceCount(negative, 4));
     }},
    {"TwoMultiparmsMakingTheSameNames",
     [](ParmsList& list) {
         const int32_t first = openMultiparm(list, "x", 1);
         list.add(toggle("x#"));
         list.endMultiparm();
         ASSERT_TRUE(list.setInstanceCount(first, 2));
         list.add(toggle("between"));
         const int32_t second = openMultiparm(list, "y", 2);
         // Starting at 2, this makes x2, x3 and x4, while the first multiparm made x1 and x2. The
         // shared x2 must come from the first and x3 from this one.
         list.add(toggle("x#"));
         list.add(floats("y#v", 2));
         list.endMultiparm();
         ASSERT_TRUE(list.setInstanceCount(second, 3));
     }},
    {"EmptyAndChildlessMultiparms",
     [](ParmsList& list) {
         openMultiparm(list, "none", 1);
         list.endMultiparm();
         // With no instances the lookup of "r1pos" must reach the toggle below, although the name
         // already fits a child pattern.
         ramp(list, "r", 0);
         list.add(toggle("r1pos"));
     }},
    {"InsertedAndRemovedInstances",
     [](ParmsList& list) {
         ramp(list, "r", 4);
         colorRamp(list, 2);
         // The count goes from 4 to 5, back to 4, and to 5 again with an insertion at the very
         // end.
         ASSERT_TRUE(list.insertInstance(0, 1));
         ASSERT_TRUE(list.removeInstance(0, 3));
         ASSERT_TRUE(list.insertInstance(0, 5));
         // The ramp before it has grown, so the index is worked out from the end: two instances of
         // two children each make four entries, and the multiparm stands just before them.
         const int32_t c = list.count() - 4 - 1;
         ASSERT_EQ(list.templateAt(c)->name, "c");
         ASSERT_TRUE(list.insertInstance(c, 2));
         ASSERT_TRUE(list.removeInstance(c, 1));
     }},
    {"CountsDownToNothingAndBack",
     [](ParmsList& list) {
         ramp(list, "r", 3);
         list.add(toggle("r1pos"));
         // With the ramp emptied the toggle is the only "r1pos"; once two instances are back, the
         // one from the ramp comes first again.
         ASSERT_TRUE(list.setInstanceCount(0, 0));
         ASSERT_TRUE(list.setInstanceCount(0, 2));
     }},
    {"SpareParametersAroundARenamedRamp",
     [](ParmsList& list) {
         list.add(toggle("a"));
         Template folder;
         folder.type = kTypeFolder;
         folder.name = "f";
         const int32_t f = list.addSpare(folder, -1);
         ASSERT_GE(f, 0);
         // Used to build complete multiparm templates, children included, which are then handed to
         // addSpare.
         ParmsList scratch;
         ramp(scratch, "r", 0);
         const int32_t r = list.addSpare(*scratch.templateAt(0), f);
         ASSERT_GE(r, 0);
         ASSERT_TRUE(list.setInstanceCount(r, 2));
         ASSERT_GE(list.addSpare(floats("g2", 3), -1), 0);
         ASSERT_TRUE(list.renameSpare(r, "g"));
         ASSERT_GE(list.addSpare(toggle("r1pos"), f), 0);
         colorRamp(scratch, 0);
         // The ramp in `scratch` has no instances and fills only index 0, so the second
         // multiparm's template is at 1.
         const int32_t c = list.addSpare(*scratch.templateAt(1), -1);
         ASSERT_GE(c, 0);
         ASSERT_TRUE(list.setInstanceCount(c, 2));
         ASSERT_TRUE(list.removeSpare(f));
         // Adds the ramp a second time under its first name, after the rename and the removal of
         // the folder, so that leftovers from the earlier one would show up in the lookups.
         const int32_t again = list.addSpare(*scratch.templateAt(0), -1);
         ASSERT_GE(again, 0);
         ASSERT_TRUE(list.setInstanceCount(again, 1));
     }},
    {"SpareFolderWithRampKept",
     [](ParmsList& list) {
         Template folder;
         folder.type = kTypeFolder;
         folder.name = "f";
         const int32_t f = list.addSpare(folder, -1);
         ASSERT_GE(f, 0);
         ParmsList scratch;
         ramp(scratch, "r", 0);
         const int32_t r = list.addSpare(*scratch.templateAt(0), f);
         ASSERT_GE(r, 0);
         ASSERT_TRUE(list.setInstanceCount(r, 3));
         ASSERT_GE(list.addSpare(toggle("f_folders2"), -1), 0);
         ASSERT_TRUE(list.renameSpare(r, "g"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Lists, InstanceNames, testing::ValuesIn(kLists),
                         [](const testing::TestParamInfo<ListCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zv::params
