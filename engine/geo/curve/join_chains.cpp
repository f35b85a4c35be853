/*
 * Selects the primitives that can be joined and sorts them into chains for the joining step.
 * findJoinCandidates must run first: it fills the ascending candidate list from the selection, and
 * buildJoinChains cuts that list into groups by the settings. addGroup then makes each group one
 * chain, or splits it where neighbouring ends share no point. A chain is a range in primitives and
 * reversed, which stay equally long, and starts marks where each range ends.
 */
#include "geo/curve/join_chains.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <span>

#include "core/cook_stop_work.h"
#include "geo/curve/basis_of.h"
#include "geo/curve/join_pages.h"

namespace zv::geo::curve {
namespace {

// 0 not a candidate, 1 a candidate, 2 an open curve that is one when it has
// a basis.
uint8_t candidateFlag(const Detail& in, const ElementGroup& selection, int64_t p) {
    if (!selection.contains(p)) {
        return 0;
    }
    const PrimitiveInfo info = in.primitiveInfo(p);
    if (info.vertexCount < 2) {
        return 0;
    }
    if (!in.hasCurveData() || in.primitiveKind(p) == 0) {
        return 1;
    }
    // Closed curves are refused although closed polygons are accepted. The basis test is put off,
    // as it needs scratch space.
    return info.closed ? 0 : 2;
}

int64_t pointOf(const Detail& in, int64_t v) {
    return in.vertexPoint.get(v, 0);
}

struct Ends {
    int64_t first;
    int64_t last;
};

// The ends are in stored direction; callers have to account for a reversed entry themselves.
Ends endsOf(const Detail& in, int32_t p) {
    const PrimitiveInfo info = in.primitiveInfo(p);
    return {pointOf(in, info.start), pointOf(in, info.start + info.vertexCount - 1)};
}

void closeChain(JoinChains& chains) {
    chains.starts.push_back(static_cast<int32_t>(chains.primitives.size()));
}

void append(JoinChains& chains, int32_t p, bool reversed) {
    chains.primitives.push_back(p);
    chains.reversed.push_back(reversed ? 1 : 0);
}

// Splits the group into chains of primitives whose ends share a point.
void connectedChains(const Detail& in, std::span<const int32_t> group, JoinChains& chains,
                     const CookStop& stop) {
    // Takes the primitives in group order and compares each with the chain's current tail only, so
    // a match further on in the group is not searched for. The group may not be empty.
    std::size_t head = chains.primitives.size();
    append(chains, group[0], false);
    for (std::size_t g = 1; g < group.size(); ++g) {
        checkStretch(stop, static_cast<int64_t>(g));
        const int32_t q = group[g];
        const Ends last = endsOf(in, chains.primitives.back());
        const int64_t tail = chains.reversed.back() != 0 ? last.first : last.last;
        const Ends first = endsOf(in, chains.primitives[head]);
        const Ends e = endsOf(in, q);
        const bool single = chains.primitives.size() - head == 1;
        if (e.first == tail) {
            append(chains, q, false);
        } else if (e.last == tail) {
            append(chains, q, true);
        } else if (single && e.first == first.first) {
            chains.reversed[head] = 1;
            append(chains, q, false);
        } else if (single && e.last == first.first) {
            chains.reversed[head] = 1;
            append(chains, q, true);
        } else {
            closeChain(chains);
            head = chains.primitives.size();
            append(chains, q, false);
        }
    }
    closeChain(chains);
}

void addGroup(const Detail& in, std::span<const int32_t> group, bool onlyConnected, JoinChains& chains,
              const CookStop& stop) {
    // A group of one has nothing to join and is dropped, but with onlyConnected it becomes a chain
    // of its own.
    if (group.empty() || (group.size() < 2 && !onlyConnected)) {
        return;
    }
    if (onlyConnected) {
        connectedChains(in, group, chains, stop);
        return;
    }
    chains.primitives.insert(chains.primitives.end(), group.begin(), group.end());
    chains.reversed.resize(chains.primitives.size(), 0);
    closeChain(chains);
}

}  // namespace

void findJoinCandidates(const Detail& in, JoinScratch& s) {
    const int64_t n = in.primitiveCount();
    TrackedVector<uint8_t>& flags = s.primFlags;
    resizeLooking(flags, static_cast<std::size_t>(n), CookStop::current());
    TrackedVector<int32_t>& starts = s.candidatePageStarts;
    starts.resize(pageCount(n) + 1);
    starts[0] = 0;
    forEachPage(n, [&](std::size_t page, int64_t b, int64_t e) {
        int32_t count = 0;
        for (int64_t p = b; p < e; ++p) {
            const uint8_t flag = candidateFlag(in, s.selection, p);
            flags[static_cast<std::size_t>(p)] = flag;
            count += flag == 1 ? 1 : 0;
        }
        // The count goes one slot up, so that the running sum turns counts into start positions:
        // counts 2, 0, 3 become 0, 2, 2, 5.
        starts[page + 1] = count;
    });
    // The undecided curves share one scratch basis, so they are tested one after another. Each
    // flag ends as 0 or 1, and the page's count is corrected to match.
    if (in.hasCurveData()) {
        const CookStop stop = CookStop::current();
        for (int64_t p = 0; p < n; ++p) {
            checkStretch(stop, p);
            uint8_t& flag = flags[static_cast<std::size_t>(p)];
            if (flag == 2) {
                flag = basisOf(in, p, s.work.basis) ? 1 : 0;
                starts[static_cast<std::size_t>(p >> kPageShift) + 1] += flag;
            }
        }
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    resizeLooking(s.candidates, static_cast<std::size_t>(starts.back()), CookStop::current());
    // Each page writes its own range of candidates, so the result is in primitive order whichever
    // page is done first.
    forEachPage(n, [&](std::size_t page, int64_t b, int64_t e) {
        auto next = static_cast<std::size_t>(starts[page]);
        for (int64_t p = b; p < e; ++p) {
            if (flags[static_cast<std::size_t>(p)] == 1) {
                s.candidates[next++] = static_cast<int32_t>(p);
            }
        }
    });
}

void buildJoinChains(const Detail& in, const JoinSettings& settings, JoinScratch& s) {
    JoinChains& chains = s.chains;
    chains.clear();
    const std::span<const int32_t> c(s.candidates.data(), s.candidates.size());
    const std::size_t n = c.size();
    const auto inc = static_cast<std::size_t>(std::max(settings.inc, 1));
    if (n == 0) {
        return;
    }
    const CookStop stop = CookStop::current();
    // Each group counts its candidates, for a look between short groups.
    StopCounter looks(stop, kStopStretch);
    // Consecutive runs: 7 candidates with inc 3 give groups of 3, 3 and 1.
    if (settings.joinOp == 1) {
        for (std::size_t first = 0; first < n; first += inc) {
            const std::span<const int32_t> group = c.subspan(first, std::min(inc, n - first));
            addGroup(in, group, settings.onlyConnected, chains, stop);
            looks.add(static_cast<int64_t>(group.size()));
        }
        return;
    }
    // When 2 * inc exceeds n, some strides would hold fewer than two candidates, so all go into
    // one group: n = 5 with inc = 3 is joined as a whole.
    if (settings.joinOp == 0 || inc == 1 || 2 * inc > n) {
        addGroup(in, c, settings.onlyConnected, chains, stop);
        return;
    }
    TrackedVector<int32_t>& group = s.group;
    // With n = 7 and inc = 3 the groups are 0 3 6, then 1 4, then 2 5. The buffer is reused, so
    // addGroup has to finish with its span before the next round.
    for (std::size_t j = 0; j < inc; ++j) {
        group.clear();
        for (std::size_t i = j; i < n; i += inc) {
            group.push_back(c[i]);
        }
        addGroup(in, std::span<const int32_t>(group.data(), group.size()), settings.onlyConnected, chains,
                 stop);
        looks.add(static_cast<int64_t>(group.size()));
    }
}

}  // namespace zv::geo::curve
