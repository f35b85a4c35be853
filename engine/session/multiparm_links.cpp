/*
 * Works out instance counts and picks apart the expressions that link one multiparm's count to
 * another. The parser moves one position through the text, and the first required piece that does
 * not match ends it with an empty view.
 */
#include "session/multiparm_links.h"

#include <cctype>

#include "nodes/params/type_codes.h"

namespace zv {
namespace {

void skipSpace(std::string_view text, size_t& at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
}

bool take(std::string_view text, size_t& at, std::string_view word) {
    if (text.substr(at, word.size()) != word) {
        return false;
    }
    at += word.size();
    return true;
}

}  // namespace

int32_t multiparmInstanceCount(const params::ParmsList& list, int32_t index) {
    const params::Template* t = list.templateAt(index);
    if (!t || t->type != params::kTypeMultiparm || t->children.empty()) {
        return 0;
    }
    // A childCount of 6 over 3 child templates gives 2 instances.
    return t->childCount / static_cast<int32_t>(t->children.size());
}

int32_t instanceCountOf(double value) {
    // The negated test also catches NaN, and the upper bound is 2^31, the first value the cast
    // cannot hold. 2.9 gives 2, 0.5 gives 0.
    if (!(value >= 1.0) || value >= 2147483648.0) {
        return 0;
    }
    return static_cast<int32_t>(value);
}

// The result is a view into text, so it lasts no longer than the caller's string.
std::string_view linkExpressionPath(std::string_view text) {
    size_t at = 0;
    skipSpace(text, at);
    if (!take(text, at, "ch")) {
        return {};
    }
    skipSpace(text, at);
    if (!take(text, at, "(")) {
        return {};
    }
    skipSpace(text, at);
    if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) {
        return {};
    }
    const char quote = text[at++];
    const size_t close = text.find(quote, at);
    if (close == std::string_view::npos || close == at) {
        return {};
    }
    const std::string_view path = text.substr(at, close - at);
    at = close + 1;
    skipSpace(text, at);
    if (!take(text, at, ")")) {
        return {};
    }
    skipSpace(text, at);
    return at == text.size() ? path : std::string_view();
}

std::string_view referencePrefix(std::string_view path) {
    // For "../ctrl/count" the prefix is "../ctrl/"; for "count" it is empty.
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

}  // namespace zv
