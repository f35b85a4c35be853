// Polygons from the points of a group selection: all of them, groups of N,
// every Nth, one per point group, or one per value of a point attribute.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "core/cook_stop_work.h"
#include "core/element_selection.h"
#include "core/name_pattern.h"
#include "core/stop_sort.h"
#include "geo/generators/add_geometry.h"

namespace zv::geo::generators {

namespace {

// PolygonRecord keeps its start and count as int32_t, so the pending points may not exceed this
// number; the casts in PolygonWriter rely on it.
constexpr int64_t kMaxPending = std::numeric_limits<int32_t>::max();

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

// Pending polygons built point by point; the caller checks the room first.
class PolygonWriter {
public:
    PolygonWriter(AddScratch& scratch, bool closed) : scratch_(scratch), closed_(closed) {}

    // A polygon is whatever is appended to polygonPoints between begin and end, so nothing else
    // may append there in the meantime.
    void begin() { start_ = static_cast<int32_t>(scratch_.polygonPoints.size()); }
    void add(int64_t point) { scratch_.polygonPoints.push_back(static_cast<int32_t>(point)); }
    void end() {
        const int32_t count = static_cast<int32_t>(scratch_.polygonPoints.size()) - start_;
        // A polygon that received no points is still recorded, with count 0.
        scratch_.polygons.push_back({start_, count, closed_});
    }

private:
    AddScratch& scratch_;
    bool closed_;
    int32_t start_ = 0;
};

// The live point groups that the pattern's tokens match, in the order the
// tokens first match them, each once.
void matchGroups(const Detail& detail, std::string_view pattern, AddScratch& scratch) {
    const GroupTable& groups = detail.groupTables[0];
    // One flag per live group marks those already selected. With groups a and b, in that order,
    // the pattern "b a b" selects 1, then 0, and the second "b" finds its group flagged.
    scratch.flags.assign(groups.live.size(), 0);
    scratch.selection.clear();
    StringsTable* strings = detail.strings();
    // Without a strings table no group name can be read, so the selection stays empty and no
    // polygons follow.
    if (!strings) {
        return;
    }
    std::string name;
    size_t pos = 0;
    while (pos < pattern.size()) {
        const size_t from = pattern.find_first_not_of(" \t\n\r", pos);
        if (from == std::string_view::npos) {
            break;
        }
        // The last token has no separator behind it; find_first_of then returns npos, which min
        // turns into the end of the pattern.
        const size_t to = std::min(pattern.find_first_of(" \t\n\r", from), pattern.size());
        const std::string_view token = pattern.substr(from, to - from);
        pos = to;
        for (size_t g = 0; g < groups.live.size(); ++g) {
            const ElementGroup& group = *groups.live[g];
            if (scratch.flags[g] || group.internal || !strings->get(group.nameId, name) ||
                !matchWildcard(token, name)) {
                continue;
            }
            scratch.flags[g] = 1;
            scratch.selection.push_back(static_cast<int32_t>(g));
        }
    }
}

// Room a group's polygon takes: its order entries, or its members below n.
int64_t groupRoom(const ElementGroup& group, int64_t n) {
    // The size of order includes negative entries, which the writing pass skips, so for an ordered
    // group this is an upper bound and not the exact count.
    return group.ordered ? static_cast<int64_t>(group.order.size()) : group.bits.countRange(0, n);
}

// One polygon per matched group; false, before anything is stored, when
// they would not fit.
bool eachGroupSeparately(const Detail& detail, std::string_view pattern, AddScratch& scratch, bool closed,
                         const CookStop& stop) {
    // Works in two passes: the first adds up the room of the matched groups, the second writes. A
    // refusal therefore leaves polygons and polygonPoints as they were, although selection and
    // flags are already overwritten.
    matchGroups(detail, pattern, scratch);
    const GroupTable& groups = detail.groupTables[0];
    const int64_t n = detail.pointCount();
    // Points pending from earlier calls count against the same limit.
    int64_t room = static_cast<int64_t>(scratch.polygonPoints.size());
    for (const int32_t g : scratch.selection) {
        room += groupRoom(*groups.live[static_cast<size_t>(g)], n);
        if (room > kMaxPending) {
            return false;
        }
    }
    PolygonWriter writer(scratch, closed);
    for (const int32_t g : scratch.selection) {
        const ElementGroup& group = *groups.live[static_cast<size_t>(g)];
        writer.begin();
        if (group.ordered) {
            forEachIndexLooking(static_cast<int64_t>(group.order.size()), stop, [&](int64_t i) {
                if (const int64_t point = group.order[static_cast<size_t>(i)]; point >= 0) {
                    writer.add(point);
                }
            });
        } else {
            // The bits are walked in windows of kSkipsPerLook point numbers, so the stop is looked
            // at even across long stretches without a member. The min keeps the last window within
            // the point count.
            for (int64_t first = 0; first < n; first += kSkipsPerLook) {
                if (first != 0) {
                    stop.check();
                }
                group.bits.forEachSetBit(first, std::min(n, first + kSkipsPerLook),
                                         [&writer](int64_t point) { writer.add(point); });
            }
        }
        // Runs for a group without members too, so the number of polygons added equals the number
        // of matched groups.
        writer.end();
    }
    return true;
}

// Lexicographic; a NaN component counts as neither smaller nor larger.
struct KeyOrder {
    // Set for numeric and string attributes alike. When ranks is null the components are read from
    // the attribute; otherwise they come from a table laid out as point * tupleSize + component,
    // which rankStrings fills.
    const Attribute* attribute;
    const TrackedVector<int32_t>* ranks;
    int64_t tupleSize;

    double component(int32_t point, int64_t l) const {
        if (ranks) {
            return (*ranks)[static_cast<size_t>(point * tupleSize + l)];
        }
        return attribute->getAsDouble(point, l);
    }
    // The first component that differs decides. For (1, NaN, 2) against (1, 5, 3) the first two
    // decide nothing, since both comparisons with NaN are false, and 2 < 3 makes the first key
    // smaller. A NaN key can thus tie with both 1 and 2 although 1 < 2, so ties are not
    // transitive.
    bool less(int32_t a, int32_t b) const {
        for (int64_t l = 0; l < tupleSize; ++l) {
            const double x = component(a, l);
            const double y = component(b, l);
            if (x < y) {
                return true;
            }
            if (y < x) {
                return false;
            }
        }
        return false;
    }
};

// As std::merge of [a, aEnd) and [b, bEnd) into out, the merged output
// counted in stretches of kStepsPerLook. Each step takes one element, so
// that neither run ends within a stretch no longer than the shorter rest.
void mergeLooking(const int32_t* a, const int32_t* aEnd, const int32_t* b, const int32_t* bEnd, int32_t* out,
                  const KeyOrder& order, StopCounter& steps) {
    while (a != aEnd && b != bEnd) {
        // With 5 and 3 elements left the stretch is at most 3: even if all three come from b, b is
        // used up only at the end of the stretch. The inner loop therefore needs no end checks.
        const int64_t stretch = std::min<int64_t>(kStepsPerLook, std::min(aEnd - a, bEnd - b));
        // The element of b goes first only when it is strictly smaller; on a tie a's goes first,
        // which keeps the sort stable.
        for (int64_t i = 0; i < stretch; ++i) {
            *out++ = order.less(*b, *a) ? *b++ : *a++;
        }
        steps.add(stretch);
    }
    // At least one of the two runs is used up here, so at most one of these copies moves anything.
    out = std::copy(a, aEnd, out);
    std::copy(b, bEnd, out);
}

// Stable bottom-up merge sort; safe for comparisons that are not a strict
// weak order (keys with NaN components).
void stableSort(TrackedVector<int32_t>& items, const KeyOrder& order, const CookStop& stop) {
    const size_t count = items.size();
    TrackedVector<int32_t> buffer;
    resizeLooking(buffer, count, stop);
    StopCounter steps(stop, kStepsPerLook);
    // Runs of width elements are already in order and get merged in pairs. Five items take three
    // passes, with widths 1, 2 and 4.
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t lo = 0; lo < count; lo += 2 * width) {
            // Clamping to count handles the short tail: with five items and width 1, the pair at
            // lo = 4 gets mid = hi = 5, so its second run is empty and the lone item is just
            // copied.
            const size_t mid = std::min(lo + width, count);
            const size_t hi = std::min(lo + 2 * width, count);
            mergeLooking(items.data() + lo, items.data() + mid, items.data() + mid, items.data() + hi,
                         buffer.data() + lo, order, steps);
        }
        // Each pass writes the whole of buffer, so the swap leaves the latest result in items,
        // whatever the number of passes.
        items.swap(buffer);
    }
}

// Ranks of the string values of the selected points, by text then id.
void rankStrings(const Attribute& attribute, int64_t n, AddScratch& scratch, const CookStop& stop) {
    // Replaces strings by integers that sort the same way, so KeyOrder never compares text. If id
    // 3 is "pear" and id 7 is "fig", the text order is fig, pear; id 7 gets rank 0 and id 3 gets
    // rank 1.
    const int64_t t = attribute.tupleSize;
    const auto& ids = std::get<PageAttribute<int>>(attribute.values);
    const auto selected = static_cast<int64_t>(scratch.selection.size());
    TrackedVector<std::pair<std::string, int32_t>> values;
    values.reserve(static_cast<size_t>(selected * t));
    forEachIndexLooking(selected, stop, [&](int64_t i) {
        for (int64_t l = 0; l < t; ++l) {
            // The text stays empty for now, so that after sorting by id and removing duplicates it
            // is fetched once per distinct id.
            values.emplace_back(std::string(), ids.get(scratch.selection[static_cast<size_t>(i)], l));
        }
    });
    sortWithStop(
        values.begin(), values.end(), [](const auto& a, const auto& b) { return a.second < b.second; }, stop);
    values.erase(std::unique(values.begin(), values.end(),
                             [](const auto& a, const auto& b) { return a.second == b.second; }),
                 values.end());
    const auto distinct = static_cast<int64_t>(values.size());
    forEachIndexLooking(distinct, stop, [&](int64_t r) {
        auto& value = values[static_cast<size_t>(r)];
        // Id -1, and any id when the attribute has no strings table, keeps the empty text and
        // ranks among the first.
        if (value.second != -1 && attribute.strings) {
            attribute.strings->get(value.second, value.first);
        }
    });
    // Pairs compare by text first and then by id, so two ids with equal text still get different
    // ranks and end up as different values.
    sortWithStop(values.begin(), values.end(), std::less<>(), stop);
    TrackedVector<std::pair<int32_t, int32_t>> rankOf;
    rankOf.reserve(static_cast<size_t>(distinct));
    forEachIndexLooking(distinct, stop, [&](int64_t r) {
        rankOf.emplace_back(values[static_cast<size_t>(r)].second, static_cast<int32_t>(r));
    });
    // Sorted by id again, since the lookup below is a binary search on the id.
    sortWithStop(rankOf.begin(), rankOf.end(), std::less<>(), stop);
    // The table covers all points so that it can be indexed by point number. Entries of unselected
    // points stay 0 and are not read, because only selected points are compared.
    assignLooking(scratch.valueRanks, static_cast<size_t>(n * t), 0, stop);
    forEachIndexLooking(selected, stop, [&](int64_t i) {
        const int32_t point = scratch.selection[static_cast<size_t>(i)];
        for (int64_t l = 0; l < t; ++l) {
            const int32_t id = ids.get(point, l);
            // Ranks start at 0, so (id, 0) is not above the id's own entry and lower_bound lands
            // on it. The entry exists because rankOf was built from these same points and
            // components.
            const auto found = std::lower_bound(rankOf.begin(), rankOf.end(), std::make_pair(id, int32_t{0}));
            scratch.valueRanks[static_cast<size_t>(point * t + l)] = found->second;
        }
    });
}

// Sorts the selection by value and makes one polygon of each run of equal keys. A name that is
// empty, or that no point attribute has, is not an error: the result is true and no polygon is
// added.
bool byAttribute(const Detail& detail, std::string_view name, AddScratch& scratch, PolygonWriter& writer,
                 const CookStop& stop) {
    StringsTable* strings = detail.strings();
    if (name.empty() || !strings || strings->find(name) == StringsTable::INVALID_HANDLE) {
        return true;
    }
    const Attribute* attribute = detail.findAttribute(AttributeOwner::Point, name);
    if (!attribute) {
        return true;
    }
    const bool text = attribute->storage == Storage::String;
    if (text) {
        rankStrings(*attribute, detail.pointCount(), scratch, stop);
    }
    const KeyOrder order{attribute, text ? &scratch.valueRanks : nullptr, attribute->tupleSize};
    stableSort(scratch.selection, order, stop);
    const size_t c = scratch.selection.size();
    StopCounter steps(stop, kStepsPerLook);
    size_t p = 0;
    while (p < c) {
        size_t q = p + 1;
        // The run is compared with its first point, not with the previous one. Since the keys are
        // sorted, "not smaller than" means equal for ordinary values: keys 1, 1, 2 give the runs
        // [0, 2) and [2, 3).
        while (q < c && !order.less(scratch.selection[p], scratch.selection[q])) {
            checkStretch(stop, static_cast<int64_t>(q - p));
            ++q;
        }
        writer.begin();
        forEachIndexLooking(static_cast<int64_t>(q - p), stop,
                            [&](int64_t i) { writer.add(scratch.selection[p + static_cast<size_t>(i)]); });
        writer.end();
        steps.add(static_cast<int64_t>(q - p));
        p = q;
    }
    return true;
}

}  // namespace

bool polygonsByGroup(const Detail& detail, const PolygonsByGroup& request, AddScratch& scratch,
                     PatternScratch& patterns, TrackedString& error) {
    const CookStop stop = CookStop::current();
    const int64_t n = detail.pointCount();
    // Point numbers are stored as int32_t in the selection and in polygonPoints, so this check has
    // to come before any of the casts below.
    if (n > std::numeric_limits<int32_t>::max()) {
        error = "Too many points.";
        return false;
    }
    // Here the group text is a pattern of group names with one polygon per match, not a selection
    // of points, so this mode branches off before the selection is built.
    if (request.mode == AddGroupMode::EachGroup) {
        if (!eachGroupSeparately(detail, request.group, scratch, request.closed, stop)) {
            error = "Too many vertices.";
            return false;
        }
        return true;
    }

    scratch.selection.clear();
    // A blank group selects all points, in the order of their numbers.
    if (isBlank(request.group)) {
        scratch.selection.reserve(static_cast<size_t>(n));
        forEachIndexLooking(n, stop,
                            [&](int64_t i) { scratch.selection.push_back(static_cast<int32_t>(i)); });
    } else {
        scratch.selectionGroup.reset();
        ElementGroup& group =
            scratch.selectionGroup.emplace(detail.strings(), "", AttributeOwner::Point, n, true, false);
        if (!parseElementPattern(detail, AttributeOwner::Point, request.group, group, &error, &patterns)) {
            return false;
        }
        scratch.selection.reserve(group.order.size());
        forEachIndexLooking(static_cast<int64_t>(group.order.size()), stop, [&](int64_t i) {
            // The points are taken in the order that group.order lists them, which becomes the
            // order along the polygons; negative entries are skipped.
            if (const int64_t point = group.order[static_cast<size_t>(i)]; point >= 0) {
                scratch.selection.push_back(static_cast<int32_t>(point));
            }
        });
    }
    const int64_t c = static_cast<int64_t>(scratch.selection.size());
    // An empty selection succeeds without adding a polygon, in every mode that gets here.
    if (c == 0) {
        return true;
    }
    // Every mode uses each selected point once.
    if (static_cast<int64_t>(scratch.polygonPoints.size()) + c > kMaxPending) {
        error = "Too many vertices.";
        return false;
    }
    scratch.polygonPoints.reserve(scratch.polygonPoints.size() + static_cast<size_t>(c));
    PolygonWriter writer(scratch, request.closed);
    // At least 1, because GroupsOfN advances by this number and would not end with 0, and
    // SkipEveryNth divides by it.
    const int64_t every = std::max<int64_t>(request.n, 1);
    const auto selected = [&](int64_t i) {
        return scratch.selection[static_cast<size_t>(i)];
    };
    switch (request.mode) {
        case AddGroupMode::GroupsOfN: {
            StopCounter steps(stop, kStopStretch);
            // Seven points with n = 3 give polygons of 3, 3 and 1 points; the remainder is kept as
            // a shorter polygon.
            for (int64_t first = 0; first < c; first += every) {
                writer.begin();
                const int64_t last = std::min(c, first + every);
                forEachIndexLooking(last - first, stop, [&](int64_t i) { writer.add(selected(first + i)); });
                writer.end();
                steps.add(last - first);
            }
            return true;
        }
        case AddGroupMode::SkipEveryNth: {
            StopCounter steps(stop, kStopStretch);
            // Polygon number first takes the points first, first + every, and so on. Seven points
            // with n = 3 give 0 3 6, then 1 4, then 2 5. The min avoids empty polygons when n
            // exceeds the number of points.
            for (int64_t first = 0; first < std::min(every, c); ++first) {
                writer.begin();
                // The number of steps rounded up: for c = 7, every = 3 and first = 1 it is (7 - 1
                // + 2) / 3 = 2.
                const int64_t taken = (c - first + every - 1) / every;
                forEachIndexLooking(taken, stop, [&](int64_t i) { writer.add(selected(first + i * every)); });
                writer.end();
                steps.add(taken);
            }
            return true;
        }
        case AddGroupMode::ByAttribute:
            return byAttribute(detail, request.attribute, scratch, writer, stop);
        default:
            writer.begin();
            forEachIndexLooking(c, stop, [&](int64_t i) { writer.add(selected(i)); });
            writer.end();
            return true;
    }
}

}  // namespace zv::geo::generators
