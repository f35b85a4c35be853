/*
 * Turns one instance's base pattern into candidates, picks positions from them by the range
 * settings, and merges the picked elements into the named group. Candidates form one single list,
 * or one list per connected piece when the instance asks for pieces. The scratch carries the data
 * between the steps: base selection, candidate list, piece offsets and elements, then the result.
 * The named group is touched only in the last step, so an earlier failure leaves it as it was.
 */
#include "geo/groups/range_instance.h"

#include <algorithm>
#include <limits>

#include "core/cook_stop_work.h"
#include "core/element_selection.h"

namespace zv::geo::groups {

namespace {

bool isAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Splits at blanks and tabs. Runs of separators give no token, so the callbacks may read the first
// character without a check.
template <class Fn>
void forTokens(std::string_view text, Fn&& fn) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        if (end > at) {
            fn(text.substr(at, end - at));
        }
        at = end + 1;
    }
}

bool isPlainName(std::string_view token) {
    return !isDigit(token.front()) &&
           std::all_of(token.begin(), token.end(), [](char c) { return c == '_' || isAlnum(c); });
}

// A text of plain names that all name no group selects everything.
bool namesOnlyMissingGroups(const Detail& d, AttributeOwner owner, std::string_view text) {
    // A single token with a pattern character or a leading digit, or one that matches a group, is
    // enough for false. A text without tokens also gives false.
    int64_t tokens = 0;
    bool missing = true;
    forTokens(text, [&](std::string_view t) {
        ++tokens;
        missing = missing && isPlainName(t) && !anyGroupMatches(d, owner, t, false);
    });
    return tokens > 0 && missing;
}

// Tells whether the candidates follow a given order instead of rising element numbers. "5 2" does
// for points and primitives, as does the name of an ordered group; a leading "!" is ignored for
// this test, and "^" tokens do not count. Numbers in a vertex pattern do not ask for order.
bool orderedPattern(const Detail& d, AttributeOwner owner, std::string_view text) {
    bool ordered = false;
    forTokens(text, [&](std::string_view t) {
        if (t.front() == '^') {
            return;
        }
        if (t.front() == '!') {
            t.remove_prefix(1);
        }
        const bool number = owner != AttributeOwner::Vertex && !t.empty() && isDigit(t.front());
        ordered = ordered || number || anyGroupMatches(d, owner, t, true);
    });
    return ordered;
}

// Fills s.selection in list order or in rising order. When all elements are selected and no pieces
// are wanted, it sets identity and leaves the list empty, which saves writing 0 to n - 1. Pieces
// need the real list, so connected rules that out.
void candidates(const RangeInstance& r, bool ordered, GroupRangeScratch& s, bool& identity) {
    const ElementGroup& base = s.baseSelection;
    const int64_t n = base.bits.size();
    s.selection.clear();
    identity = false;
    if (ordered) {
        for (std::size_t i = 0; i < base.order.size(); ++i) {
            checkStretch(r.stop, static_cast<int64_t>(i));
            const int64_t e = base.order[i];
            if (e >= 0) {
                s.selection.push_back(static_cast<int32_t>(e));
            }
        }
        return;
    }
    if (!r.connected && s.baseSelection.bits.countRange(0, n) == n) {
        identity = true;
        return;
    }
    base.bits.forEachSetBit(0, n, [&](int64_t e) { s.selection.push_back(static_cast<int32_t>(e)); });
}

// An existing group that is ordered stays ordered even when the pattern is not, and an ordered
// pattern makes an unordered group ordered. Union and Replace add the elements one by one, in the
// order of the result.
bool merge(Detail& d, const RangeInstance& r, bool ordered, GroupRangeScratch& s, TrackedString& error) {
    const AttributeOwner owner = r.pieces.owner;
    const int64_t n = d.attributes(owner).elementCount;
    ElementGroup* g = d.groupTables[static_cast<std::size_t>(owner)].find(r.name);
    if (g && r.mode == GroupMergeMode::Replace) {
        resetGroup(*g, owner, n, g->ordered || ordered);
    } else if (g && ordered) {
        g->setOrdered(true);
    } else if (!g) {
        g = d.addGroup(owner, r.name, ordered, false);
        if (!g) {
            error = "Invalid group name: \"" + r.name + "\".";
            return false;
        }
    }
    switch (r.mode) {
        case GroupMergeMode::Replace:
        case GroupMergeMode::Union:
            for (std::size_t i = 0; i < s.result.size(); ++i) {
                checkStretch(r.stop, static_cast<int64_t>(i));
                g->add(s.result[i]);
            }
            break;
        case GroupMergeMode::Subtract:
            for (std::size_t i = 0; i < s.result.size(); ++i) {
                checkStretch(r.stop, static_cast<int64_t>(i));
                if (g->contains(s.result[i])) {
                    g->remove(s.result[i]);
                }
            }
            break;
        case GroupMergeMode::Intersect: {
            // The result is a list, so it is first turned into bits. The order is trimmed before
            // the And, while the leaving members are still set.
            ElementGroup& keep = s.intersectSelection;
            resetGroup(keep, owner, n, false);
            for (const int32_t e : s.result) {
                keep.bits.set(e, true);
            }
            removeUnselectedFromOrder(keep.bits, 0, n, *g);
            g->bits.combine(keep.bits, BitArray::Op::And);
            break;
        }
    }
    return true;
}

}  // namespace

// The name "2 top-a" becomes "_2_top_a"; an empty name stays empty.
TrackedString sanitizeGroupName(std::string_view name) {
    TrackedString out;
    if (!name.empty() && isDigit(name.front())) {
        out.push_back('_');
    }
    for (const char c : name) {
        out.push_back(c == '_' || isAlnum(c) ? c : '_');
    }
    return out;
}

bool cookRangeInstance(Detail& d, const RangeInstance& r, GroupRangeScratch& s, PatternScratch* scratch,
                       TrackedString& error) {
    const AttributeOwner owner = r.pieces.owner;
    const int64_t n = d.attributes(owner).elementCount;
    // The candidate and piece lists store elements as int32_t, so the casts rely on this limit.
    if (n > std::numeric_limits<int32_t>::max()) {
        error = "Too many elements.";
        return false;
    }
    const std::string_view text =
        namesOnlyMissingGroups(d, owner, r.baseGroup) ? std::string_view{} : r.baseGroup;
    const bool ordered = orderedPattern(d, owner, text);
    resetGroup(s.baseSelection, owner, n, ordered);
    if (!parseElementPattern(d, owner, text, s.baseSelection, &error, scratch)) {
        return false;
    }
    bool identity = false;
    candidates(r, ordered, s, identity);
    if (r.connected) {
        if (!buildPieces(d, r.pieces, s, scratch, error, r.stop)) {
            return false;
        }
        selectRanges(r.range, s.pieceOffsets, s.pieceElements.data(), s.result);
    } else {
        RangeSettings range = r.range;
        // Without pieces there is just one list, so the part number is switched off and the
        // offsets describe a single piece: {0, 8} for 8 candidates. With identity no list is
        // passed, as position and element number are the same.
        range.usePartNumber = false;
        s.pieceOffsets.assign(
            {0, static_cast<int32_t>(identity ? n : static_cast<int64_t>(s.selection.size()))});
        selectRanges(range, s.pieceOffsets, identity ? nullptr : s.selection.data(), s.result);
    }
    return merge(d, r, ordered, s, error);
}

}  // namespace zv::geo::groups
