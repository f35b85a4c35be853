/*
 * Writes random source text as a chain of calls: snippet() asks for statements, a statement asks
 * for expressions and nested blocks, and the finished statements are joined in text_. A depth
 * passed down through the calls bounds the recursion of both statements and expressions. scopes_
 * follows the braces being written, so a variable is used only where it is visible, and loopDepth_
 * tells whether break and continue may appear. All draws come from one generator seeded in the
 * constructor; snippet() resets everything except that state, so each call goes on with new
 * numbers.
 */
#pragma once

// Random snippets of the wrangle language from a small typed grammar:
// declarations, assignments to variables, bindings, groups and input
// bindings, if/else, bounded for and while loops with break and continue,
// early returns, arrays, prints, calls of math and string builtins, geometry
// reads and searches, and edits with element numbers of any value. Loops count a variable of their own up
// to a small bound, so every snippet ends; one in twenty is mutated by a
// dropped or doubled character to reach the compiler's error paths.

#include <cstdint>
#include <string>
#include <vector>

namespace zv::wrangle_test {

class SnippetGrammar {
public:
    explicit SnippetGrammar(uint64_t seed) : state_(seed) {}

    std::string snippet() {
        text_.clear();
        // One empty scope has to exist before the first statement, because fresh() adds to
        // scopes_.back().
        scopes_.assign(1, {});
        loopDepth_ = 0;
        nextName_ = 0;
        const int statements = 1 + pick(8);
        for (int i = 0; i < statements; ++i) {
            statement(0);
        }
        // The check for empty text keeps pick() from being called with 0.
        if (pick(20) == 0 && !text_.empty()) {
            const size_t at = static_cast<size_t>(pick(static_cast<int>(text_.size())));
            if (pick(2) == 0) {
                text_.erase(at, 1);
            } else {
                // The copy stands next to the original, so the text can stay valid, as when a
                // blank is doubled, or a token can break.
                text_.insert(at, 1, text_[at]);
            }
        }
        return text_;
    }

private:
    // The order matters: typeName() indexes its table by it, and pick(kIntArray) in statement()
    // draws one of the four types before the array type. A new type that statements should draw
    // has to go before kIntArray.
    enum Ty : int { kInt, kFloat, kVec, kStr, kIntArray, kTypeCount };

    struct Var {
        Ty type;
        std::string name;
    };

    // splitmix64: the same sequence with every compiler and library.
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must be above 0, or the remainder divides by zero. Unlike the standard
    // distributions, a plain remainder gives the same number with every library.
    int pick(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // N is deduced from the braced list, so the choices need no count. The list is a temporary,
    // but its elements point at string literals, so the returned pointer stays valid.
    template <size_t N>
    const char* oneOf(const char* const (&items)[N]) {
        return items[pick(static_cast<int>(N))];
    }

    static const char* typeName(Ty t) {
        // An array shares the name int; its brackets are added after the variable's name where it
        // is declared.
        static const char* const names[] = {"int", "float", "vector", "string", "int"};
        return names[t];
    }

    // A visible variable of the type, or null.
    const Var* variable(Ty t) {
        // The result points into scopes_, so it must be used before a declaration or a block
        // changes that vector. Without a match, no number is drawn.
        std::vector<const Var*> found;
        for (const std::vector<Var>& scope : scopes_) {
            for (const Var& v : scope) {
                if (v.type == t) {
                    found.push_back(&v);
                }
            }
        }
        return found.empty() ? nullptr : found[static_cast<size_t>(pick(static_cast<int>(found.size())))];
    }

    std::string literal(Ty t) {
        switch (t) {
            case kInt:
                // 2147483647 is the largest 32-bit signed int, so sums and products built on it
                // can leave that range, and 0 can end up as a divisor.
                return oneOf({"0", "1", "2", "3", "7", "-1", "-5", "100", "2147483647", "0x10"});
            case kFloat:
                // 10 has no decimal point, so an int literal also turns up where a float is
                // wanted.
                return oneOf({"0.0", "0.5", "1.0", "-2.5", "3.25", "1e-3", "1e30", "-0.0", "10"});
            case kVec:
                return oneOf({"{0, 0, 0}", "{1, 2, 3}", "{0.5, -1, 2}", "{1e10, 0, -1e10}"});
            case kStr:
                return oneOf({"\"\"", "\"a\"", "\"text\"", "\"%d\"", "\"x y z\""});
            case kIntArray:
            case kTypeCount:
                break;
        }
        return "{1, 2, 3}";
    }

    // A binding of the type; a written one never names an intrinsic value.
    std::string binding(Ty t, bool written = false) {
        // The lists for reading also hold the opinput bindings; with written set these are left
        // out along with the intrinsic values.
        switch (t) {
            case kInt:
                return written ? oneOf({"i@ia", "i@ib", "@group_g"})
                               : oneOf({"i@ia", "@ptnum", "@numpt", "@elemnum", "@primnum", "@group_g",
                                        "i@opinput1_ia"});
            case kFloat:
                return written ? oneOf({"f@fa", "f@fb", "@P.x"}) : oneOf({"f@fa", "@Time", "@Frame", "@P.x"});
            case kVec:
                return written ? oneOf({"@P", "v@Cd", "v@N", "v@va"})
                               : oneOf({"@P", "v@Cd", "v@N", "v@va", "@opinput1_P", "v@opinput0_N"});
            case kStr:
                return oneOf({"s@name", "s@sa"});
            case kIntArray:
            case kTypeCount:
                break;
        }
        return "i@ia";
    }

    std::string expr(Ty t, int depth) {
        const int leafChoices = 3;
        // Choices 0 to 2 are leaves and the six above them build an operator or a call, so above
        // depth 0 two draws in three go deeper. At depth 0 only leaves remain, which ends the
        // recursion: expr(t, 2) nests at most two levels of operators and calls.
        const int choice = depth <= 0 ? pick(leafChoices) : pick(leafChoices + 6);
        if (choice == 0) {
            return literal(t);
        }
        if (choice == 1) {
            if (const Var* v = variable(t)) {
                return v->name;
            }
            return literal(t);
        }
        if (choice == 2) {
            return binding(t);
        }
        const int d = depth - 1;
        switch (t) {
            case kInt:
                switch (pick(9)) {
                    case 0:
                        // The brackets keep the grouping of the tree whatever the precedence of
                        // the operators. The right side of / or % may be 0.
                        return "(" + expr(kInt, d) + " " + oneOf({"+", "-", "*", "/", "%"}) + " " +
                               expr(kInt, d) + ")";
                    case 1:
                        return "(" + expr(kInt, d) + " " + oneOf({"&", "|", "^", "<<", ">>"}) + " " +
                               expr(kInt, d) + ")";
                    case 2:
                        return "(" + expr(kFloat, d) + " " + oneOf({"<", ">", "<=", ">=", "==", "!="}) + " " +
                               expr(kFloat, d) + ")";
                    case 3:
                        // The operand is bracketed because it can start with a minus: - before -5
                        // would otherwise read as --.
                        return std::string(oneOf({"!", "-", "~"})) + "(" + expr(kInt, d) + ")";
                    case 4:
                        return "int(" + expr(kFloat, d) + ")";
                    case 5:
                        return std::string(oneOf({"strlen(", "atoi("})) + expr(kStr, d) + ")";
                    case 6:
                        // The index is any int expression, so it can be negative or past the end.
                        // Without a visible array the case falls back to a logical and.
                        if (const Var* a = variable(kIntArray)) {
                            return pick(2) == 0 ? "len(" + a->name + ")"
                                                : a->name + "[" + expr(kInt, d) + "]";
                        }
                        return "(" + expr(kInt, d) + " && " + expr(kInt, d) + ")";
                    case 7:
                        return geometryRead(d);
                    default:
                        return "(" + expr(kInt, d) + " ? " + expr(kInt, d) + " : " + expr(kInt, d) + ")";
                }
            case kFloat:
                switch (pick(6)) {
                    case 0:
                        return "(" + expr(kFloat, d) + " " + oneOf({"+", "-", "*", "/"}) + " " +
                               expr(kFloat, d) + ")";
                    case 1:
                        return std::string(oneOf({"sin(", "cos(", "abs(", "floor(", "sqrt(", "frac("})) +
                               expr(kFloat, d) + ")";
                    case 2:
                        return std::string(oneOf({"min(", "max("})) + expr(kFloat, d) + ", " +
                               expr(kFloat, d) + ")";
                    case 3:
                        return expr(kVec, d) + oneOf({".x", ".y", ".z"});
                    case 4:
                        if (pick(2) == 0) {
                            return "length(" + expr(kVec, d) + ")";
                        }
                        return "dot(" + expr(kVec, d) + ", " + expr(kVec, d) + ")";
                    default:
                        return "float(" + expr(kInt, d) + ")";
                }
            case kVec:
                switch (pick(5)) {
                    case 0:
                        return "(" + expr(kVec, d) + " " + oneOf({"+", "-", "*"}) + " " + expr(kVec, d) + ")";
                    case 1:
                        return "(" + expr(kVec, d) + " * " + expr(kFloat, d) + ")";
                    case 2:
                        return "set(" + expr(kFloat, d) + ", " + expr(kFloat, d) + ", " + expr(kFloat, d) +
                               ")";
                    case 3:
                        return "normalize(" + expr(kVec, d) + ")";
                    default:
                        return "cross(" + expr(kVec, d) + ", " + expr(kVec, d) + ")";
                }
            case kStr:
                switch (pick(3)) {
                    case 0:
                        return "(" + expr(kStr, d) + " + " + expr(kStr, d) + ")";
                    case 1:
                        return "itoa(" + expr(kInt, d) + ")";
                    default:
                        return "sprintf(\"%d:%g:%s\", " + expr(kInt, d) + ", " + expr(kFloat, d) + ", " +
                               expr(kStr, d) + ")";
                }
            case kIntArray:
            case kTypeCount:
                break;
        }
        return literal(t);
    }

    // An int read of input 0 or 1, or of an input that is not there.
    std::string geometryRead(int d) {
        const char* input = oneOf({"0", "1", "3"});
        switch (pick(7)) {
            case 0:
                return std::string(oneOf({"npoints(", "nprimitives(", "nvertices("})) + input + ")";
            case 1:
                return std::string("nearpoint(") + input + ", " + expr(kVec, d) + ")";
            case 2:
                return std::string("primpoint(") + input + ", " + expr(kInt, d) + ", " + expr(kInt, d) + ")";
            case 3:
                return std::string(oneOf({"vertexpoint(", "neighbourcount(", "vertexprim("})) + input + ", " +
                       expr(kInt, d) + ")";
            case 4:
                return std::string("inpointgroup(") + input + ", \"g\", " + expr(kInt, d) + ")";
            case 5:
                return std::string("point(") + input + ", \"ia\", " + expr(kInt, d) + ")";
            default:
                // This one also edits: addpoint() used as a value adds a point in the middle of an
                // expression, from either an int or a vector argument.
                return std::string("addpoint(0, ") + (pick(2) == 0 ? expr(kInt, d) : expr(kVec, d)) + ")";
        }
    }

    // A geometry edit of the node's output, with element numbers of any value.
    std::string geometryEdit() {
        // Drawn before the choice, so the generator moves on by it even for addpoint(), which does
        // not use it.
        const std::string element = expr(kInt, 1);
        switch (pick(9)) {
            case 0:
                return "addpoint(0, " + expr(kVec, 1) + ");\n";
            case 1:
                return std::string("addprim(0, \"") + oneOf({"poly", "polyline", "bogus"}) + "\", " +
                       element + ", " + expr(kInt, 1) + ", " + expr(kInt, 1) + ");\n";
            case 2:
                return "addvertex(0, " + element + ", " + expr(kInt, 1) + ");\n";
            case 3:
                return pick(2) == 0 ? "removepoint(0, " + element + ");\n"
                                    : "removeprim(0, " + element + ", " + oneOf({"0", "1"}) + ");\n";
            case 4:
                // ia is also read by the bindings and by point(), whereas the attribute name fresh
                // occurs nowhere else in the grammar.
                return "setpointattrib(0, \"" + std::string(oneOf({"ia", "fresh"})) + "\", " + element +
                       ", " + expr(kInt, 1) + ", \"" +
                       oneOf({"set", "add", "min", "max", "multiply", "toggle"}) + "\");\n";
            case 5:
                return "setprimattrib(0, \"fb\", " + element + ", " + expr(kFloat, 1) + ");\n";
            case 6:
                return "setvertexattrib(0, \"Cd\", " + element + ", " + expr(kInt, 1) + ", " + expr(kVec, 1) +
                       ");\n";
            case 7:
                return "setpointgroup(0, \"" + std::string(oneOf({"g", "h"})) + "\", " + element + ", " +
                       expr(kInt, 1) + ", \"" + oneOf({"set", "toggle"}) + "\");\n";
            default:
                if (pick(3) == 0) {
                    return "addpointattrib(0, \"w\", " + element + ");\n";
                }
                return "setdetailattrib(0, \"sum\", " + element + (pick(2) == 0 ? ", \"add\");\n" : ");\n");
        }
    }

    std::string fresh(Ty t) {
        // A number is not reused within a snippet, so no name hides another. Loop counters take
        // theirs from the same series, as in v0, k1, v2.
        std::string name = "v" + std::to_string(nextName_++);
        scopes_.back().push_back({t, name});
        return name;
    }

    void block(int depth) {
        text_ += "{\n";
        // Names declared between the braces leave with this scope, so text after the closing brace
        // cannot use them.
        scopes_.emplace_back();
        const int statements = 1 + pick(3);
        for (int i = 0; i < statements; ++i) {
            statement(depth + 1);
        }
        scopes_.pop_back();
        text_ += "}\n";
    }

    // A loop counter no statement assigns to.
    std::string counter() { return "k" + std::to_string(nextName_++); }

    void statement(int depth) {
        // Choices 9 to 12 open blocks and exist only below depth 2, so ifs and loops nest at most
        // two deep. With loop bounds up to 5, the body of an inner loop is written to run at most
        // 5 * 5 = 25 times for one run of the outer loop.
        const int nested = depth < 2 ? 4 : 0;
        const int choice = pick(9 + nested);
        const Ty t = static_cast<Ty>(pick(kIntArray));
        switch (choice) {
            case 0:
            case 1: {
                // The value is built before fresh() records the name, so a variable does not
                // appear in its own initial value.
                const std::string value = expr(t, 2);
                text_ += std::string(typeName(t)) + " " + fresh(t) + " = " + value + ";\n";
                return;
            }
            case 2:
                if (const Var* v = variable(t)) {
                    // About one in three assignments to an int, float or vector variable uses +=;
                    // a string gets a plain =.
                    const bool compound = t != kStr && pick(3) == 0;
                    text_ += v->name + (compound ? " += " : " = ") + expr(t, 2) + ";\n";
                    return;
                }
                // With no variable of the type in sight, the assignment goes to a binding.
                [[fallthrough]];
            case 3:
                text_ += binding(t, true) + " = " + expr(t, 2) + ";\n";
                return;
            case 4:
                if (const Var* a = variable(kIntArray)) {
                    switch (pick(3)) {
                        case 0:
                            // The remainder by 16 keeps the index small; a plain draw could give
                            // 2147483647.
                            text_ += a->name + "[" + expr(kInt, 1) + " % 16] = " + expr(kInt, 1) + ";\n";
                            return;
                        case 1:
                            text_ += "push(" + a->name + ", " + expr(kInt, 1) + ");\n";
                            return;
                        default:
                            text_ += "resize(" + a->name + ", " + oneOf({"0", "3", "40"}) + ");\n";
                            return;
                    }
                }
                // Reached when no array is visible; it declares one, which later array statements
                // can use.
                text_ += "int " + fresh(kIntArray) + "[] = " + literal(kIntArray) + ";\n";
                return;
            case 5:
                // Format and argument are drawn apart, so %d can meet a float and %s an int.
                text_ += "printf(\"" + std::string(oneOf({"%d", "%g", "%s", "%5.2f", "%x"})) + "\\n\", " +
                         expr(pick(2) == 0 ? kInt : kFloat, 1) + ");\n";
                return;
            case 6:
                // Outside a loop loopDepth_ is 0, and the statement becomes a conditional return.
                if (loopDepth_ > 0 && pick(2) == 0) {
                    text_ += "if (" + expr(kInt, 1) + ") " + oneOf({"break;", "continue;"}) + "\n";
                    return;
                }
                text_ += "if (" + expr(kInt, 1) + ") return;\n";
                return;
            case 7:
                text_ +=
                    std::string(pick(4) == 0 ? "warning" : "printf") + "(\"w %d\", " + expr(kInt, 1) + ");\n";
                return;
            case 8:
                if (pick(3) == 0) {
                    text_ +=
                        "int " + fresh(kIntArray) + "[] = " +
                        oneOf({"nearpoints(0, @P, 2.0, 3)", "neighbours(0, @ptnum)", "primpoints(1, 0)"}) +
                        ";\n";
                    return;
                }
                text_ += geometryEdit();
                return;
            case 9:
            case 10:
                text_ += "if (" + expr(kInt, 2) + ") ";
                block(depth);
                if (pick(2) == 0) {
                    text_ += "else ";
                    block(depth);
                }
                return;
            default: {
                // The counter is not entered in scopes_, so variable() cannot hand it to an
                // assignment.
                const std::string k = counter();
                const char* bound = oneOf({"0", "1", "3", "5"});
                // Raised before the body and lowered after it, so break and continue are written
                // only inside a loop.
                ++loopDepth_;
                if (pick(2) == 0) {
                    text_ += "for (int " + k + " = 0; " + k + " < " + bound + "; " + k + "++) ";
                    block(depth);
                } else {
                    // The counter steps first, so continue cannot skip it.
                    text_ += "int " + k + " = 0;\nwhile (" + k + " < " + bound + ") {\n" + k + "++;\n";
                    // The braces are written by hand because the counter step comes first, so the
                    // scope that block() would open has to be opened and closed here.
                    scopes_.emplace_back();
                    statement(depth + 1);
                    scopes_.pop_back();
                    text_ += "}\n";
                }
                --loopDepth_;
                return;
            }
        }
    }

    uint64_t state_;
    std::string text_;
    std::vector<std::vector<Var>> scopes_;
    int loopDepth_ = 0;
    int nextName_ = 0;
};

}  // namespace zv::wrangle_test
