// Disable and hide conditions: "{ name op value ... } { ... }".
#include <cstdint>
#include <string_view>

#include "core/memory_tracker.h"
#include "nodes/params/c_locale.h"
#include "nodes/params/parms_list.h"

namespace zv::params {

namespace {

enum class TokenKind { Word, Operator };

// The text is a view into the condition string, so a token must not outlive it.
struct Token {
    TokenKind kind;
    std::string_view text;
};

// ninputs() probes indexes 0 to 63; an input connected beyond them does not count.
constexpr int32_t kMaxInputsCounted = 64;

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isOperatorChar(char c) {
    return c == '!' || c == '<' || c == '=' || c == '>' || c == '~';
}

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

// Splits the inside of one brace group. Words and operators need no space between them: "size<=3"
// gives the word size, the operator <= and the word 3.
TrackedVector<Token> tokenize(std::string_view group) {
    TrackedVector<Token> tokens;
    size_t i = 0;
    while (i < group.size()) {
        const char c = group[i];
        if (isSeparator(c)) {
            ++i;
        } else if (isOperatorChar(c)) {
            const size_t start = i;
            // Adjacent operator characters form one token, so a run such as "=!" becomes a single
            // operator that the comparisons do not know.
            while (i < group.size() && isOperatorChar(group[i])) {
                ++i;
            }
            tokens.push_back({TokenKind::Operator, group.substr(start, i - start)});
        } else if (isQuote(c)) {
            const size_t close = group.find(c, i + 1);
            // An unclosed quote runs to the end of the group. Quoting keeps spaces and operator
            // characters inside one word, and an empty pair of quotes gives an empty word to
            // compare with.
            const size_t end = close == std::string_view::npos ? group.size() : close;
            tokens.push_back({TokenKind::Word, group.substr(i + 1, end - i - 1)});
            i = close == std::string_view::npos ? group.size() : close + 1;
        } else {
            const size_t start = i;
            while (i < group.size() && !isSeparator(group[i]) && !isOperatorChar(group[i]) &&
                   !isQuote(group[i])) {
                ++i;
            }
            tokens.push_back({TokenKind::Word, group.substr(start, i - start)});
        }
    }
    return tokens;
}

bool isEqualOperator(std::string_view op) {
    return op == "==" || op == "=" || op == "=~";
}

// With NaN on either side only "!=" holds, since the other operators rest on comparisons that NaN
// fails. An unknown operator makes the term false.
bool compareNumbers(double l, std::string_view op, double r) {
    if (isEqualOperator(op)) {
        return l == r;
    }
    if (op == "!=") {
        return !(l == r);
    }
    if (op == "<") {
        return l < r;
    }
    if (op == ">") {
        return l > r;
    }
    if (op == "<=") {
        return l <= r;
    }
    if (op == ">=") {
        return l >= r;
    }
    return false;
}

bool compareTexts(std::string_view l, std::string_view op, std::string_view r) {
    const int order = l.compare(r);  // by unsigned bytes, a prefix first
    if (isEqualOperator(op)) {
        return order == 0;
    }
    if (op == "!=") {
        return order != 0;
    }
    if (op == "<") {
        return order < 0;
    }
    if (op == ">") {
        return order > 0;
    }
    if (op == "<=") {
        return order <= 0;
    }
    if (op == ">=") {
        return order >= 0;
    }
    return false;
}

// "on", "off" or a number.
bool switchOrNumber(std::string_view value, double& out) {
    if (value == "on") {
        out = 1.0;
        return true;
    }
    if (value == "off") {
        out = 0.0;
        return true;
    }
    return parseWholeDouble(value, out);
}

// The integer after "hasinput(", read as atoi reads it but saturated to the
// 32-bit range.
int32_t inputIndex(std::string_view text) {
    // Reading stops at the first non-digit, normally the closing parenthesis: "2)" gives 2, and
    // ")" alone gives 0.
    size_t i = 0;
    while (i < text.size() && isSeparator(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        // Pinning n at 2147483648, one past INT32_MAX, keeps further digits from overflowing 64
        // bits and still lets a negated value reach INT32_MIN exactly.
        if (n > INT32_MAX) {
            n = static_cast<int64_t>(INT32_MAX) + 1;
        }
    }
    if (negative) {
        n = -n;
    }
    return static_cast<int32_t>(n < INT32_MIN ? INT32_MIN : (n > INT32_MAX ? INT32_MAX : n));
}

}  // namespace

// Groups are alternatives, and the terms inside a group must all hold: "{ a == 1 b == 2 } { c == 0
// }" is true when a is 1 and b is 2, or when c is 0. A condition without a complete group is
// false.
bool ParmsList::evalCondition(std::string_view condition) const {
    const auto connected = [this](int32_t n) {
        // With no hasInput_ set, each input reads as unconnected.
        return hasInput_ && hasInput_(n);
    };

    const auto termHolds = [&](std::string_view name, std::string_view op, std::string_view value) {
        constexpr std::string_view kHasInput = "hasinput(";
        double right = 0.0;
        if (name.size() >= kHasInput.size() && name.substr(0, kHasInput.size()) == kHasInput) {
            // The value must be a number here; "on" and "off" are not accepted, and a bad value
            // makes the term false even for "!=".
            if (!parseWholeDouble(value, right)) {
                return false;
            }
            const double left = connected(inputIndex(name.substr(kHasInput.size()))) ? 1.0 : 0.0;
            return compareNumbers(left, op, right);
        }
        if (name == "ninputs()") {
            if (!parseWholeDouble(value, right)) {
                return false;
            }
            int32_t count = 0;
            for (int32_t n = 0; n < kMaxInputsCounted; ++n) {
                if (connected(n)) {
                    // The count is the highest connected index plus one, not the number of
                    // connections: inputs 0 and 2 alone give 3.
                    count = n + 1;
                }
            }
            return compareNumbers(count, op, right);
        }

        const Parm* parm = nullptr;
        // The first parameter with the name wins if several share it.
        for (const auto& p : parms_) {
            if (p->name == name) {
                parm = p.get();
                break;
            }
        }
        // Strings compare as text even when both sides look like numbers, so "10" < "9" holds.
        if (parm && parm->size > 0 && parm->type == kTypeString) {
            return compareTexts(parm->getString(0), op, value);
        }
        if (parm && parm->size > 0 && typeInMask(parm->type, kConditionReadableMask)) {
            const double left = parm->evalNumeric(0);
            // Numbers and switches come before the menu lookup: a value of 2 means the number 2,
            // even if some item has "2" as its token.
            if (switchOrNumber(value, right)) {
                return compareNumbers(left, op, right);
            }
            if (!parm->hasMenu) {
                return false;
            }
            // A token or label stands for its item's value, so "<" and ">" order menu items by
            // value, not by position or text.
            for (const MenuItem& item : parm->menu) {
                if (item.token == value || item.label == value) {
                    return compareNumbers(left, op, item.value);
                }
            }
            // A text that names no item equals no possible choice, so only "!=" holds.
            return op == "!=";
        }
        // Reached by unknown names and by parameters that have no components or a type outside the
        // mask. They act as 0 against a number or switch and as empty text otherwise: "{ missing
        // == off }" holds, "{ missing == abc }" does not.
        if (switchOrNumber(value, right)) {
            return compareNumbers(0.0, op, right);
        }
        return compareTexts(std::string_view(), op, value);
    };

    size_t from = 0;
    for (;;) {
        const size_t open = condition.find('{', from);
        if (open == std::string_view::npos) {
            return false;
        }
        // An unclosed group ends the scan; complete groups before it have already had their chance
        // to return true.
        const size_t close = condition.find('}', open + 1);
        if (close == std::string_view::npos) {
            return false;
        }
        const TrackedVector<Token> tokens = tokenize(condition.substr(open + 1, close - open - 1));
        // Terms are triples, so a group of four tokens does not hold, and neither does an empty
        // one. The scan then moves on to the next group.
        bool holds = !tokens.empty() && tokens.size() % 3 == 0;
        // The kinds of all tokens are checked before any term is evaluated, so one malformed term
        // rejects its whole group.
        for (size_t t = 0; holds && t < tokens.size(); t += 3) {
            holds = tokens[t].kind == TokenKind::Word && tokens[t + 1].kind == TokenKind::Operator &&
                    tokens[t + 2].kind == TokenKind::Word;
        }
        for (size_t t = 0; holds && t < tokens.size(); t += 3) {
            holds = termHolds(tokens[t].text, tokens[t + 1].text, tokens[t + 2].text);
        }
        if (holds) {
            return true;
        }
        from = close + 1;
    }
}

}  // namespace zv::params
