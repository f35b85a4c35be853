#include "codegen/identifiers.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "codegen/c_numbers.h"

namespace codegen {

namespace {

// Words reserved in one of the languages or used by the generated code itself.
constexpr std::array<std::string_view, 137> languageWords = {
    "alignas",  "alignof",     "and",       "and_eq",    "as",         "asm",      "associatedtype",
    "auto",     "b",           "base",      "bitand",    "bitor",      "bool",     "break",
    "byte",     "case",        "catch",     "char",      "checked",    "class",    "compl",
    "const",    "constexpr",   "continue",  "decimal",   "decltype",   "default",  "defer",
    "deinit",   "delegate",    "delete",    "do",        "double",     "else",     "enum",
    "errors",   "event",       "explicit",  "export",    "extension",  "extern",   "fallthrough",
    "false",    "fileprivate", "final",     "finally",   "fixed",      "float",    "for",
    "foreach",  "friend",      "func",      "goto",      "guard",      "if",       "implicit",
    "import",   "in",          "init",      "inline",    "inout",      "int",      "interface",
    "internal", "is",          "let",       "lock",      "long",       "mutable",  "namespace",
    "new",      "nil",         "noexcept",  "not",       "null",       "nullptr",  "obj",
    "object",   "open",        "operator",  "or",        "out",        "override", "params",
    "private",  "protocol",    "protected", "public",    "readonly",   "ref",      "register",
    "repeat",   "rethrows",    "return",    "sbyte",     "sealed",     "self",     "Self",
    "session",  "short",       "signed",    "sizeof",    "stackalloc", "static",   "string",
    "struct",   "subscript",   "super",     "switch",    "template",   "this",     "throw",
    "throws",   "true",        "try",       "typealias", "typedef",    "typeid",   "typename",
    "typeof",   "uint",        "ulong",     "unchecked", "union",      "unsafe",   "unsigned",
    "ushort",   "using",       "var",       "virtual",   "void",       "volatile", "where",
    "while",    "xor",         "Any",       "Type"};

// Further words that a variable must not take: words of the newer language standards and the
// names that the generated code and its hosts declare.
constexpr std::array<std::string_view, 34> hostWords = {"abstract",
                                                        "await",
                                                        "precedencegroup",
                                                        "char8_t",
                                                        "char16_t",
                                                        "char32_t",
                                                        "concept",
                                                        "consteval",
                                                        "constinit",
                                                        "const_cast",
                                                        "co_await",
                                                        "co_return",
                                                        "co_yield",
                                                        "dynamic_cast",
                                                        "not_eq",
                                                        "or_eq",
                                                        "reinterpret_cast",
                                                        "requires",
                                                        "static_assert",
                                                        "static_cast",
                                                        "thread_local",
                                                        "wchar_t",
                                                        "xor_eq",
                                                        "_",
                                                        "Node",
                                                        "Key",
                                                        "SpareParm",
                                                        "ZvNode",
                                                        "ZvKey",
                                                        "Geometry",
                                                        "Spare",
                                                        "CreateInput",
                                                        "SetString",
                                                        "AddSpare"};

// Both lists in order, for a search that stays within a few cache lines.
const std::array<std::string_view, languageWords.size() + hostWords.size()>& sortedWords() {
    static const auto words = [] {
        std::array<std::string_view, languageWords.size() + hostWords.size()> all{};
        std::copy(hostWords.begin(), hostWords.end(),
                  std::copy(languageWords.begin(), languageWords.end(), all.begin()));
        std::sort(all.begin(), all.end());
        return all;
    }();
    return words;
}

}  // namespace

const std::unordered_set<std::string>& reservedWords() {
    static const std::unordered_set<std::string> words = [] {
        std::unordered_set<std::string> set;
        for (std::string_view word : languageWords) {
            set.emplace(word);
        }
        return set;
    }();
    return words;
}

std::string makeIdentifier(const std::string& text) {
    std::string result;
    result.reserve(text.size() + 2);
    if (text.empty() || isAsciiDigit(static_cast<unsigned char>(text[0]))) {
        result += 'n';
    }
    for (char c : text) {
        result += isAsciiAlnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    const auto& words = sortedWords();
    if (std::binary_search(words.begin(), words.end(), std::string_view(result)) ||
        result.rfind("ZV_", 0) == 0 || result.rfind("HOST_", 0) == 0) {
        result += '_';
    }
    return result;
}

}  // namespace codegen
