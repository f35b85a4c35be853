/*
 * Compares two texts line by line and prints the differences with some context. lineDiff splits
 * both texts, align turns them into one ordered list of kept, removed and added lines, and a
 * second pass marks which of these to show. Lines are views into the caller's texts until they are
 * copied into the result.
 */
#include "session/line_diff.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zv::test {
namespace {

constexpr size_t kContext = 2;

// A final line break adds no empty line: "a\nb\n" and "a\nb" both give two lines. Empty text gives
// none.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

struct Step {
    char mark;    // ' ', '-' or '+'
    size_t line;  // in the expected text, 0-based; for '+', the line it precedes
    std::string_view text;
};

// The steps of a longest-common-subsequence alignment.
std::vector<Step> align(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
    const size_t n = a.size();
    const size_t m = b.size();
    // Cell (i, j) holds the longest common length of a from i and b from j. The extra row and
    // column stay 0 for an exhausted side.
    std::vector<uint32_t> lcs((n + 1) * (m + 1), 0);
    auto at = [&](size_t i, size_t j) -> uint32_t& {
        return lcs[i * (m + 1) + j];
    };
    // Runs backwards because each cell reads its neighbours at i + 1 and j + 1.
    for (size_t i = n; i-- > 0;) {
        for (size_t j = m; j-- > 0;) {
            at(i, j) = a[i] == b[j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
        }
    }
    std::vector<Step> steps;
    size_t i = 0;
    size_t j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            steps.push_back({' ', i, a[i]});
            ++i;
            // Ties favour removal, so a replaced line shows '-' before '+'. Testing j == m first
            // keeps the lookup at j + 1 inside its row.
            ++j;
        } else if (i < n && (j == m || at(i + 1, j) >= at(i, j + 1))) {
            steps.push_back({'-', i, a[i]});
            ++i;
        } else {
            steps.push_back({'+', i, b[j]});
            ++j;
        }
    }
    return steps;
}

}  // namespace

std::string lineDiff(std::string_view expected, std::string_view actual) {
    if (expected == actual) {
        return {};
    }
    const std::vector<Step> steps = align(splitLines(expected), splitLines(actual));
    std::vector<bool> shown(steps.size(), false);
    for (size_t k = 0; k < steps.size(); ++k) {
        if (steps[k].mark != ' ') {
            // Avoids unsigned wraparound near the start. A change at step 5 shows steps 3 to 7.
            const size_t from = k >= kContext ? k - kContext : 0;
            const size_t to = std::min(steps.size(), k + kContext + 1);
            std::fill(shown.begin() + static_cast<std::ptrdiff_t>(from),
                      shown.begin() + static_cast<std::ptrdiff_t>(to), true);
        }
    }
    std::string out;
    for (size_t k = 0; k < steps.size(); ++k) {
        if (!shown[k]) {
            continue;
        }
        if (k > 0 && !shown[k - 1]) {
            out += "...\n";
        }
        out += std::to_string(steps[k].line + 1) + " " + steps[k].mark + " ";
        out.append(steps[k].text);
        out += '\n';
    }
    // Unequal texts without a changed step split into the same lines.
    if (out.empty()) {
        out = "(the texts differ only in their final line break)\n";
    }
    return out;
}

}  // namespace zv::test
