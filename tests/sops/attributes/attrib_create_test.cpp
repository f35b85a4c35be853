/*
 * Cooks an AttribCreate node on an eight-point input and checks either the attributes on its
 * output or the message it fails with. The edge cases are table driven: a row's setup function
 * changes parameters or input geometry, the parameterised test cooks the node once, and then the
 * failure text is compared or the row's check function reads the output. The fixture owns the
 * string table, the source and the node, so every test starts from fresh defaults. Parameters and
 * input must be set before the cook and the output read after it. Separate tests cover several
 * instances, paged storage and a missing input.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "core/strings_table.h"
#include "core/type_info.h"
#include "sops/attributes/attrib_create.h"
#include "sops/attributes/attrib_test_support.h"
#include "sops/sop_test_support.h"

namespace zv {
namespace {

using attrib_test::cookFailure;
using attrib_test::setString;
using attrib_test::valueOf;
using geo::AttributeOwner;
using geo::Storage;
using sop_test::setParm;

// The members are public because the table's setup and check functions are lambdas outside the
// class that receive the fixture by reference.
class AttribCreateTest : public testing::Test {
public:
    void SetUp() override {
        std::vector<std::array<double, 3>> points;
        for (int i = 0; i < 8; ++i) {
            // Point i sits at x = i, so point 3 starts at (3, 0, 0), which the row that overwrites
            // P relies on to see a change.
            points.push_back({double(i), 0, 0});
        }
        source.setPoints(points);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can rely on
        // input 0 being connected.
        ASSERT_TRUE(node.connect(0, &source, 0));
    }

    // Gives write access to the source's own geometry, so a row can plant an existing attribute
    // before the cook.
    geo::Detail& input() { return *source.output(); }
    const geo::Detail& out() const { return *node.outputGeo(0); }
    // The default k of 0 addresses the first component; tuple parameters such as value1v take one
    // call per component.
    void set(const char* name, double v, int k = 0) { setParm(node, name, k, v); }
    void text(const char* name, const char* v) { setString(node, name, v); }
    // The result is a double whatever the storage, so a value kept as float comes back rounded and
    // has to be compared with double(0.2f), not 0.2.
    double at(const char* name, int64_t e, int64_t k = 0, AttributeOwner o = AttributeOwner::Point) const {
        return valueOf(out(), o, name, e, k);
    }

    // Declared first so that it is destroyed last: the source and the node are both built with a
    // pointer to it.
    StringsTable strings;
    sop_test::SourceSop source{&strings};
    AttribCreate node{1, TrackedString("attribcreate1"), &strings, 0};
};

// Class values of the menu.
constexpr int kDetail = 0, kPoint = 2;
// Type values of the menu.
constexpr int kInt = 1, kVector = 2, kString = 3;

// One row of the table. A row expects either a failure text or a successful cook followed by its
// check, not both.
struct CreateCase {
    const char* what;
    std::function<void(AttribCreateTest&)> setup;
    const char* failure;  // null: the cook succeeds
    // Null in the rows that expect a failure, so it must not be called for them.
    std::function<void(AttribCreateTest&)> check;
};

// Plants a three-component Cd with 0.75 in the last component of point 2, then asks for a
// four-component Cd whose first value is 0.5. The sizes differ on purpose, so the outcome depends
// on policy alone: 0 error, 1 warn, 2 replace, 3 better.
void existingCd(AttribCreateTest& t, int policy) {
    geo::Attribute* cd = t.input().addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 3, 5, nullptr);
    cd->setFromDouble(2, 2, 0.75);
    t.text("name1", "Cd");
    t.set("size1", 4);
    t.set("existing1", policy);
    t.set("value1v", 0.5, 0);
}

const CreateCase kCases[] = {
    {"numattr 0",
     [](AttribCreateTest& t) {
         // The number of instances is changed through setInstanceCount, which takes the
         // parameter's index and not its name.
         ASSERT_TRUE(t.node.parms().setInstanceCount(attrib_test::indexOf(t.node.parms(), "numattr"), 0));
     },
     nullptr,
     [](AttribCreateTest& t) {
         EXPECT_EQ(t.out().findAttribute(AttributeOwner::Point, "attribute1"), nullptr);
     }},
    {"group of points 0-3",
     [](AttribCreateTest& t) {
         t.text("name1", "Cd");
         t.set("size1", 3);
         t.set("default1v", 0.2, 0);
         t.set("default1v", 0.4, 1);
         t.set("default1v", 0.6, 2);
         t.set("value1v", 1, 0);
         t.text("group", "0-3");
         t.set("grouptype", 3);
     },
     nullptr,
     [](AttribCreateTest& t) {
         const geo::Attribute* a = t.out().findAttribute(AttributeOwner::Point, "Cd");
         ASSERT_NE(a, nullptr);
         // No type is requested here; the colour type info comes with a three-component attribute
         // named Cd.
         EXPECT_EQ(a->typeInfo, geo::kTypeInfoColor);
         for (int64_t p = 0; p < 8; ++p) {
             // Points 0 to 3 are in the group and get the value (1, 0, 0); points 4 to 7 keep the
             // default (0.2, 0.4, 0.6) as rounded to float.
             EXPECT_EQ(t.at("Cd", p, 0), p < 4 ? 1.0 : double(0.2f)) << p;
             EXPECT_EQ(t.at("Cd", p, 1), p < 4 ? 0.0 : double(0.4f)) << p;
             EXPECT_EQ(t.at("Cd", p, 2), p < 4 ? 0.0 : double(0.6f)) << p;
         }
     }},
    {"vector with size 1",
     [](AttribCreateTest& t) {
         t.text("name1", "foo");
         t.set("type1", kVector);
     },
     nullptr,
     [](AttribCreateTest& t) {
         const geo::Attribute* a = t.out().findAttribute(AttributeOwner::Point, "foo");
         ASSERT_NE(a, nullptr);
         // size1 is not set in this row, yet the vector type gives a tuple of three.
         EXPECT_EQ(a->tupleSize, 3);
         EXPECT_EQ(a->typeInfo, geo::kTypeInfoVector);
     }},
    {"string with a group",
     [](AttribCreateTest& t) {
         t.text("name1", "label");
         t.set("type1", kString);
         // The size is ignored for strings: the check below expects a tuple size of 1.
         t.set("size1", 3);
         t.text("string1", "hello");
         t.text("group", "1 2");
         t.set("grouptype", 3);
     },
     nullptr,
     [](AttribCreateTest& t) {
         const geo::Attribute* a = t.out().findAttribute(AttributeOwner::Point, "label");
         ASSERT_NE(a, nullptr);
         EXPECT_EQ(a->storage, Storage::String);
         EXPECT_EQ(a->tupleSize, 1);
         for (int64_t p = 0; p < 8; ++p) {
             // Points outside the group read back as empty text, not as the value.
             EXPECT_EQ(attrib_test::textOf(t.out(), AttributeOwner::Point, "label", p),
                       p == 1 || p == 2 ? "hello" : "")
                 << p;
         }
     }},
    {"string without a group",
     [](AttribCreateTest& t) {
         t.text("name1", "label");
         t.set("type1", kString);
         t.text("string1", "all");
     },
     nullptr,
     [](AttribCreateTest& t) {
         for (int64_t p = 0; p < 8; ++p) {
             EXPECT_EQ(attrib_test::textOf(t.out(), AttributeOwner::Point, "label", p), "all") << p;
         }
     }},
    {"size 6",
     [](AttribCreateTest& t) {
         t.text("name1", "six");
         t.set("size1", 6);
         // Default and value differ in component 3 alone, so point 0, inside the group, reads 3
         // there and point 1, outside it, reads 2.
         t.set("default1v", 2, 3);
         t.set("value1v", 3, 3);
         t.text("group", "0");
         t.set("grouptype", 3);
     },
     nullptr,
     [](AttribCreateTest& t) {
         const geo::Attribute* a = t.out().findAttribute(AttributeOwner::Point, "six");
         ASSERT_NE(a, nullptr);
         EXPECT_EQ(a->tupleSize, 6);
         EXPECT_EQ(t.at("six", 0, 3), 3);
         EXPECT_EQ(t.at("six", 1, 3), 2);
         // Components 4 and 5, for which the row sets nothing, are 0 both inside and outside the
         // group.
         EXPECT_EQ(t.at("six", 0, 4), 0);
         EXPECT_EQ(t.at("six", 1, 5), 0);
     }},
    {"existing Cd under error", [](AttribCreateTest& t) { existingCd(t, 0); },
     "Existing attribute[0] 'Cd': Mis-matched attribute size", nullptr},
    {"existing Cd under warn", [](AttribCreateTest& t) { existingCd(t, 1); }, nullptr,
     [](AttribCreateTest& t) {
         // Under warn the existing size of 3 wins over the requested 4, and the cook still
         // succeeds.
         EXPECT_EQ(t.out().findAttribute(AttributeOwner::Point, "Cd")->tupleSize, 3);
         EXPECT_EQ(t.at("Cd", 2, 0), 0.5);
         // The write covers the whole kept tuple, so the planted 0.75 is overwritten by the unset
         // third value, 0.
         EXPECT_EQ(t.at("Cd", 2, 2), 0);
     }},
    {"existing Cd under replace", [](AttribCreateTest& t) { existingCd(t, 2); }, nullptr,
     [](AttribCreateTest& t) {
         EXPECT_EQ(t.out().findAttribute(AttributeOwner::Point, "Cd")->tupleSize, 4);
         EXPECT_EQ(t.at("Cd", 2, 0), 0.5);
     }},
    {"existing Cd under better, written in part",
     [](AttribCreateTest& t) {
         existingCd(t, 3);
         // Overrides the 4 set by existingCd, so the request is now narrower than the attribute on
         // the input.
         t.set("size1", 2);
     },
     nullptr,
     [](AttribCreateTest& t) {
         EXPECT_EQ(t.out().findAttribute(AttributeOwner::Point, "Cd")->tupleSize, 3);
         EXPECT_EQ(t.at("Cd", 2, 0), 0.5);
         // The larger size, 3, is kept but two components are written, so the third still holds
         // the planted 0.75.
         EXPECT_EQ(t.at("Cd", 2, 2), 0.75);
     }},
    {"int as float under better",
     [](AttribCreateTest& t) {
         t.input()
             .addAttribute(AttributeOwner::Point, "n", Storage::Int, 2, 0, nullptr)
             ->setFromDouble(1, 1, 7);
         t.text("name1", "n");
         t.set("size1", 1);
         t.set("existing1", 3);
         // With writing off, the 7 planted in the input can be seen to survive the change of
         // storage.
         t.set("writevalues1", 0);
     },
     nullptr,
     [](AttribCreateTest& t) {
         const geo::Attribute* a = t.out().findAttribute(AttributeOwner::Point, "n");
         // Better combines the two sides: float storage from the request and the tuple size of 2
         // from the existing attribute.
         EXPECT_EQ(a->storage, Storage::Float);
         EXPECT_EQ(a->tupleSize, 2);
         EXPECT_EQ(t.at("n", 1, 1), 7);
     }},
    {"string as int under warn",
     [](AttribCreateTest& t) {
         geo::Attribute* a =
             t.input().addAttribute(AttributeOwner::Point, "s", Storage::String, 1, 0, nullptr);
         // A string attribute stores integer indices into its own strings, so the text is added
         // first and its index is written to the page.
         std::get<geo::PageAttribute<int>>(a->values).set(0, 0, a->addString("keep"));
         t.text("name1", "s");
         t.set("type1", kInt);
         t.set("existing1", 1);
         t.set("value1v", 5);
     },
     nullptr,
     [](AttribCreateTest& t) {
         EXPECT_EQ(t.out().findAttribute(AttributeOwner::Point, "s")->storage, Storage::String);
         // The string storage stays and the value 5 is not written over the text.
         EXPECT_EQ(attrib_test::textOf(t.out(), AttributeOwner::Point, "s", 0), "keep");
     }},
    {"double as float under error",
     [](AttribCreateTest& t) {
         t.input().addAttribute(AttributeOwner::Point, "d", Storage::Double, 1, 0, nullptr);
         t.text("name1", "d");
         t.set("existing1", 0);
     },
     nullptr,
     [](AttribCreateTest& t) {
         // Double against float is no mismatch even under the error policy: the cook succeeds and
         // the result is stored as float.
         EXPECT_EQ(t.out().findAttribute(AttributeOwner::Point, "d")->storage, Storage::Float);
     }},
    {"detail ignores the group",
     [](AttribCreateTest& t) {
         t.text("name1", "total");
         t.set("class1", kDetail);
         t.set("value1v", 4);
         // Nothing in the test creates such a group, yet the cook must succeed and write 4 to the
         // single detail element.
         t.text("group", "no_such_group_!");
     },
     nullptr,
     [](AttribCreateTest& t) {
         EXPECT_EQ(t.at("total", 0, 0, AttributeOwner::Detail), 4);
     }},
    {"name 2d", [](AttribCreateTest& t) { t.text("name1", "2d"); }, "Invalid attribute name.", nullptr},
    {"name my-attr", [](AttribCreateTest& t) { t.text("name1", "my-attr"); }, "Invalid attribute name.",
     nullptr},
    {"name _x1", [](AttribCreateTest& t) { t.text("name1", "_x1"); }, nullptr,
     [](AttribCreateTest& t) {
         EXPECT_NE(t.out().findAttribute(AttributeOwner::Point, "_x1"), nullptr);
     }},
    {"2.9, -2.9 and 16777217 into ints",
     [](AttribCreateTest& t) {
         t.text("name1", "i");
         t.set("type1", kInt);
         t.set("size1", 3);
         t.set("value1v", 2.9, 0);
         t.set("value1v", -2.9, 1);
         // 16777217 is 2^24 + 1, which a float cannot hold. The expected 16777216 shows that
         // values pass through float on their way to int storage.
         t.set("value1v", 16777217, 2);
     },
     nullptr,
     [](AttribCreateTest& t) {
         EXPECT_EQ(t.at("i", 5, 0), 2);
         // Conversion cuts towards zero, giving -2 where rounding down would give -3.
         EXPECT_EQ(t.at("i", 5, 1), -2);
         EXPECT_EQ(t.at("i", 5, 2), 16777216);
     }},
    {"P keeps its kind and takes the values",
     [](AttribCreateTest& t) {
         t.text("name1", "P");
         t.set("size1", 2);
         t.set("value1v", 9, 0);
         t.set("value1v", 8, 1);
     },
     nullptr,
     [](AttribCreateTest& t) {
         const geo::Attribute* p = t.out().P();
         // The requested size of 2 does not shrink P. Point 3 moves from (3, 0, 0) to (9, 8, 0),
         // the last component coming from the unset third value.
         EXPECT_EQ(p->tupleSize, 3);
         EXPECT_EQ(p->storage, Storage::Float);
         EXPECT_EQ(t.at("P", 3, 0), 9);
         EXPECT_EQ(t.at("P", 3, 1), 8);
         EXPECT_EQ(t.at("P", 3, 2), 0);
     }},
    {"type 4", [](AttribCreateTest& t) { t.set("type1", 4); },
     "Array and dictionary attributes are not supported yet.", nullptr},
    {"type 8", [](AttribCreateTest& t) { t.set("type1", 8); },
     "Array and dictionary attributes are not supported yet.", nullptr},
    {"size bound", [](AttribCreateTest& t) { t.set("size1", 300000000); }, "Too many elements.", nullptr},
    {"disabled instance",
     [](AttribCreateTest& t) {
         t.set("enable1", 0);
         // Type 5 lies between 4 and 8, which the rows above show being refused; the success here
         // shows that a disabled instance is skipped before its type matters.
         t.set("type1", 5);
     },
     nullptr,
     [](AttribCreateTest& t) {
         EXPECT_EQ(t.out().findAttribute(AttributeOwner::Point, "attribute1"), nullptr);
     }},
    {"bad group", [](AttribCreateTest& t) { t.text("group", "@x"); }, "Unsupported group pattern: @x",
     nullptr},
};

// Combines the fixture with a table row as parameter, so each row runs as a test of its own on a
// newly built node.
class AttribCreateCases : public AttribCreateTest, public testing::WithParamInterface<CreateCase> {};

TEST_P(AttribCreateCases, Cook) {
    const CreateCase& c = GetParam();
    c.setup(*this);
    // cookFailure returns the failure text, or the words "no failure" when the cook succeeds.
    const std::string result = cookFailure(node);
    if (c.failure) {
        EXPECT_EQ(result, c.failure);
        // Returning here keeps the null check function of a failure row from being called, which
        // would throw std::bad_function_call.
        return;
    }
    ASSERT_EQ(result, "no failure");
    c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, AttribCreateCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CreateCase>& info) {
                             // GoogleTest needs unique suffixes made of letters, digits and
                             // underscores, while the row texts hold blanks and signs, so the
                             // suffix is derived by caseName.
                             return attrib_test::caseName(info.param.what);
                         });

TEST_F(AttribCreateTest, InstancesApplyInOrderAndTheSecondFailureNamesItsIndex) {
    ASSERT_TRUE(node.parms().setInstanceCount(attrib_test::indexOf(node.parms(), "numattr"), 2));
    text("name1", "a");
    // Both instances use the same name, so the second one meets the attribute that the first has
    // just created.
    text("name2", "a");
    set("type2", kInt);
    set("existing2", 0);
    // The index in the message counts from 0 while parameter names count from 1, so the instance
    // set through name2 is reported as [1].
    EXPECT_EQ(cookFailure(node), "Existing attribute[1] 'a': Mis-matched storage");
    // The first instance's attribute remains on the output although the cook failed.
    EXPECT_NE(out().findAttribute(AttributeOwner::Point, "a"), nullptr);
}

TEST_F(AttribCreateTest, WholePagesOfAConstantWriteStayConstant) {
    // Replaces the eight points of the fixture with enough to spread the attribute over several
    // pages.
    input().setPointCount(5000);
    text("name1", "c");
    set("value1v", 3);
    text("group", "0-3000");
    set("grouptype", 3);
    ASSERT_EQ(cookFailure(node), "no failure");
    const auto& store =
        std::get<geo::PageAttribute<float>>(out().findAttribute(AttributeOwner::Point, "c")->values);
    // A page can be constant only if its elements agree, so the step from 3 to 0 between points
    // 3000 and 3001 must not fall in slot 1. A change of page size could require other numbers
    // here.
    EXPECT_TRUE(geo::isConstantSlot(store.slot(1)));
    EXPECT_EQ(store.get(3000, 0), 3);
    EXPECT_EQ(store.get(3001, 0), 0);
    EXPECT_EQ(store.get(0, 0), 3);
}

TEST_F(AttribCreateTest, FailsWithoutInput) {
    // A second node that is never connected, since the fixture's own node already has its input.
    AttribCreate lone(2, TrackedString("lone"), &strings, 0);
    EXPECT_EQ(cookFailure(lone), "Not enough sources specified.");
}

}  // namespace
}  // namespace zv
