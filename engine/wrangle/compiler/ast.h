// The syntax tree of a wrangle snippet. Nodes live in the arenas of their Ast
// and are freed with it; links between nodes are plain pointers.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/memory_tracker.h"
#include "wrangle/compiler/node_arena.h"
#include "wrangle/compiler/program.h"

namespace zv::wrangle {

struct TypeName {
    const char* name;
    BaseType base;
};

// The ten type names of the language.
extern const TypeName typeNameTable[10];

// The entry of typeNameTable with that exact text, or null.
const TypeName* findTypeName(std::string_view text);

enum class ExprKind : int32_t {
    IntLit = 0,
    FloatLit = 1,
    StringLit = 2,
    Ident = 3,
    Attrib = 4,
    Unary = 5,
    Binary = 6,
    Assign = 7,
    Cond = 8,
    Call = 9,
    Member = 10,
    Index = 11,
    InitList = 12,
    PreInc = 13,
    PreDec = 14,
    PostInc = 15,
    PostDec = 16,
};

struct Expr {
    ExprKind kind = ExprKind::IntLit;
    SourceLoc loc;
    int32_t op = 0;  // Tok value of a unary, binary or assignment operator
    int64_t intValue = 0;
    double floatValue = 0.0;
    TrackedString name;
    uint8_t attrType = 0;
    uint8_t attrArray = 0;
    TrackedVector<Expr*> args;
};

enum class StmtKind : int32_t {
    Empty = 0,
    Block = 1,
    Decl = 2,
    ExprStmt = 3,
    If = 4,
    For = 5,
    While = 6,
    DoWhile = 7,
    Foreach = 8,
    Break = 9,
    Continue = 10,
    Return = 11,
};

struct Declarator {
    TrackedString name;
    SourceLoc loc;
    bool isArray = false;
    Expr* init = nullptr;
};

struct Stmt {
    StmtKind kind = StmtKind::Empty;
    SourceLoc loc;
    Type type = 0;  // Decl: base type without the array flag; Foreach: value type
    TrackedVector<Declarator> decls;
    Expr* expr = nullptr;  // condition, expression, foreach array or return value
    Stmt* init = nullptr;
    Expr* step = nullptr;
    Stmt* body = nullptr;
    Stmt* elseBody = nullptr;
    TrackedVector<Stmt*> stmts;
    TrackedString indexName;
    TrackedString valueName;
};

struct Param {
    Type type = 0;
    TrackedString name;
    SourceLoc loc;
};

struct FuncDef {
    TrackedString name;
    SourceLoc loc;
    Type returnType = 0;
    TrackedVector<Param> params;
    Stmt* body = nullptr;
};

struct Ast {
    TrackedVector<FuncDef*> functions;
    TrackedVector<Stmt*> body;
    NodeArena<Expr> exprs;
    NodeArena<Stmt> stmts;
    NodeArena<FuncDef> funcs;
};

}  // namespace zv::wrangle
