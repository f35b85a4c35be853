// Polygons from the points of a group selection: all of them, groups of N,
// every Nth, one per point group, or one per value of a point attribute.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "core/element_selection.h"
#include "core/name_pattern.h"
#include "geo/generators/add_geometry.h"

namespace zv::geo::generators {

namespace {

constexpr int64_t kMaxPending = std::numeric_limits<int32_t>::max();

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos;
}

// Pending polygons built point by point; the caller checks the room first.
class PolygonWriter {
public:
    PolygonWriter(AddScratch& scratch, bool closed) : scratch_(scratch), closed_(closed) {}

    void begin() { start_ = static_cast<int32_t>(scratch_.polygonPoints.size()); }
    void add(int64_t point) { scratch_.polygonPoints.push_back(static_cast<int32_t>(point)); }
    void end() {
        const int32_t count = static_cast<int32_t>(scratch_.polygonPoints.size()) - start_;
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
    scratch.flags.assign(groups.live.size(), 0);
    scratch.selection.clear();
    StringsTable* strings = detail.strings();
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
    return group.ordered ? static_cast<int64_t>(group.order.size()) : group.bits.countRange(0, n);
}

// One polygon per matched group; false, before anything is stored, when
// they would not fit.
bool eachGroupSeparately(const Detail& detail, std::string_view pattern, AddScratch& scratch, bool closed) {
    matchGroups(detail, pattern, scratch);
    const GroupTable& groups = detail.groupTables[0];
    const int64_t n = detail.pointCount();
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
            for (const int64_t point : group.order) {
                if (point >= 0) {
                    writer.add(point);
                }
            }
        } else {
            group.bits.forEachSetBit(0, n, [&writer](int64_t point) { writer.add(point); });
        }
        writer.end();
    }
    return true;
}

// Lexicographic; a NaN component counts as neither smaller nor larger.
struct KeyOrder {
    const Attribute* attribute;
    const TrackedVector<int32_t>* ranks;
    int64_t tupleSize;

    double component(int32_t point, int64_t l) const {
        if (ranks) {
            return (*ranks)[static_cast<size_t>(point * tupleSize + l)];
        }
        return attribute->getAsDouble(point, l);
    }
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

// Stable bottom-up merge sort; safe for comparisons that are not a strict
// weak order (keys with NaN components).
void stableSort(TrackedVector<int32_t>& items, const KeyOrder& order) {
    const size_t count = items.size();
    TrackedVector<int32_t> buffer(count);
    const auto less = [&order](int32_t a, int32_t b) {
        return order.less(a, b);
    };
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t lo = 0; lo < count; lo += 2 * width) {
            const size_t mid = std::min(lo + width, count);
            const size_t hi = std::min(lo + 2 * width, count);
            std::merge(items.begin() + lo, items.begin() + mid, items.begin() + mid, items.begin() + hi,
                       buffer.begin() + lo, less);
        }
        items.swap(buffer);
    }
}

// Ranks of the string values of the selected points, by text then id.
void rankStrings(const Attribute& attribute, int64_t n, AddScratch& scratch) {
    const int64_t t = attribute.tupleSize;
    const auto& ids = std::get<PageAttribute<int>>(attribute.values);
    TrackedVector<std::pair<std::string, int32_t>> values;
    for (const int32_t point : scratch.selection) {
        for (int64_t l = 0; l < t; ++l) {
            values.emplace_back(std::string(), ids.get(point, l));
        }
    }
    std::sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    values.erase(std::unique(values.begin(), values.end(),
                             [](const auto& a, const auto& b) { return a.second == b.second; }),
                 values.end());
    for (auto& value : values) {
        if (value.second != -1 && attribute.strings) {
            attribute.strings->get(value.second, value.first);
        }
    }
    std::sort(values.begin(), values.end());
    TrackedVector<std::pair<int32_t, int32_t>> rankOf;
    for (size_t r = 0; r < values.size(); ++r) {
        rankOf.emplace_back(values[r].second, static_cast<int32_t>(r));
    }
    std::sort(rankOf.begin(), rankOf.end());
    scratch.valueRanks.assign(static_cast<size_t>(n * t), 0);
    for (const int32_t point : scratch.selection) {
        for (int64_t l = 0; l < t; ++l) {
            const int32_t id = ids.get(point, l);
            const auto found = std::lower_bound(rankOf.begin(), rankOf.end(), std::make_pair(id, int32_t{0}));
            scratch.valueRanks[static_cast<size_t>(point * t + l)] = found->second;
        }
    }
}

bool byAttribute(const Detail& detail, std::string_view name, AddScratch& scratch, PolygonWriter& writer) {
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
        rankStrings(*attribute, detail.pointCount(), scratch);
    }
    const KeyOrder order{attribute, text ? &scratch.valueRanks : nullptr, attribute->tupleSize};
    stableSort(scratch.selection, order);
    const size_t c = scratch.selection.size();
    size_t p = 0;
    while (p < c) {
        size_t q = p + 1;
        while (q < c && !order.less(scratch.selection[p], scratch.selection[q])) {
            ++q;
        }
        writer.begin();
        for (size_t i = p; i < q; ++i) {
            writer.add(scratch.selection[i]);
        }
        writer.end();
        p = q;
    }
    return true;
}

}  // namespace

bool polygonsByGroup(const Detail& detail, const PolygonsByGroup& request, AddScratch& scratch,
                     PatternScratch& patterns, TrackedString& error) {
    const int64_t n = detail.pointCount();
    if (n > std::numeric_limits<int32_t>::max()) {
        error = "Too many points.";
        return false;
    }
    if (request.mode == AddGroupMode::EachGroup) {
        if (!eachGroupSeparately(detail, request.group, scratch, request.closed)) {
            error = "Too many vertices.";
            return false;
        }
        return true;
    }

    scratch.selection.clear();
    if (isBlank(request.group)) {
        for (int64_t i = 0; i < n; ++i) {
            scratch.selection.push_back(static_cast<int32_t>(i));
        }
    } else {
        scratch.selectionGroup.reset();
        ElementGroup& group =
            scratch.selectionGroup.emplace(detail.strings(), "", AttributeOwner::Point, n, true, false);
        if (!parseElementPattern(detail, AttributeOwner::Point, request.group, group, &error, &patterns)) {
            return false;
        }
        for (const int64_t point : group.order) {
            if (point >= 0) {
                scratch.selection.push_back(static_cast<int32_t>(point));
            }
        }
    }
    const int64_t c = static_cast<int64_t>(scratch.selection.size());
    if (c == 0) {
        return true;
    }
    // Every mode uses each selected point once.
    if (static_cast<int64_t>(scratch.polygonPoints.size()) + c > kMaxPending) {
        error = "Too many vertices.";
        return false;
    }
    PolygonWriter writer(scratch, request.closed);
    const int64_t every = std::max<int64_t>(request.n, 1);
    switch (request.mode) {
        case AddGroupMode::GroupsOfN:
            for (int64_t first = 0; first < c; first += every) {
                writer.begin();
                for (int64_t i = first; i < std::min(c, first + every); ++i) {
                    writer.add(scratch.selection[static_cast<size_t>(i)]);
                }
                writer.end();
            }
            return true;
        case AddGroupMode::SkipEveryNth:
            for (int64_t first = 0; first < std::min(every, c); ++first) {
                writer.begin();
                for (int64_t i = first; i < c; i += every) {
                    writer.add(scratch.selection[static_cast<size_t>(i)]);
                }
                writer.end();
            }
            return true;
        case AddGroupMode::ByAttribute:
            return byAttribute(detail, request.attribute, scratch, writer);
        default:
            writer.begin();
            for (const int32_t point : scratch.selection) {
                writer.add(point);
            }
            writer.end();
            return true;
    }
}

}  // namespace zv::geo::generators
