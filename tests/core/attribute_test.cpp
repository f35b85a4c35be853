/*
 * Tests attributes from the inside out: a single Attribute with its storage and string references,
 * then the AttributeSet that keeps live and retired ones, then the Detail calls that add, change,
 * find and match them. Text values are ids into a shared, reference-counted strings table, so many
 * checks ask whether an id is still valid after an attribute changes or goes away. Removing an
 * attribute only retires it, and a later create with the same name, storage and tuple size brings
 * the same object back. Tests that look at freed texts therefore purge the retired list first.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "core/attribute.h"
#include "core/attribute_match.h"
#include "core/attribute_set.h"
#include "core/detail.h"
#include "detail_test_support.h"

namespace zv::geo {
namespace {

using testing::ContainerTest;

class AttributeTest : public ContainerTest {};

TEST_F(AttributeTest, StringAttributeInternsEmptyTextBeforeItsName) {
    auto a = makeTracked<Attribute>(&strings, "name", Storage::String, 2, 0, 3, nullptr);
    const int32_t empty = strings.find("");
    // Ids are handed out from 0, so 0 for the empty text and 1 for the name show the order in
    // which they were added.
    EXPECT_EQ(empty, 0);
    EXPECT_EQ(a->nameId, 1);
    // Text shares the first alternative with Int, since both hold 32-bit values. Code that reads
    // the variant cannot tell them apart by index.
    EXPECT_EQ(a->values.index(), 0u);
    for (int64_t e = 0; e < 3; ++e) {
        EXPECT_EQ(a->getAsDouble(e, 0), empty);
        EXPECT_EQ(a->getAsDouble(e, 1), empty);
    }
}

TEST_F(AttributeTest, AddStringReferencesEachTextOnceAndDestructionReleasesThem) {
    // The test takes its own reference to the name and to "red", so one reference to each must be
    // left once the attribute is gone.
    const int32_t name = strings.add("label");
    const int32_t red = strings.add("red");
    // The optional lets the test end the attribute's life early, while the table can still be
    // inspected.
    std::optional<TrackedPtr<Attribute>> a(
        makeTracked<Attribute>(&strings, "label", Storage::String, 1, 0, 4, nullptr));
    EXPECT_EQ((*a)->addString("red"), red);
    EXPECT_EQ((*a)->addString("red"), red);
    const int32_t blue = (*a)->addString("blue");
    EXPECT_TRUE(strings.isValid(blue));
    a.reset();
    EXPECT_FALSE(strings.isValid(blue));
    // The empty text was referenced by the attribute alone, so it leaves the table too.
    EXPECT_EQ(strings.find(""), StringsTable::INVALID_HANDLE);
    expectReferences(name, 1);
    expectReferences(red, 1);
}

// Texts that writes replaced are freed; texts an element, a default or a
// copy of the attribute still holds stay, on data pages and uniform ones.
TEST_F(AttributeTest, ReleasingUnusedStringsFreesOnlyReplacedTexts) {
    constexpr int64_t kCount = 3000;  // a data page, a uniform page and a partial one
    auto a = makeTracked<Attribute>(&strings, "label", Storage::String, 2, 0, kCount, nullptr);
    PageAttribute<int>& ids = std::get<PageAttribute<int>>(a->values);
    const int32_t empty = strings.find("");
    const int32_t old = a->addString("old");
    ids.set(5, 1, old);
    ids.set(kCount - 1, 0, a->addString("last"));
    // Overwriting element 5 drops "old" from view, but the attribute keeps its reference until
    // unused strings are released.
    ids.set(5, 1, a->addString("new"));
    const int32_t unwritten = a->addString("never written");
    // Fills exactly the second page, elements 1024 to 2047, with one tuple. The release must find
    // ids on such a uniform page as well as on pages with separate values.
    ids.setRange(1024, 2048, std::array<int, 2>{a->addString("uniform"), empty}.data());
    a->releaseUnusedStrings();
    EXPECT_EQ(strings.find("old"), StringsTable::INVALID_HANDLE);
    EXPECT_FALSE(strings.isValid(old));
    EXPECT_FALSE(strings.isValid(unwritten));
    // The empty text counts as used, because it is the default and fills the unwritten elements.
    for (const char* kept : {"", "last", "new", "uniform"}) {
        SCOPED_TRACE(kept);
        const int32_t id = strings.find(kept);
        ASSERT_NE(id, StringsTable::INVALID_HANDLE);
        EXPECT_TRUE(a->stringIds.contains(id));
    }
    EXPECT_EQ(a->stringIds.size(), 4u);

    // A copy holds references of its own: texts it still shows stay alive.
    const int32_t last = strings.find("last");
    auto copy = makeTracked<Attribute>(*a);
    // The original no longer shows "last" but the copy does, so the release may drop one reference
    // and not the text itself.
    ids.set(kCount - 1, 0, empty);
    a->releaseUnusedStrings();
    EXPECT_FALSE(a->stringIds.contains(last));
    expectReferences(last, 1);
    copy.reset();
    EXPECT_FALSE(strings.isValid(last));
}

TEST_F(AttributeTest, ReleasingUnusedStringsLeavesNumbersAlone) {
    auto a = makeTracked<Attribute>(&strings, "n", Storage::Int, 1, 0, 4, nullptr);
    // The 7 sits in the same page type that text ids use, so the release has to go by the storage
    // and not by the alternative.
    std::get<PageAttribute<int>>(a->values).set(2, 0, 7);
    a->releaseUnusedStrings();
    EXPECT_EQ(a->getAsDouble(2, 0), 7.0);
    EXPECT_TRUE(a->stringIds.empty());
}

// Without a table there are no ids, and -1 stands in for the name, for added texts and for the
// default values. Names cannot be matched either: creating "s" twice gives two attributes, and
// neither find nor remove knows the name.
TEST_F(AttributeTest, WithoutTableNoIdsAreTaken) {
    auto a = makeTracked<Attribute>(nullptr, "s", Storage::String, 1, 0, 2, nullptr);
    EXPECT_EQ(a->nameId, -1);
    EXPECT_EQ(a->addString("x"), -1);
    EXPECT_EQ(a->getAsDouble(1, 0), -1.0);
    AttributeSet set(nullptr, 2);
    EXPECT_FALSE(set.remove("s"));
    Attribute* first = set.create("s", Storage::Int, 1, 0, nullptr);
    Attribute* second = set.create("s", Storage::Int, 1, 0, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(set.find("s"), nullptr);
}

// Pairs a storage with the index of the variant alternative it must select, and an input with the
// value expected when it is read back.
struct StorageCase {
    Storage storage;
    std::size_t alternative;
    double in;
    double out;
};

class AttributeStorageTest : public ContainerTest, public ::testing::WithParamInterface<StorageCase> {};

TEST_P(AttributeStorageTest, DefaultsAndWritesConvertToTheStorage) {
    const StorageCase& c = GetParam();
    // The second default is the negated input, so each case covers both signs: for Int, 2.7 reads
    // back as 2 and -2.7 as -2.
    const double defaults[2] = {c.in, -c.in};
    auto a = makeTracked<Attribute>(&strings, "v", c.storage, 2, 0, 5, defaults);
    EXPECT_EQ(a->values.index(), c.alternative);
    EXPECT_EQ(a->getAsDouble(4, 0), c.out);
    EXPECT_EQ(a->getAsDouble(4, 1), -c.out);
    a->setFromDouble(2, 1, c.in);
    EXPECT_EQ(a->getAsDouble(2, 1), c.out);
    // The write to element 2 must leave its neighbour on the same page at the default.
    EXPECT_EQ(a->getAsDouble(3, 1), -c.out);
}

// The Int64 input lies beyond the 32-bit range, which shows that no narrower type is used on the
// way. For Float, 0.1 comes back as the nearest float. The value 9 is not one of the storages
// tested here and selects alternative 2, as Float does; 1.5 is exact in either precision.
INSTANTIATE_TEST_SUITE_P(Storages, AttributeStorageTest,
                         ::testing::Values(StorageCase{Storage::Int, 0, 2.7, 2.0},
                                           StorageCase{Storage::Int64, 1, 5e12 + 0.9, 5e12},
                                           StorageCase{Storage::Float, 2, 0.1, static_cast<double>(0.1f)},
                                           StorageCase{Storage::Double, 3, 0.1, 0.1},
                                           StorageCase{static_cast<Storage>(9), 2, 1.5, 1.5}));

struct SaturationCase {
    double in;
    double intOut;
};

class AttributeSaturationTest : public ContainerTest, public ::testing::WithParamInterface<SaturationCase> {};

TEST_P(AttributeSaturationTest, IntegerWritesSaturate) {
    auto a = makeTracked<Attribute>(&strings, "i", Storage::Int, 1, 0, 1, nullptr);
    a->setFromDouble(0, 0, GetParam().in);
    EXPECT_EQ(a->getAsDouble(0, 0), GetParam().intOut);
}

// Not-a-number becomes 0, values out of range and infinity stop at the 32-bit limits, and -2.9 is
// cut to -2. A plain cast would be undefined for the first four.
INSTANTIATE_TEST_SUITE_P(
    Values, AttributeSaturationTest,
    ::testing::Values(SaturationCase{std::nan(""), 0.0}, SaturationCase{1e20, 2147483647.0},
                      SaturationCase{-1e20, -2147483648.0},
                      SaturationCase{std::numeric_limits<double>::infinity(), 2147483647.0},
                      SaturationCase{-2.9, -2.0}));

TEST_F(AttributeTest, ResetOfStringAttributeReleasesItsStrings) {
    auto a = makeTracked<Attribute>(&strings, "s", Storage::String, 1, 0, 2, nullptr);
    const int32_t x = a->addString("x");
    std::get<0>(a->values).set(1, 0, x);
    // Resets to 3 elements and type info 7. The reference to "x" is given up even though element 1
    // shows it, so the values must be replaced along with it.
    a->reset(3, 7, nullptr);
    EXPECT_FALSE(strings.isValid(x));
    EXPECT_EQ(a->typeInfo, 7);
    EXPECT_EQ(std::get<0>(a->values).size(), 3);
    EXPECT_EQ(a->getAsDouble(1, 0), strings.find(""));
    // Only the empty text, the new default, is referenced after the reset.
    EXPECT_EQ(a->stringIds.size(), 1u);
}

class AttributeSetTest : public ContainerTest {
protected:
    // The strings table lives in the base class, so it outlives this set, which releases its ids
    // on destruction.
    AttributeSet set{&strings, 4};
};

TEST_F(AttributeSetTest, RemoveRetiresAndCreateRevivesSameNameStorageAndSize) {
    const double seven[2] = {7, 7};
    Attribute* a = set.create("a", Storage::Float, 2, 0, nullptr);
    Attribute* b = set.create("b", Storage::Int, 1, 0, nullptr);
    a->setFromDouble(1, 1, 3.0);
    EXPECT_TRUE(set.remove("a"));
    EXPECT_FALSE(set.remove("a"));
    EXPECT_FALSE(set.remove("never"));
    ASSERT_EQ(set.live.size(), 1u);
    EXPECT_EQ(set.live[0].get(), b);
    ASSERT_EQ(set.retired.size(), 1u);
    // A retired attribute keeps its values, so a pointer taken before the removal can still be
    // read.
    EXPECT_EQ(a->getAsDouble(1, 1), 3.0);

    // Tuple size 3 does not match the retired "a" of size 2, so a new object is made. Removing it
    // as well leaves two retired attributes of the same name to choose from.
    EXPECT_NE(set.create("a", Storage::Float, 3, 0, nullptr), a);
    ASSERT_TRUE(set.remove("a"));
    // The count changes while "a" is retired, so reviving it has to resize it from 4 to 6
    // elements.
    set.elementCount = 6;
    Attribute* revived = set.create("a", Storage::Float, 2, 5, seven);
    EXPECT_EQ(revived, a);
    // A revived attribute goes to the end of the live list and not to its old place.
    EXPECT_EQ(set.live.back().get(), a);
    EXPECT_EQ(a->typeInfo, 5);
    EXPECT_EQ(std::get<2>(a->values).size(), 6);
    // Reviving resets the values: the 3.0 written earlier gives way to the new default 7.
    EXPECT_EQ(a->getAsDouble(1, 1), 7.0);
    EXPECT_EQ(a->getAsDouble(5, 0), 7.0);
    ASSERT_EQ(set.retired.size(), 1u);
    EXPECT_EQ(set.retired[0]->tupleSize, 3);
}

class DetailAttributeTest : public ContainerTest {
protected:
    Detail detail{&strings};

    void SetUp() override { detail.setPointCount(3); }
};

TEST_F(DetailAttributeTest, AddAttributeKeepsAMatchAndRetiresAMismatch) {
    Attribute* a = detail.addAttribute(AttributeOwner::Point, "w", Storage::Float, 1, 0, nullptr);
    Attribute* other = detail.addAttribute(AttributeOwner::Point, "z", Storage::Float, 1, 0, nullptr);
    a->setFromDouble(2, 0, 4.5);
    // A match in storage and size returns the same object with its values, yet the type info is
    // updated.
    EXPECT_EQ(detail.addAttribute(AttributeOwner::Point, "w", Storage::Float, 1, 3, nullptr), a);
    EXPECT_EQ(a->typeInfo, 3);
    EXPECT_EQ(a->getAsDouble(2, 0), 4.5);

    Attribute* wide = detail.addAttribute(AttributeOwner::Point, "w", Storage::Float, 2, 0, nullptr);
    EXPECT_NE(wide, a);
    EXPECT_EQ(detail.attributeSets[0].live.back().get(), wide);
    // P holds slot 0, so once "w" is retired "z" moves up to slot 1 and the replacement comes
    // last.
    EXPECT_EQ(detail.attributeSets[0].live[1].get(), other);
    EXPECT_EQ(wide->getAsDouble(2, 0), 0.0);
    ASSERT_EQ(detail.attributeSets[0].retired.size(), 1u);
    EXPECT_EQ(detail.attributeSets[0].retired[0].get(), a);

    // Going back to size 1 revives the first object, but with defaults, so the 4.5 it held is
    // lost.
    EXPECT_EQ(detail.addAttribute(AttributeOwner::Point, "w", Storage::Float, 1, 0, nullptr), a);
    EXPECT_EQ(a->getAsDouble(2, 0), 0.0);
}

TEST_F(DetailAttributeTest, PointPIsNeverReplacedButOtherOwnersHaveNoSuchRule) {
    Attribute* p = detail.P();
    ASSERT_NE(p, nullptr);
    // Point P is returned as it is, whatever storage, size or type info is asked for, so callers
    // must not assume that they got what they requested.
    EXPECT_EQ(detail.addAttribute(AttributeOwner::Point, "P", Storage::Double, 4, 9, nullptr), p);
    EXPECT_EQ(detail.changeAttribute(AttributeOwner::Point, "P", Storage::Int, 1, 9, nullptr), p);
    // An owner value outside the known ones is treated as Point, so the rule for P applies here
    // too.
    EXPECT_EQ(detail.addAttribute(static_cast<AttributeOwner>(7), "P", Storage::Int, 2, 9, nullptr), p);
    EXPECT_EQ(p->storage, Storage::Float);
    EXPECT_EQ(p->tupleSize, 3);
    EXPECT_EQ(p->typeInfo, 1);

    Attribute* vp = detail.addAttribute(AttributeOwner::Vertex, "P", Storage::Float, 3, 0, nullptr);
    Attribute* vp2 = detail.addAttribute(AttributeOwner::Vertex, "P", Storage::Int, 1, 0, nullptr);
    EXPECT_NE(vp, vp2);
    EXPECT_EQ(vp2->storage, Storage::Int);
}

TEST_F(DetailAttributeTest, TupleSizeBelowOneBecomesOne) {
    EXPECT_EQ(detail.addAttribute(AttributeOwner::Point, "a", Storage::Int, 0, 0, nullptr)->tupleSize, 1);
    EXPECT_EQ(detail.changeAttribute(AttributeOwner::Primitive, "b", Storage::Int, -3, 0, nullptr)->tupleSize,
              1);
    EXPECT_EQ(detail.addAttribute(AttributeOwner::Detail, "c", Storage::Int, 0, 0, nullptr)->tupleSize, 1);
}

TEST_F(DetailAttributeTest, ChangeFloatTripleToDoubleQuadKeepsComponentsAndPosition) {
    // Only the last default, 9, can appear, because the first three components come from the old
    // attribute.
    const double defaults[4] = {0, 0, 0, 9};
    Attribute* before = detail.addAttribute(AttributeOwner::Point, "Cd", Storage::Float, 3, 5, nullptr);
    detail.addAttribute(AttributeOwner::Point, "after", Storage::Int, 1, 0, nullptr);
    for (int64_t e = 0; e < 3; ++e) {
        for (int64_t c = 0; c < 3; ++c) {
            // The halves are exact in float and double, so the values can be compared for
            // equality: element 2, component 1 holds 21.5.
            before->setFromDouble(e, c, e * 10 + c + 0.5);
        }
    }
    Attribute* changed = detail.changeAttribute(AttributeOwner::Point, "Cd", Storage::Double, 4, 5, defaults);
    // The changed attribute keeps slot 1, between P and "after", whereas addAttribute would move a
    // replacement to the end.
    ASSERT_EQ(detail.attributeSets[0].live[1].get(), changed);
    EXPECT_EQ(changed->storage, Storage::Double);
    for (int64_t e = 0; e < 3; ++e) {
        for (int64_t c = 0; c < 3; ++c) {
            EXPECT_EQ(changed->getAsDouble(e, c), e * 10 + c + 0.5);
        }
        EXPECT_EQ(changed->getAsDouble(e, 3), 9.0);
    }
    // The old attribute is not retired, so the pointer in before must not be used after the
    // change.
    EXPECT_TRUE(detail.attributeSets[0].retired.empty());
}

TEST_F(DetailAttributeTest, ChangeDoubleToIntTruncatesTowardZero) {
    Attribute* d = detail.addAttribute(AttributeOwner::Point, "d", Storage::Double, 1, 0, nullptr);
    d->setFromDouble(0, 0, 2.7);
    d->setFromDouble(1, 0, -2.7);
    d->setFromDouble(2, 0, 1e300);
    Attribute* i = detail.changeAttribute(AttributeOwner::Point, "d", Storage::Int, 1, 0, nullptr);
    EXPECT_EQ(i->getAsDouble(0, 0), 2.0);
    EXPECT_EQ(i->getAsDouble(1, 0), -2.0);
    // 1e300 does not fit into an int and stops at the largest one.
    EXPECT_EQ(i->getAsDouble(2, 0), 2147483647.0);
}

TEST_F(DetailAttributeTest, ChangeBetweenStringAndNumericKeepsOnlyDefaults) {
    const double five = 5;
    Attribute* s = detail.addAttribute(AttributeOwner::Point, "s", Storage::String, 1, 0, nullptr);
    const int32_t x = s->addString("x");
    std::get<0>(s->values).set(0, 0, x);
    Attribute* i = detail.changeAttribute(AttributeOwner::Point, "s", Storage::Int, 1, 0, &five);
    for (int64_t e = 0; e < 3; ++e) {
        EXPECT_EQ(i->getAsDouble(e, 0), 5.0);
    }
    // The change alone frees "x", with no purge needed, since the old attribute held its last
    // reference.
    EXPECT_FALSE(strings.isValid(x));
    Attribute* back = detail.changeAttribute(AttributeOwner::Point, "s", Storage::String, 1, 0, nullptr);
    EXPECT_EQ(back->getAsDouble(0, 0), strings.find(""));
}

TEST_F(DetailAttributeTest, ChangeStringTupleSizeKeepsSharedComponentsAndReferencesOnce) {
    Attribute* s = detail.addAttribute(AttributeOwner::Point, "s", Storage::String, 2, 0, nullptr);
    const int32_t x = s->addString("x");
    const int32_t y = s->addString("y");
    auto& ids = std::get<0>(s->values);
    ids.set(0, 0, x);
    ids.set(0, 1, y);
    ids.set(2, 0, y);
    // Takes a reference for the test, so that the count of "x" can be checked after the attribute
    // is gone.
    const int32_t held = strings.add("x");
    ASSERT_EQ(held, x);
    Attribute* wide = detail.changeAttribute(AttributeOwner::Point, "s", Storage::String, 3, 0, nullptr);
    const int32_t empty = strings.find("");
    EXPECT_EQ(wide->getAsDouble(0, 0), x);
    EXPECT_EQ(wide->getAsDouble(0, 1), y);
    EXPECT_EQ(wide->getAsDouble(0, 2), empty);
    EXPECT_EQ(wide->getAsDouble(2, 0), y);
    // The three ids are the empty text, "x" and "y". "y" is shown by two elements but is listed
    // once.
    EXPECT_EQ(wide->stringIds.size(), 3u);
    ASSERT_TRUE(detail.attributeSets[0].remove("s"));
    // Removing only retires the attribute; the purge destroys it and releases its ids. If the
    // change had taken "x" twice, more than the test's own reference would remain.
    detail.purgeRetired();
    EXPECT_FALSE(strings.isValid(y));
    expectReferences(x, 1);
}

TEST_F(DetailAttributeTest, ChangeConvertsEveryPage) {
    constexpr int64_t kCount = 3000;
    detail.setPointCount(kCount);
    Attribute* n = detail.addAttribute(AttributeOwner::Point, "n", Storage::Int, 2, 0, nullptr);
    Attribute* s = detail.addAttribute(AttributeOwner::Point, "s", Storage::String, 1, 0, nullptr);
    const int32_t late = s->addString("late");
    for (int64_t e = 0; e < kCount; ++e) {
        n->setFromDouble(e, 1, static_cast<double>(e));
        // Writes to elements 999, 1999 and 2999, one on each of the three pages, so a page that
        // was skipped would show.
        if (e % 1000 == 999) {
            std::get<0>(s->values).set(e, 0, late);
        }
    }
    Attribute* d = detail.changeAttribute(AttributeOwner::Point, "n", Storage::Double, 2, 0, nullptr);
    Attribute* wide = detail.changeAttribute(AttributeOwner::Point, "s", Storage::String, 2, 0, nullptr);
    for (int64_t e = 0; e < kCount; ++e) {
        ASSERT_EQ(d->getAsDouble(e, 1), static_cast<double>(e)) << e;
        ASSERT_EQ(wide->getAsDouble(e, 0), e % 1000 == 999 ? late : strings.find("")) << e;
    }
}

TEST_F(DetailAttributeTest, FindAttributeSelectsTheOwnersSet) {
    Attribute* prim = detail.addAttribute(AttributeOwner::Primitive, "id", Storage::Int, 1, 0, nullptr);
    EXPECT_EQ(detail.findAttribute(AttributeOwner::Primitive, "id"), prim);
    EXPECT_EQ(detail.findAttribute(AttributeOwner::Vertex, "id"), nullptr);
    // The unknown owner value 7 falls back to the point set, where P is found.
    EXPECT_EQ(detail.findAttribute(static_cast<AttributeOwner>(7), "P"), detail.P());
    EXPECT_EQ(detail.findAttribute(AttributeOwner::Point, "missing"), nullptr);
    // Index 2 is the primitive set. The attribute moves to the retired list, which the search does
    // not look at.
    ASSERT_TRUE(detail.attributeSets[2].remove("id"));
    EXPECT_EQ(detail.findAttribute(AttributeOwner::Primitive, "id"), nullptr);
}

TEST_F(DetailAttributeTest, DefaultsOfGivesTheDefaultTupleAndZerosForStrings) {
    const double defaults[3] = {1.5, -2, 8};
    TrackedVector<double> out;
    interp_detail::defaultsOf(
        *detail.addAttribute(AttributeOwner::Point, "f", Storage::Float, 3, 0, defaults), out);
    EXPECT_EQ(out, (TrackedVector<double>{1.5, -2, 8}));
    interp_detail::defaultsOf(
        *detail.addAttribute(AttributeOwner::Point, "s", Storage::String, 3, 0, nullptr), out);
    // Text defaults are ids that mean nothing as numbers, so zeros are given in their place, one
    // per component.
    EXPECT_EQ(out, (TrackedVector<double>{0, 0, 0}));
}

TEST_F(DetailAttributeTest, MatchAttributeReplacesMismatchesButNeverPointP) {
    Detail other(&strings);
    other.setPointCount(3);
    const double defaults[2] = {4, 6};
    Attribute* like = other.addAttribute(AttributeOwner::Point, "m", Storage::Int, 2, 3, defaults);
    Attribute* mismatch = detail.addAttribute(AttributeOwner::Point, "m", Storage::Float, 2, 0, nullptr);

    TrackedVector<double> d;
    interp_detail::defaultsOf(*like, d);
    // The existing "m" is Float where Int is wanted, so it is replaced by one with the storage,
    // tuple size, type info and defaults of like.
    Attribute* matched = interp_detail::matchAttribute(detail, AttributeOwner::Point, "m", *like, d);
    EXPECT_NE(matched, mismatch);
    EXPECT_EQ(matched->storage, Storage::Int);
    EXPECT_EQ(matched->typeInfo, 3);
    EXPECT_EQ(matched->getAsDouble(1, 1), 6.0);
    // The attribute already fits, so the same object comes back, and the different, shorter
    // default list does not cause a replacement.
    EXPECT_EQ(
        interp_detail::matchAttribute(detail, AttributeOwner::Point, "m", *like, TrackedVector<double>{1}),
        matched);

    // One default for a tuple of two: the list may be shorter than the tuple, and the attribute
    // still gets the full size.
    const TrackedVector<double> shortDefaults{2};
    Attribute* padded =
        interp_detail::matchAttribute(detail, AttributeOwner::Vertex, "m", *like, shortDefaults);
    EXPECT_EQ(padded->tupleSize, 2);

    // Asking for an Int pair does not replace the Float triple P, and P keeps slot 0.
    EXPECT_EQ(interp_detail::matchAttribute(detail, AttributeOwner::Point, "P", *like, d), detail.P());
    EXPECT_EQ(detail.attributeSets[0].live[0].get(), detail.P());
}

}  // namespace
}  // namespace zv::geo
