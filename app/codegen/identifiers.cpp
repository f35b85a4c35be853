#include "codegen/identifiers.h"

#include "codegen/c_numbers.h"

namespace codegen {

namespace {

// Further words that a variable must not take: words of the newer language standards and the
// names that the generated code and its hosts declare.
const std::unordered_set<std::string>& hostWords() {
    static const std::unordered_set<std::string> words = {"abstract",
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
    return words;
}

}  // namespace

const std::unordered_set<std::string>& reservedWords() {
    static const std::unordered_set<std::string> words = {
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
    if (reservedWords().count(result) || hostWords().count(result) || result.rfind("ZV_", 0) == 0 ||
        result.rfind("HOST_", 0) == 0) {
        result += '_';
    }
    return result;
}

}  // namespace codegen
