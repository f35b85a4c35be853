#include "codegen/identifiers.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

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
constexpr std::array<std::string_view, 35> hostWords = {"abstract",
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
                                                        "AddSpare",
                                                        "Double"};

// Object-like macros of the C and C++ libraries and of the compilers, which a declaration of that
// name would expand (a function-like macro needs a parenthesis after its name).
constexpr std::string_view macroWords =
    "NULL EOF errno stdin stdout stderr BUFSIZ FILENAME_MAX FOPEN_MAX TMP_MAX L_tmpnam SEEK_SET "
    "SEEK_CUR SEEK_END EXIT_SUCCESS EXIT_FAILURE RAND_MAX MB_CUR_MAX MB_LEN_MAX CHAR_BIT CHAR_MIN "
    "CHAR_MAX SCHAR_MIN SCHAR_MAX UCHAR_MAX SHRT_MIN SHRT_MAX USHRT_MAX INT_MIN INT_MAX UINT_MAX "
    "LONG_MIN LONG_MAX ULONG_MAX LLONG_MIN LLONG_MAX ULLONG_MAX FLT_MIN FLT_MAX FLT_EPSILON FLT_DIG "
    "FLT_RADIX DBL_MIN DBL_MAX DBL_EPSILON DBL_DIG DECIMAL_DIG INFINITY NAN HUGE_VAL HUGE_VALF "
    "HUGE_VALL FP_NAN FP_INFINITE FP_ZERO FP_SUBNORMAL FP_NORMAL M_E M_LOG2E M_LOG10E M_LN2 M_LN10 "
    "M_PI M_PI_2 M_PI_4 M_1_PI M_2_PI M_2_SQRTPI M_SQRT2 M_SQRT1_2 EDOM ERANGE EILSEQ SIGABRT SIGFPE "
    "SIGILL SIGINT SIGSEGV SIGTERM SIG_DFL SIG_ERR SIG_IGN LC_ALL LC_COLLATE LC_CTYPE LC_MONETARY "
    "LC_NUMERIC LC_TIME CLOCKS_PER_SEC WEOF SIZE_MAX PTRDIFF_MIN PTRDIFF_MAX INTPTR_MIN INTPTR_MAX "
    "UINTPTR_MAX INTMAX_MIN INTMAX_MAX UINTMAX_MAX WCHAR_MIN WCHAR_MAX WINT_MIN WINT_MAX "
    "SIG_ATOMIC_MIN SIG_ATOMIC_MAX INT8_MIN INT8_MAX UINT8_MAX INT16_MIN INT16_MAX UINT16_MAX "
    "INT32_MIN INT32_MAX UINT32_MAX INT64_MIN INT64_MAX UINT64_MAX INT_LEAST8_MIN INT_LEAST8_MAX "
    "UINT_LEAST8_MAX INT_LEAST16_MIN INT_LEAST16_MAX UINT_LEAST16_MAX INT_LEAST32_MIN INT_LEAST32_MAX "
    "UINT_LEAST32_MAX INT_LEAST64_MIN INT_LEAST64_MAX UINT_LEAST64_MAX INT_FAST8_MIN INT_FAST8_MAX "
    "UINT_FAST8_MAX INT_FAST16_MIN INT_FAST16_MAX UINT_FAST16_MAX INT_FAST32_MIN INT_FAST32_MAX "
    "UINT_FAST32_MAX INT_FAST64_MIN INT_FAST64_MAX UINT_FAST64_MAX INT8_WIDTH UINT8_WIDTH INT16_WIDTH "
    "UINT16_WIDTH INT32_WIDTH UINT32_WIDTH INT64_WIDTH UINT64_WIDTH INTPTR_WIDTH UINTPTR_WIDTH "
    "INTMAX_WIDTH UINTMAX_WIDTH PTRDIFF_WIDTH SIZE_WIDTH WCHAR_WIDTH WINT_WIDTH SIG_ATOMIC_WIDTH TRUE "
    "FALSE NDEBUG unix linux i386 ZORVAN_H";

// The three lists in order, for a binary search.
const std::vector<std::string_view>& sortedWords() {
    static const auto words = [] {
        std::vector<std::string_view> all(languageWords.begin(), languageWords.end());
        all.insert(all.end(), hostWords.begin(), hostWords.end());
        for (std::size_t start = 0; start < macroWords.size();) {
            const std::size_t end = std::min(macroWords.find(' ', start), macroWords.size());
            all.push_back(macroWords.substr(start, end - start));
            start = end + 1;
        }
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
    // Names that begin with an underscore and a capital, or with two underscores and more, belong
    // to the compilers (macros such as __FILE__, keywords such as _Pragma and __arglist); a letter in
    // front keeps them out of that space, where an appended underscore could make one of them.
    const bool compilerName = result.size() > 1 && result[0] == '_' &&
                              (isAsciiUpper(static_cast<unsigned char>(result[1])) ||
                               (result[1] == '_' && result.find_first_not_of('_') != std::string::npos));
    if (compilerName) {
        result.insert(0, 1, 'n');
        return result;
    }
    if (isReservedIdentifier(result)) {
        result += '_';
    }
    return result;
}

bool isReservedIdentifier(const std::string& identifier) {
    const auto& words = sortedWords();
    return std::binary_search(words.begin(), words.end(), std::string_view(identifier)) ||
           identifier.rfind("ZV_", 0) == 0 || identifier.rfind("HOST_", 0) == 0;
}

}  // namespace codegen
