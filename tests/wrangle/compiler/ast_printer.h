// A compact text form of a wrangle syntax tree for the tests: expressions and
// statements as parenthesised prefix forms.
#pragma once

#include <charconv>
#include <string>

#include "wrangle/compiler/ast.h"
#include "wrangle/compiler/lexer.h"

namespace zv::wrangle::testing {

// Looks up the base type with the array flag stripped, then adds the flag back as a "[]" suffix. A
// base type that the table lacks prints as "?". The loop has no early exit, so the last matching
// entry wins.
inline std::string typeText(Type type) {
    std::string text = "?";
    for (const TypeName& entry : typeNameTable) {
        if (entry.base == baseTypeOf(type)) {
            text = entry.name;
        }
    }
    return isArrayType(type) ? text + "[]" : text;
}

// Operator text without the quotes of its display name.
inline std::string opText(int32_t op) {
    const std::string name = tokenName(static_cast<Tok>(op));
    // Dropping the first and last characters turns a quoted '+=' into +=. The size test keeps
    // size() - 2 from wrapping around on very short names.
    return name.size() > 2 ? name.substr(1, name.size() - 2) : name;
}

inline std::string str(const TrackedString& text) {
    return std::string(text.data(), text.size());
}

// A null expression prints as "-", so an absent operand still holds its place in the parent's
// form.
inline std::string printExpr(const Expr* e) {
    if (!e) {
        return "-";
    }
    // Children are rendered before the switch, each with a leading space, so a case only adds its
    // head and closing bracket: "+" over a and 1 gives "(+ a 1)".
    std::string args;
    for (const Expr* arg : e->args) {
        args += " " + printExpr(arg);
    }
    switch (e->kind) {
        case ExprKind::IntLit:
            return std::to_string(e->intValue);
        case ExprKind::FloatLit: {
            char buffer[32];
            // to_chars picks the shortest text that reads back to the same value and writes no
            // terminator, so the string must end at result.ptr. The "f" suffix keeps 1.0, printed
            // "1f", apart from the integer 1.
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, e->floatValue);
            return std::string(buffer, result.ptr) + "f";
        }
        case ExprKind::StringLit:
            return "\"" + str(e->name) + "\"";
        case ExprKind::Ident:
            return str(e->name);
        case ExprKind::Attrib: {
            // A zero attrType means no type prefix, so such an attribute prints as plain "@Cd".
            std::string prefix = e->attrType ? typeText(e->attrType) : "";
            return prefix + (e->attrArray ? "[]" : "") + "@" + str(e->name);
        }
        case ExprKind::Unary:
            // The "u" separates negation, "(u- a)", from subtraction, "(- a b)".
            return "(u" + opText(e->op) + args + ")";
        case ExprKind::Binary:
        case ExprKind::Assign:
            return "(" + opText(e->op) + args + ")";
        case ExprKind::Cond:
            return "(?" + args + ")";
        case ExprKind::Call:
            return "(call " + str(e->name) + args + ")";
        case ExprKind::Member:
            return "(." + str(e->name) + args + ")";
        case ExprKind::Index:
            return "([]" + args + ")";
        case ExprKind::InitList:
            return "({}" + args + ")";
        case ExprKind::PreInc:
            return "(pre++" + args + ")";
        case ExprKind::PreDec:
            return "(pre--" + args + ")";
        case ExprKind::PostInc:
            return "(post++" + args + ")";
        case ExprKind::PostDec:
            return "(post--" + args + ")";
    }
    // Reached only by a kind the switch doesn't list; without a default case, compilers can warn
    // when an enumerator is missing.
    return "?";
}

inline std::string printStmt(const Stmt* s) {
    if (!s) {
        return "-";
    }
    switch (s->kind) {
        case StmtKind::Empty:
            return "(;)";
        case StmtKind::Block: {
            std::string text = "{";
            for (const Stmt* child : s->stmts) {
                // The text is longer than the opening brace once a child has been added, so only
                // later children get a space: "{(break) (continue)}".
                text += (text.size() > 1 ? " " : "") + printStmt(child);
            }
            return text + "}";
        }
        case StmtKind::Decl: {
            std::string text = "(" + typeText(s->type);
            for (const Declarator& d : s->decls) {
                // The array mark belongs to each declarator, so one declaration can mix "a" and
                // "b[]" after a single type.
                text += " " + str(d.name) + (d.isArray ? "[]" : "");
                if (d.init) {
                    text += "=" + printExpr(d.init);
                }
            }
            return text + ")";
        }
        case StmtKind::ExprStmt:
            // Adds no wrapper, so the statement reads the same as its bare expression.
            return printExpr(s->expr);
        case StmtKind::If:
            // A missing else is left out entirely rather than shown as "-".
            return "(if " + printExpr(s->expr) + " " + printStmt(s->body) +
                   (s->elseBody ? " " + printStmt(s->elseBody) : "") + ")";
        case StmtKind::For:
            // All four slots are printed, with "-" for a null one, so a header with three null
            // parts starts "(for - - -".
            return "(for " + printStmt(s->init) + " " + printExpr(s->expr) + " " + printExpr(s->step) + " " +
                   printStmt(s->body) + ")";
        case StmtKind::While:
            return "(while " + printExpr(s->expr) + " " + printStmt(s->body) + ")";
        case StmtKind::DoWhile:
            return "(do " + printStmt(s->body) + " " + printExpr(s->expr) + ")";
        case StmtKind::Foreach:
            // The index name comes before the type and is dropped when empty, so the type then
            // follows "foreach" directly.
            return "(foreach " + (s->indexName.empty() ? "" : str(s->indexName) + " ") + typeText(s->type) +
                   " " + str(s->valueName) + " " + printExpr(s->expr) + " " + printStmt(s->body) + ")";
        case StmtKind::Break:
            return "(break)";
        case StmtKind::Continue:
            return "(continue)";
        case StmtKind::Return:
            return s->expr ? "(return " + printExpr(s->expr) + ")" : "(return)";
    }
    return "?";
}

// Each parameter gets its own brackets, which keeps them apart from the body printed last.
inline std::string printFunction(const FuncDef& f) {
    std::string text = "(function " + typeText(f.returnType) + " " + str(f.name);
    for (const Param& p : f.params) {
        text += " (" + typeText(p.type) + " " + str(p.name) + ")";
    }
    return text + " " + printStmt(f.body) + ")";
}

// Functions first, then the top-level statements, separated by spaces.
inline std::string printAst(const Ast& ast) {
    std::string text;
    for (const FuncDef* f : ast.functions) {
        text += (text.empty() ? "" : " ") + printFunction(*f);
    }
    for (const Stmt* s : ast.body) {
        // Testing the shared text, not the loop position, also puts a space between the last
        // function and the first statement. An empty tree gives an empty string.
        text += (text.empty() ? "" : " ") + printStmt(s);
    }
    return text;
}

}  // namespace zv::wrangle::testing
