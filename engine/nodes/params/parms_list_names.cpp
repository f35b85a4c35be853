// Finding parameters by name: a hash index of the names outside multiparm
// instances, and the instances found through their child templates' names,
// so that instances come and go, and are renumbered, without index work.
#include "nodes/params/parms_list.h"

#include <algorithm>
#include <limits>

namespace zv::params {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Calls fn(n) for every instance number n that could make instanceName(pattern, n)
// equal `name`: the decimal text read where the pattern's first '#' stands,
// at every length. A pattern without '#' gives nothing.
template <typename Fn>
void forEachCandidateNumber(std::string_view pattern, std::string_view name, Fn fn) {
    const size_t hash = pattern.find('#');
    if (hash == std::string_view::npos || name.substr(0, hash) != pattern.substr(0, hash)) {
        return;
    }
    const std::string_view tail = pattern.substr(pattern.rfind('#') + 1);
    if (name.size() < tail.size() || name.substr(name.size() - tail.size()) != tail) {
        return;
    }
    std::string_view digits = name.substr(hash);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) {
        digits.remove_prefix(1);
    }
    int64_t n = 0;
    for (size_t length = 0; length < digits.size() && isDigit(digits[length]); ++length) {
        n = n * 10 + (digits[length] - '0');
        if (n > std::numeric_limits<int32_t>::max() + int64_t{1}) {
            return;
        }
        const int64_t value = negative ? -n : n;
        if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()) {
            fn(value);
        }
    }
}

}  // namespace

Parm* ParmsList::findParm(const char* name) const {
    if (!name) {
        return nullptr;
    }
    const std::string_view wanted(name);
    if (!nameIndexValid_) {
        return scanForName(wanted, nullptr);
    }
    Parm* indexed = nullptr;
    const auto found = byName_.find(wanted);
    if (found != byName_.end()) {
        indexed = found->second.first;
        // A name changed behind the list's back is found by the scan.
        if (indexed->name != wanted) {
            return scanForName(wanted, nullptr);
        }
    }
    const int32_t instance = nextInstanceNamed(wanted, 0);
    if (instance < 0) {
        return indexed;
    }
    // An instance and another parameter share the name: list order decides.
    return indexed ? scanForName(wanted, nullptr) : parms_[instance].get();
}

Parm* ParmsList::scanForName(std::string_view name, const Parm* skip) const {
    for (const auto& parm : parms_) {
        if (parm.get() != skip && parm->name == name) {
            return parm.get();
        }
    }
    return nullptr;
}

Parm* ParmsList::scanIndexedForName(std::string_view name, const Parm* skip) const {
    for (int32_t x = 0; x < count(); ++x) {
        Parm* parm = parms_[x].get();
        if (parm != skip && parm->name == name && !inInstances(x)) {
            return parm;
        }
    }
    return nullptr;
}

bool ParmsList::inInstances(int32_t x) const {
    // Instance blocks do not nest, so only the last multiparm before x can hold it.
    const auto after = std::lower_bound(multiparms_.begin(), multiparms_.end(), x);
    if (after == multiparms_.begin()) {
        return false;
    }
    const int32_t m = *(after - 1);
    return x <= m + templates_[m]->childCount;
}

int32_t ParmsList::nextInstanceNamed(std::string_view name, int32_t from) const {
    int64_t best = -1;
    for (const int32_t i : multiparms_) {
        if (best >= 0 && i >= best) {
            break;
        }
        const Template& multiparm = *templates_[i];
        const auto k = static_cast<int64_t>(multiparm.children.size());
        if (k == 0) {
            continue;
        }
        const int64_t count = multiparm.childCount / k;
        const int64_t blockEnd = i + 1 + k * count;
        if (blockEnd <= from) {
            continue;
        }
        // Positions b of child j lie at i + 1 + k (b - 1) + j: the first at or after `from`.
        const auto consider = [&](int64_t j, int64_t b) {
            const int64_t index = i + 1 + k * (b - 1) + j;
            if (b >= 1 && b <= count && index >= from && (best < 0 || index < best) &&
                parms_[static_cast<size_t>(index)]->name == name) {
                best = index;
            }
        };
        for (int64_t j = 0; j < k; ++j) {
            const std::string_view pattern = multiparm.children[static_cast<size_t>(j)].name;
            if (pattern.find('#') == std::string_view::npos) {
                // Every instance of this child carries the child's own name.
                if (pattern != name) {
                    continue;
                }
                int64_t b = std::max<int64_t>(1, (from - i - 1 - j + k - 1) / k + 1);
                for (; b <= count && (best < 0 || i + 1 + k * (b - 1) + j < best); ++b) {
                    consider(j, b);
                    if (best == i + 1 + k * (b - 1) + j) {
                        break;
                    }
                }
                continue;
            }
            forEachCandidateNumber(pattern, name,
                                   [&](int64_t n) { consider(j, n - multiparm.firstInstance + 1); });
        }
    }
    return static_cast<int32_t>(best);
}

void ParmsList::noteMultiparmsAdded(int32_t first, int32_t end) {
    const int32_t moved = end - first;
    auto at = std::lower_bound(multiparms_.begin(), multiparms_.end(), first);
    for (auto later = at; later != multiparms_.end(); ++later) {
        *later += moved;
    }
    for (int32_t x = first; x < end; ++x) {
        if (templates_[x]->type == kTypeMultiparm) {
            at = multiparms_.insert(at, x) + 1;
        }
    }
}

void ParmsList::noteMultiparmsRemoved(int32_t first, int32_t end) {
    const auto begin = std::lower_bound(multiparms_.begin(), multiparms_.end(), first);
    const auto stop = std::lower_bound(begin, multiparms_.end(), end);
    for (auto later = stop; later != multiparms_.end(); ++later) {
        *later -= end - first;
    }
    multiparms_.erase(begin, stop);
}

void ParmsList::restoreNameIndex() noexcept {
    if (!nameIndexValid_) {
        nameIndexValid_ = true;
        indexNames(0, count());
    }
}

void ParmsList::indexNames(int32_t first, int32_t end) noexcept {
    if (!nameIndexValid_) {
        return;
    }
    try {
        for (int32_t i = first; i < end; ++i) {
            if (inInstances(i)) {
                continue;
            }
            Parm& parm = *parms_[i];
            NameEntry& entry = byName_[parm.name];
            ++entry.count;
            entry.first = entry.count == 1 ? &parm : scanIndexedForName(parm.name, nullptr);
        }
    } catch (...) {
        byName_.clear();
        nameIndexValid_ = false;
    }
}

void ParmsList::unindexNames(int32_t first, int32_t end) noexcept {
    if (!nameIndexValid_) {
        return;
    }
    for (int32_t i = first; i < end; ++i) {
        if (inInstances(i)) {
            continue;
        }
        const Parm& parm = *parms_[i];
        const auto found = byName_.find(std::string_view(parm.name));
        if (found == byName_.end()) {
            continue;
        }
        NameEntry& entry = found->second;
        if (--entry.count <= 0) {
            byName_.erase(found);
        } else if (entry.first == &parm) {
            entry.first = scanIndexedForName(parm.name, &parm);
        }
    }
}

}  // namespace zv::params
