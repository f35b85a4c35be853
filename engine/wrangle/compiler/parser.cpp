/*
 * Builds a syntax tree by recursive descent over a token list that is complete before parsing
 * starts. One position walks the tokens, and lookahead that consumes nothing decides whether a
 * type name begins a function, a declaration or a call. Expressions go down through
 * parseExpression, parseBinary, parseUnary, parsePostfix and parsePrimary, from the loosest
 * binding to the tightest. A null or false result of a parse method means that fail has recorded
 * an error, so callers just return; the first error is the one reported, and there is no recovery.
 */
#include "wrangle/compiler/parser.h"

#include <string>

#include "wrangle/compiler/lexer.h"

namespace zv::wrangle {
namespace {

// Open levels (statements, expressions, prefix and postfix operators) beyond
// which the parser stops, so that deep input cannot exhaust the stack.
constexpr int kMaxNesting = 256;

// Indexed by the distance from Tok::Plus, so it depends on the order of the token kinds. A larger
// number binds tighter and 0 means no binary operator: for '*', 19 - 17 = 2 gives 10, above the 9
// of '+'.
constexpr int kBinaryPrecedence[] = {
    9, 9, 10, 10, 10,              // + - * / %
    0, 0,                          // ! ~
    5, 3, 4,                       // & | ^
    2, 1,                          // && ||
    7, 7, 7,  7,                   // < > <= >=
    6, 6,                          // == !=
    0, 0, 0,  0,  0,  0, 0, 0, 0,  // assignments
    0, 0,                          // ++ --
    8, 8,                          // << >>
};
static_assert(sizeof(kBinaryPrecedence) / sizeof(kBinaryPrecedence[0]) == 31);

int binaryPrecedence(Tok kind) {
    // Kinds before Plus, such as Comma or End, give a negative index and so precedence 0.
    const int index = static_cast<int>(kind) - static_cast<int>(Tok::Plus);
    return index >= 0 && index < 31 ? kBinaryPrecedence[index] : 0;
}

// Relies on the assignment kinds standing together, from '=' to '^='.
bool isAssignment(Tok kind) {
    return kind >= Tok::Assign && kind <= Tok::CaretAssign;
}

// Good for one run: the position, the error and the nesting count start fresh with the object, and
// the tokens and the tree must outlive it.
class Parser {
public:
    Parser(TokenList& tokens, Ast& ast) : tokens_(tokens), ast_(ast) {}

    bool run(ParseError& error) {
        while (cur().kind != Tok::End) {
            // Tried before statements, because "int f(" also looks like the start of a declaration
            // of f.
            if (isFunctionDefinition()) {
                if (!parseFunction()) {
                    break;
                }
            } else {
                Stmt* stmt = parseStatement();
                if (!stmt) {
                    break;
                }
                // Functions go to ast_.functions and other statements here, so the order between
                // the two shows only in their locations.
                ast_.body.push_back(stmt);
            }
        }
        if (failed_) {
            error.message = message_;
            error.loc = errorLoc_;
            return false;
        }
        return true;
    }

private:
    // Counts one open level for its lifetime; fails when the bound is passed.
    class Level {
    public:
        explicit Level(Parser& parser) : parser_(parser) {
            // The count goes up even when the bound is passed, since the destructor runs in that
            // case too and takes it down again.
            if (++parser_.depth_ > kMaxNesting) {
                parser_.fail("Nesting deeper than 256 levels is not supported");
            }
        }
        ~Level() { --parser_.depth_; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        // Tests the shared error flag and not the depth, so it is false after an earlier error as
        // well.
        bool ok() const { return !parser_.failed_; }

    private:
        Parser& parser_;
    };

    // Past the end it repeats the last token, which is Tok::End after a successful tokenize, so
    // lookahead needs no bounds test. The list must not be empty.
    const Token& peek(size_t ahead) const {
        const size_t index = pos_ + ahead;
        return index < tokens_.size() ? tokens_[index] : tokens_.back();
    }
    const Token& cur() const { return peek(0); }
    // Stops on the last token: Tok::End cannot be passed, so loops over tokens have to leave on it
    // themselves.
    void advance() {
        if (pos_ + 1 < tokens_.size()) {
            ++pos_;
        }
    }

    // Keywords arrive as identifiers and are told by their text. The kind is checked too, so a
    // string "if" does not match.
    bool isWord(size_t ahead, const char* text) const {
        const Token& token = peek(ahead);
        return token.kind == Tok::Ident && token.text == text;
    }
    static bool isTypeName(const Token& token) {
        return token.kind == Tok::Ident && findTypeName(token.text) != nullptr;
    }

    // Later calls, made while the parser unwinds, are ignored. The location is that of the current
    // token, so call this before advancing past the one to blame.
    void fail(const std::string& message) {
        if (failed_) {
            return;
        }
        failed_ = true;
        message_ = message;
        errorLoc_ = cur().loc;
    }

    // Nothing is consumed on a mismatch, so the error points at the unexpected token.
    bool expect(Tok kind) {
        if (cur().kind == kind) {
            advance();
            return true;
        }
        fail(std::string("Syntax error, unexpected ") + tokenName(cur().kind) + ", expecting " +
             tokenName(kind));
        return false;
    }

    // Nodes belong to the tree; the parser never deletes one, and those made before an error stay
    // there.
    Expr* newExpr(ExprKind kind, SourceLoc loc) {
        Expr* expr = ast_.exprs.make();
        expr->kind = kind;
        expr->loc = loc;
        return expr;
    }
    Stmt* newStmt(StmtKind kind, SourceLoc loc) {
        Stmt* stmt = ast_.stmts.make();
        stmt->kind = kind;
        stmt->loc = loc;
        return stmt;
    }
    FuncDef* newFuncDef() { return ast_.funcs.make(); }

    bool parseType(Type& type) {
        // The modifiers are read and dropped: they leave no mark in the type.
        while (isWord(0, "const") || isWord(0, "export")) {
            advance();
        }
        const TypeName* name = cur().kind == Tok::Ident ? findTypeName(cur().text) : nullptr;
        if (!name) {
            fail("Expected a type name");
            return false;
        }
        advance();
        type = static_cast<Type>(name->base);
        // Both brackets are checked before either is consumed, so a '[' with something inside is
        // left to the caller.
        if (cur().kind == Tok::LBracket && peek(1).kind == Tok::RBracket) {
            advance();
            advance();
            type |= kArrayFlag;
        }
        return true;
    }

    // Looks for an optional "function", a type with or without "[]", a name and '('. "int f(" and
    // "function int[] f(" match; "int(x)" does not, as no name follows the type.
    bool isFunctionDefinition() const {
        size_t at = 0;
        if (isWord(0, "function")) {
            at = 1;
        }
        if (!isTypeName(peek(at))) {
            return false;
        }
        ++at;
        if (peek(at).kind == Tok::LBracket) {
            if (peek(at + 1).kind != Tok::RBracket) {
                return false;
            }
            at += 2;
        }
        return peek(at).kind == Tok::Ident && peek(at + 1).kind == Tok::LParen;
    }

    // A type name alone is not enough: "int x" and "int[] x" are declarations, but "int(x)" is a
    // call used as a statement.
    bool isDeclaration() const {
        size_t at = 0;
        while (isWord(at, "const") || isWord(at, "export")) {
            ++at;
        }
        if (!isTypeName(peek(at))) {
            return false;
        }
        const Token& next = peek(at + 1);
        return next.kind == Tok::Ident || (next.kind == Tok::LBracket && peek(at + 2).kind == Tok::RBracket);
    }

    bool parseFunction() {
        FuncDef* fn = newFuncDef();
        if (isWord(0, "function")) {
            advance();
        }
        if (!parseType(fn->returnType)) {
            return false;
        }
        // No check of the kind: isFunctionDefinition, which run asks first, has seen a name and
        // '(' behind the type.
        fn->name = cur().text;
        fn->loc = cur().loc;
        advance();
        if (!expect(Tok::LParen)) {
            return false;
        }
        if (cur().kind != Tok::RParen && !parseParams(*fn)) {
            return false;
        }
        if (!expect(Tok::RParen)) {
            return false;
        }
        if (cur().kind != Tok::LBrace) {
            fail("Expected '{' to begin the function body");
            return false;
        }
        fn->body = parseBlock();
        if (!fn->body) {
            return false;
        }
        // Added once the body is complete, so a function that fails to parse is not in the list.
        ast_.functions.push_back(fn);
        return true;
    }

    // The outer loop reads a type, the inner one the names that share it: in "int a, b; float c"
    // the ';' starts a new type. Any token other than a comma or ';' after a name ends the list
    // without an error, and the caller then expects ')'.
    bool parseParams(FuncDef& fn) {
        for (;;) {
            Type type = 0;
            if (!parseType(type)) {
                return false;
            }
            for (;;) {
                if (cur().kind != Tok::Ident) {
                    fail("Expected a parameter name");
                    return false;
                }
                Param& param = fn.params.emplace_back();
                param.type = type;
                param.name = cur().text;
                param.loc = cur().loc;
                advance();
                // Brackets after a name concern that parameter alone: in "int a[], b" only a is an
                // array.
                if (cur().kind == Tok::LBracket && peek(1).kind == Tok::RBracket) {
                    advance();
                    advance();
                    param.type |= kArrayFlag;
                }
                // A comma before a type or modifier belongs to the outer loop: "int a, float b"
                // leaves here at the comma, "int a, b" goes on.
                if (cur().kind != Tok::Comma || isTypeName(peek(1)) || isWord(1, "const") ||
                    isWord(1, "export")) {
                    break;
                }
                advance();
            }
            if (cur().kind != Tok::Comma && cur().kind != Tok::Semicolon) {
                return true;
            }
            advance();
        }
    }

    Stmt* parseBlock() {
        Stmt* block = newStmt(StmtKind::Block, cur().loc);
        if (!expect(Tok::LBrace)) {
            return nullptr;
        }
        for (;;) {
            if (cur().kind == Tok::RBrace) {
                advance();
                return block;
            }
            // Tested here so that the error names the missing brace.
            if (cur().kind == Tok::End) {
                fail("Syntax error, unexpected end of code, expecting '}'");
                return nullptr;
            }
            // Without this test "int f(" would be taken as a declaration of f and fail on its '('
            // with a less telling message.
            if (isFunctionDefinition()) {
                fail("Function definitions are only allowed at the top level");
                return nullptr;
            }
            Stmt* stmt = parseStatement();
            if (!stmt) {
                return nullptr;
            }
            block->stmts.push_back(stmt);
        }
    }

    // "(" expression ")" into stmt's expr.
    bool parseCondition(Stmt& stmt) {
        if (!expect(Tok::LParen)) {
            return false;
        }
        stmt.expr = parseExpression();
        return stmt.expr && expect(Tok::RParen);
    }

    // Keywords are tested first, since "if (x)" would otherwise be read as a call of a function
    // named if. Null is kept for failure, so even a lone ';' gets a node.
    Stmt* parseStatement() {
        // Held until the statement is complete, bodies included. Each "else if" of a chain is a
        // statement inside the one before it, so it opens a level too.
        Level level(*this);
        if (!level.ok()) {
            return nullptr;
        }
        const SourceLoc loc = cur().loc;
        if (isWord(0, "if")) {
            advance();
            Stmt* stmt = newStmt(StmtKind::If, loc);
            if (!parseCondition(*stmt) || !(stmt->body = parseStatement())) {
                return nullptr;
            }
            // Looked for right after the body, which gives an else to the nearest if: in "if (a)
            // if (b) x; else y;" it belongs to b.
            if (isWord(0, "else")) {
                advance();
                if (!(stmt->elseBody = parseStatement())) {
                    return nullptr;
                }
            }
            return stmt;
        }
        if (isWord(0, "while")) {
            advance();
            Stmt* stmt = newStmt(StmtKind::While, loc);
            if (!parseCondition(*stmt) || !(stmt->body = parseStatement())) {
                return nullptr;
            }
            return stmt;
        }
        if (isWord(0, "do")) {
            advance();
            Stmt* stmt = newStmt(StmtKind::DoWhile, loc);
            if (!(stmt->body = parseStatement())) {
                return nullptr;
            }
            if (!isWord(0, "while")) {
                fail("Expected 'while' after the body of 'do'");
                return nullptr;
            }
            advance();
            return parseCondition(*stmt) && expect(Tok::Semicolon) ? stmt : nullptr;
        }
        if (isWord(0, "for")) {
            advance();
            return parseFor(loc);
        }
        if (isWord(0, "foreach")) {
            advance();
            return parseForeach(loc);
        }
        if (isWord(0, "break") || isWord(0, "continue")) {
            const StmtKind kind = isWord(0, "break") ? StmtKind::Break : StmtKind::Continue;
            advance();
            Stmt* stmt = newStmt(kind, loc);
            return expect(Tok::Semicolon) ? stmt : nullptr;
        }
        if (isWord(0, "return")) {
            advance();
            Stmt* stmt = newStmt(StmtKind::Return, loc);
            // A bare "return;" leaves expr unset.
            if (cur().kind != Tok::Semicolon && !(stmt->expr = parseExpression())) {
                return nullptr;
            }
            return expect(Tok::Semicolon) ? stmt : nullptr;
        }
        // An else gets this far only when no if before it could take it.
        if (isWord(0, "else")) {
            fail("Syntax error, unexpected 'else'");
            return nullptr;
        }
        if (isDeclaration()) {
            return parseDeclaration(true);
        }
        if (cur().kind == Tok::Semicolon) {
            advance();
            return newStmt(StmtKind::Empty, loc);
        }
        // At the start of a statement '{' opens a block; inside an expression it begins an
        // initialiser list.
        if (cur().kind == Tok::LBrace) {
            return parseBlock();
        }
        Stmt* stmt = newStmt(StmtKind::ExprStmt, loc);
        if (!(stmt->expr = parseExpression())) {
            return nullptr;
        }
        return expect(Tok::Semicolon) ? stmt : nullptr;
    }

    // Each of the three parts of the header may be empty and then leaves its pointer unset: init,
    // expr for the condition, and step. Step is a single expression, as parseExpression stops at a
    // comma.
    Stmt* parseFor(SourceLoc loc) {
        Stmt* stmt = newStmt(StmtKind::For, loc);
        if (!expect(Tok::LParen)) {
            return nullptr;
        }
        if (cur().kind != Tok::Semicolon) {
            if (isDeclaration()) {
                // With false the ';' stays for the check below, which serves the expression and
                // the empty form too.
                stmt->init = parseDeclaration(false);
            } else {
                stmt->init = newStmt(StmtKind::ExprStmt, cur().loc);
                if (!(stmt->init->expr = parseExpression())) {
                    return nullptr;
                }
            }
            if (!stmt->init) {
                return nullptr;
            }
        }
        if (!expect(Tok::Semicolon)) {
            return nullptr;
        }
        if (cur().kind != Tok::Semicolon && !(stmt->expr = parseExpression())) {
            return nullptr;
        }
        if (!expect(Tok::Semicolon)) {
            return nullptr;
        }
        if (cur().kind != Tok::RParen && !(stmt->step = parseExpression())) {
            return nullptr;
        }
        if (!expect(Tok::RParen)) {
            return nullptr;
        }
        return (stmt->body = parseStatement()) ? stmt : nullptr;
    }

    // Accepts "foreach (float p; list)" and "foreach (int i; float p; list)". Whether the first
    // name is the value or the index is known only after the ';', so it is held in first until
    // then.
    Stmt* parseForeach(SourceLoc loc) {
        Stmt* stmt = newStmt(StmtKind::Foreach, loc);
        Type type = 0;
        if (!expect(Tok::LParen) || !parseType(type)) {
            return nullptr;
        }
        if (cur().kind != Tok::Ident) {
            fail("Expected a variable name");
            return nullptr;
        }
        TrackedString first(cur().text);
        advance();
        if (!expect(Tok::Semicolon)) {
            return nullptr;
        }
        // A type, a name and ';' together mark the form with an index. This lookahead also covers
        // the name and the ';' that are skipped below without a check.
        if (isTypeName(cur()) && peek(1).kind == Tok::Ident && peek(2).kind == Tok::Semicolon) {
            if (type != static_cast<Type>(BaseType::Int)) {
                fail("The index of foreach must be an int");
                return nullptr;
            }
            stmt->indexName = std::move(first);
            // Overwrites the type of the index, so stmt->type is the type of the value in both
            // forms.
            if (!parseType(type)) {
                return nullptr;
            }
            stmt->valueName = cur().text;
            advance();
            advance();
        } else {
            stmt->valueName = std::move(first);
        }
        stmt->type = type;
        if (!(stmt->expr = parseExpression()) || !expect(Tok::RParen)) {
            return nullptr;
        }
        return (stmt->body = parseStatement()) ? stmt : nullptr;
    }

    // The names share one type, but being an array is kept per name: "int a, b[] = {1, 2}" gives
    // type int, with isArray false for a and true for b.
    Stmt* parseDeclaration(bool requireSemicolon) {
        Stmt* stmt = newStmt(StmtKind::Decl, cur().loc);
        if (!parseType(stmt->type)) {
            return nullptr;
        }
        for (;;) {
            if (cur().kind != Tok::Ident) {
                fail("Expected a variable name");
                return nullptr;
            }
            Declarator& decl = stmt->decls.emplace_back();
            decl.name = cur().text;
            decl.loc = cur().loc;
            // Brackets on the type count for all its names: "int[] a, b" declares two arrays.
            decl.isArray = (stmt->type & kArrayFlag) != 0;
            advance();
            if (cur().kind == Tok::LBracket) {
                advance();
                // A literal size is accepted but does not enter the tree; anything else between
                // the brackets is an error.
                if (cur().kind == Tok::Int) {
                    advance();
                }
                if (!expect(Tok::RBracket)) {
                    return nullptr;
                }
                decl.isArray = true;
            }
            if (cur().kind == Tok::Assign) {
                advance();
                // parseExpression stops at a comma, so the initialiser does not swallow the next
                // name.
                if (!(decl.init = parseExpression())) {
                    return nullptr;
                }
            }
            if (cur().kind != Tok::Comma) {
                break;
            }
            advance();
        }
        // Cleared only after the loop, since each round reads the flag; from here on isArray alone
        // marks an array.
        stmt->type &= static_cast<Type>(~kArrayFlag);
        return !requireSemicolon || expect(Tok::Semicolon) ? stmt : nullptr;
    }

    // Conditional and assignment both group to the right by recursion: "a = b = c" becomes a = (b
    // = c). A comma is no operator and is left to the caller.
    Expr* parseExpression() {
        Level level(*this);
        if (!level.ok()) {
            return nullptr;
        }
        Expr* left = parseBinary(0);
        if (!left) {
            return nullptr;
        }
        if (cur().kind == Tok::Question) {
            Expr* cond = newExpr(ExprKind::Cond, cur().loc);
            advance();
            Expr* thenValue = parseExpression();
            if (!thenValue || !expect(Tok::Colon)) {
                return nullptr;
            }
            // Takes an assignment along: "a ? b : c = d" is read as a ? b : (c = d).
            Expr* elseValue = parseExpression();
            if (!elseValue) {
                return nullptr;
            }
            cond->args = {left, thenValue, elseValue};
            left = cond;
        }
        if (isAssignment(cur().kind)) {
            Expr* assign = newExpr(ExprKind::Assign, cur().loc);
            assign->op = static_cast<int32_t>(cur().kind);
            advance();
            Expr* value = parseExpression();
            if (!value) {
                return nullptr;
            }
            assign->args = {left, value};
            return assign;
        }
        return left;
    }

    // Precedence climbing: operators of one level loop here, so chains of
    // them build left-deep trees without recursion.
    Expr* parseBinary(int minPrecedence) {
        Expr* left = parseUnary();
        while (left) {
            const int precedence = binaryPrecedence(cur().kind);
            // The test for 0 is needed on its own: with a minimum of 0 the second test would let
            // through tokens that are no operators.
            if (precedence == 0 || precedence < minPrecedence) {
                return left;
            }
            Expr* binary = newExpr(ExprKind::Binary, cur().loc);
            binary->op = static_cast<int32_t>(cur().kind);
            advance();
            // One above its own level, so equal operators group to the left: in "a - b - c" the
            // right side of the first '-' stops at the second, as 9 < 10, while in "a + b * c" it
            // takes the '*', as 10 is not below 10. The minimum rises with each nested call, so
            // the table's ten levels bound this recursion and it needs no Level.
            Expr* right = parseBinary(precedence + 1);
            if (!right) {
                return nullptr;
            }
            binary->args = {left, right};
            left = binary;
        }
        return nullptr;
    }

    // The operand includes its postfix operators, and binary operators are left to parseBinary:
    // "-a.x * b" is (-(a.x)) * b.
    Expr* parseUnary() {
        const Tok kind = cur().kind;
        const SourceLoc loc = cur().loc;
        const bool prefix = kind == Tok::Plus || kind == Tok::Minus || kind == Tok::Not ||
                            kind == Tok::Tilde || kind == Tok::PlusPlus || kind == Tok::MinusMinus;
        // Only a type name alone in parentheses makes a cast; "(x)" is a plain group. It has to be
        // seen here, because parsePrimary rejects a bare type name.
        const bool cast = kind == Tok::LParen && isTypeName(peek(1)) && peek(2).kind == Tok::RParen;
        if (!prefix && !cast) {
            return parsePostfix(parsePrimary());
        }
        Level level(*this);
        if (!level.ok()) {
            return nullptr;
        }
        Expr* node = nullptr;
        if (cast) {
            // A cast takes the form of a call: "(int) x" and "int(x)" both give a Call node named
            // int with one argument.
            node = newExpr(ExprKind::Call, loc);
            node->name = peek(1).text;
            // Two tokens here and one below: '(', the type and ')'. The name was read first
            // because peek counts from the current position.
            advance();
            advance();
        } else if (kind == Tok::PlusPlus || kind == Tok::MinusMinus) {
            node = newExpr(kind == Tok::PlusPlus ? ExprKind::PreInc : ExprKind::PreDec, loc);
        } else {
            node = newExpr(ExprKind::Unary, loc);
            node->op = static_cast<int32_t>(kind);
        }
        advance();
        Expr* operand = parseUnary();
        if (!operand) {
            return nullptr;
        }
        node->args.push_back(operand);
        return node;
    }

    Expr* parsePrimary() {
        // Stays valid after advance, as that moves only the position and the list does not change
        // during parsing.
        const Token& token = cur();
        const SourceLoc loc = token.loc;
        switch (token.kind) {
            case Tok::Ident: {
                // Comes before the test for type names, so "int(x)" is a call while "int" alone is
                // an error.
                if (peek(1).kind == Tok::LParen) {
                    return parseCall();
                }
                if (isTypeName(token)) {
                    fail("Syntax error, unexpected type name '" +
                         std::string(token.text.data(), token.text.size()) + "'");
                    return nullptr;
                }
                Expr* ident = newExpr(ExprKind::Ident, loc);
                ident->name = token.text;
                advance();
                return ident;
            }
            case Tok::Int: {
                Expr* lit = newExpr(ExprKind::IntLit, loc);
                lit->intValue = token.intValue();
                advance();
                return lit;
            }
            case Tok::Float: {
                Expr* lit = newExpr(ExprKind::FloatLit, loc);
                lit->floatValue = token.floatValue();
                advance();
                return lit;
            }
            case Tok::String: {
                Expr* lit = newExpr(ExprKind::StringLit, loc);
                // Neighbouring literals join: "ab" "cd" gives one node with the text abcd.
                while (cur().kind == Tok::String) {
                    lit->name += cur().text;
                    advance();
                }
                return lit;
            }
            case Tok::Attrib: {
                Expr* attrib = newExpr(ExprKind::Attrib, loc);
                attrib->name = token.text;
                attrib->attrType = token.attrType;
                attrib->attrArray = token.attrArray;
                advance();
                return attrib;
            }
            case Tok::LParen: {
                advance();
                Expr* inner = parseExpression();
                // Parentheses leave no node of their own; the grouping shows in the shape of the
                // tree.
                return inner && expect(Tok::RParen) ? inner : nullptr;
            }
            case Tok::LBrace:
                return parseInitList();
            default:
                fail(std::string("Syntax error, unexpected ") + tokenName(token.kind));
                return nullptr;
        }
    }

    // Entered with a name and '(' ahead, the two tokens skipped without a check. A comma must be
    // followed by another argument: "f(a,)" fails on the ')'.
    Expr* parseCall() {
        Expr* call = newExpr(ExprKind::Call, cur().loc);
        call->name = cur().text;
        advance();
        advance();
        if (cur().kind == Tok::RParen) {
            advance();
            return call;
        }
        for (;;) {
            Expr* arg = parseExpression();
            if (!arg) {
                return nullptr;
            }
            call->args.push_back(arg);
            if (cur().kind != Tok::Comma) {
                return expect(Tok::RParen) ? call : nullptr;
            }
            advance();
        }
    }

    Expr* parseInitList() {
        Expr* list = newExpr(ExprKind::InitList, cur().loc);
        advance();
        // Tested again after each comma, so "{1, 2,}" is accepted, unlike in a call, and "{}"
        // gives a list without items.
        while (cur().kind != Tok::RBrace) {
            Expr* item = parseExpression();
            if (!item) {
                return nullptr;
            }
            list->args.push_back(item);
            if (cur().kind != Tok::Comma) {
                break;
            }
            advance();
        }
        return expect(Tok::RBrace) ? list : nullptr;
    }

    // The postfix operators after a primary expression; each counts as an
    // open level until the chain ends.
    Expr* parsePostfix(Expr* node) {
        // The levels of a chain must last until all of it is read, so they are counted by hand and
        // taken off together at the end, after errors too.
        const int outerDepth = depth_;
        Expr* result = node;
        while (result && !failed_) {
            const Tok kind = cur().kind;
            if (kind != Tok::LBracket && kind != Tok::Dot && kind != Tok::PlusPlus &&
                kind != Tok::MinusMinus) {
                break;
            }
            if (++depth_ > kMaxNesting) {
                fail("Nesting deeper than 256 levels is not supported");
                break;
            }
            const SourceLoc loc = cur().loc;
            advance();
            // Stays null on an error, which ends the loop through result.
            Expr* next = nullptr;
            if (kind == Tok::LBracket) {
                Expr* index = parseExpression();
                if (index && expect(Tok::RBracket)) {
                    next = newExpr(ExprKind::Index, loc);
                    next->args = {result, index};
                }
            } else if (kind == Tok::Dot) {
                if (cur().kind != Tok::Ident) {
                    fail("Expected component names after '.'");
                } else {
                    next = newExpr(ExprKind::Member, loc);
                    // Any identifier passes; which components it names is not examined here.
                    next->name = cur().text;
                    next->args = {result};
                    advance();
                }
            } else {
                next = newExpr(kind == Tok::PlusPlus ? ExprKind::PostInc : ExprKind::PostDec, loc);
                next->args = {result};
            }
            // Each operator wraps what came before it: "a[0].x++" is the increment of member x of
            // element 0 of a.
            result = next;
        }
        depth_ = outerDepth;
        // After the nesting error result still points at a node, so the flag decides.
        return failed_ ? nullptr : result;
    }

    TokenList& tokens_;
    Ast& ast_;
    size_t pos_ = 0;
    bool failed_ = false;
    std::string message_;
    SourceLoc errorLoc_;
    int depth_ = 0;
};

}  // namespace

// A lexical error anywhere in the source is reported before parsing begins and leaves ast
// untouched; after a syntax error ast holds the functions and top-level statements completed
// before it.
bool parse(std::string_view source, Ast& ast, ParseError& error) {
    TokenList tokens;
    std::string message;
    SourceLoc loc;
    if (!tokenize(source, tokens, message, loc)) {
        error.message = std::move(message);
        error.loc = loc;
        return false;
    }
    return Parser(tokens, ast).run(error);
}

}  // namespace zv::wrangle
