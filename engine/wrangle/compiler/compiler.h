// Code generation of a wrangle snippet: values as typed runs of registers,
// the constant and string pools, conversions, operators, names and bindings,
// expressions and lane-masked statements. One Compiler serves one compile.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/cook_stop_work.h"
#include "core/memory_tracker.h"
#include "wrangle/compiler/ast.h"
#include "wrangle/compiler/program.h"
#include "wrangle/kernels/kernel_ids.h"

namespace zv::wrangle {

// First register number of the permanent registers while compiling.
constexpr int32_t kPermanentBase = 0x20000000;
// Size bounds of one compile.
constexpr size_t kMaxInstructions = 4194304;
constexpr int64_t kMaxCompiledRegisters = 65536;
constexpr int kMaxCompileNesting = 256;
// Temporaries an operator chain holds before its value moves down to the
// chain's first register and the rest are free again.
constexpr int32_t kChainRegisters = 256;

// "int", "vector", "string[]"; "?" for an unknown base.
TrackedString typeName(Type type);

// The type of a well-known attribute name; false for any other name.
bool knownAttribType(std::string_view name, BaseType& base);

class Compiler {
public:
    struct Value {
        Type type = 0;
        int32_t reg = -1;
        bool isVoid = false;

        bool usable() const { return reg >= 0 || isVoid; }
    };

    struct Var {
        TrackedString name;
        Type type = 0;
        int32_t reg = 0;
        int32_t depth = 0;
        bool isBinding = false;
        bool readOnly = false;
        int32_t bindingIndex = -1;
        bool byRef = false;
    };

    enum class PlaceKind : uint8_t { Whole = 0, Components = 1, DynComponent = 2, ArrayElement = 3 };

    struct LValue {
        PlaceKind kind = PlaceKind::Whole;
        Type type = 0;
        Var* var = nullptr;
        int32_t comps[16] = {};
        int32_t count = 0;
        Value index;
        SourceLoc loc;
    };

    // Where the computing of a value began: its first instruction and the
    // first register it could allocate.
    struct Computed {
        size_t firstInstr = 0;
        int32_t firstReg = 0;
    };

    struct CallFrame {
        int32_t liveReg = 0;
        Value result;
        Type returnType = 0;
        bool topLevel = false;
        int32_t loopDepth = 0;
        bool returned = false;
    };

    struct LoopFrame {
        int32_t liveReg = 0;
        int32_t continueReg = 0;
        bool exited = false;
    };

    Compiler(Program& program, const CompileOptions& options, std::vector<Diagnostic>& diagnostics);
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    // Driver: the top-level pass and the final placement of permanent registers.
    bool run(const Ast& ast);
    void relocate();

    // Registers.
    int32_t alloc(int n);
    int32_t perm(int n);
    Value temp(Type type);

    // Constants and strings.
    int32_t constBits(uint32_t bits);
    Value cInt(int32_t v);
    Value cFloat(float v);
    uint32_t stringIndex(std::string_view text);
    Value cString(std::string_view text);
    Value zero(Type type);

    // Instructions.
    void k(Kernel kernel, int32_t dst, int32_t a, int32_t b, int32_t c);
    int32_t jump(Op op, int32_t reg);
    CallDesc& call(RuntimeFn fn, SourceLoc loc);
    CallDesc& callWith(RuntimeFn fn, SourceLoc loc, const Value* result, std::initializer_list<Value> args);

    // Value operations.
    Value copy(Value v);
    void move(int32_t dst, Value v, bool masked);
    static Value component(Value v, int i);
    Value broadcast(Value v, Type type, SourceLoc loc);

    // Diagnostics.
    void error(SourceLoc loc, const std::string& text);
    void warning(SourceLoc loc, const std::string& text);

    // Conversions and conditions.
    Value convert(Value v, Type type, SourceLoc loc, bool explicitCast);
    static int conversionCost(Type from, Type to);
    Value truth(Value v, SourceLoc loc);

    // Operators.
    Value componentwise(Kernel kernel, Value a, Value b, Type type);
    Value componentwise(Kernel kernel, Value a, Type type);
    Value dot(Value a, Value b);
    Value matMul(Value a, Value b, SourceLoc loc);
    Value unary(int op, Value v, SourceLoc loc);
    Value binary(int op, Value a, Value b, SourceLoc loc);

    // Names and bindings.
    Var* lookup(std::string_view name);
    Var* define(std::string_view name, Type type, SourceLoc loc, int32_t reg);
    void pushScope();
    void popScope();
    void addBinding(const Expr& attrib);
    void prescanExpr(const Expr* expr);
    void prescanStmt(const Stmt* stmt);
    void prescanBindings(const Ast& ast);
    Var* binding(const Expr& attrib);
    bool masked(const Var& var) const;

    // Expressions and places.
    Value expr(const Expr* e, Type expected);
    bool lvalue(const Expr* e, LValue& place);
    Value load(const LValue& place);
    // With computed (a value that nothing reads after the store), an
    // unmasked whole-variable store may write the variable in place.
    void store(const LValue& place, Value v, SourceLoc loc, const Computed* computed = nullptr);
    // Retargets the kernels that computed v, the last instructions since
    // computed, to write dst's registers instead of v's; false (nothing
    // changed) unless every register of v comes from exactly one of them,
    // none reads v or a register of dst that one before it has written, and
    // no jump lands among them.
    bool writeInPlace(int32_t dst, Value v, const Computed& computed);

    // Calls: dispatch by name, casts and constructors, the snippet's functions.
    Value callExpr(const Expr* e, Type expected);
    Value castCall(const Expr* e, BaseType target);
    bool args(const Expr* e, TrackedVector<Value>& values, size_t first);
    Value callUser(const Expr* e, Type expected, bool& found);
    // handled is false (and nothing reported) when no builtin takes the call.
    Value builtin(const Expr* e, Type expected, bool& handled);

    // An expression whose value nobody reads (a statement, a loop's step).
    void effect(const Expr* e);

    // Statements.
    void block(const TrackedVector<Stmt*>& stmts);
    void stmt(const Stmt* s);
    void declare(const Stmt& s);
    void ifStmt(const Stmt& s);
    void loopStmt(const Stmt& s);
    void foreachStmt(const Stmt& s);
    void returnStmt(const Stmt& s);
    void breakContinue(const Stmt& s);
    void restoreMask(int32_t saved);

    Program& program;
    const CompileOptions& options;
    std::vector<Diagnostic>& diagnostics;
    bool hasError = false;
    int32_t regTop = 1;
    int32_t regMax = 1;
    int32_t permCount = 0;
    int32_t maskDepth = 0;
    bool lanesCut = false;
    TrackedVector<CallFrame> frames;
    TrackedVector<LoopFrame> loops;
    TrackedVector<TrackedPtr<Var>> bindingVars;
    // The functions whose bodies are being inlined, outermost first.
    TrackedVector<const FuncDef*> inlineStack;
    const Ast* ast = nullptr;

private:
    struct TextHash {
        size_t operator()(const TrackedString& s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class K, class V, class H = std::hash<K>>
    using HashMap = std::unordered_map<K, V, H, std::equal_to<K>, TrackingAllocator<std::pair<const K, V>>>;
    using TextSet = std::unordered_set<TrackedString, TextHash, std::equal_to<TrackedString>,
                                       TrackingAllocator<TrackedString>>;

    struct VisibleVar {
        Var* var;
        int32_t scope;
    };

    // Counts one open statement or expression; false (after the message)
    // when it passes the nesting bound or the program passes its size bounds.
    class Level {
    public:
        Level(Compiler& compiler, SourceLoc loc);
        ~Level() { --compiler_.depth_; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        bool ok() const { return ok_; }

    private:
        Compiler& compiler_;
        bool ok_;
    };

    // Fails past the size bounds; looks at the stop as the code grows.
    bool withinSize(SourceLoc loc);
    Value binaryChain(const Expr* e);
    // v moved to the registers from first on (when it is a temporary of the
    // chain), the temporaries above it freed.
    Value compactChain(Value v, int32_t first);
    Value member(const Expr* e);
    Value subscript(const Expr* e);
    Value initList(const Expr* e, Type expected);
    Value incDec(const Expr* e);
    Value conditional(const Expr* e, Type expected);
    // discarded: the assignment's value is not read.
    Value assign(const Expr* e, bool discarded);
    Value buildArray(const TrackedVector<Value>& elements, Type element, SourceLoc loc);
    Value selectComponent(Value vector, int count, Value index);
    bool conditionTest(const Expr* cond, int32_t live);
    // After a loop body: lanes that returned stay out, the others (continued
    // ones too) are active again.
    void rejoinLanes(int32_t live);
    // Jumps back to start, closes the loop frame and restores the entry mask.
    void endLoop(int32_t start, int32_t exit, int32_t entry, bool savedCut);
    bool memberPlace(const Expr* e, LValue& place);
    // A parameter passed by reference: of's registers under another name in
    // the innermost scope.
    void alias(std::string_view name, const Var& of);
    // The overload of the call's name that fits the arguments best; null
    // after the message.
    const FuncDef* chooseOverload(const Expr* e, const TrackedVector<const FuncDef*>& candidates,
                                  const TrackedVector<Value>& values, Type expected);
    Value inlineCall(const Expr* e, const FuncDef& fn, const TrackedVector<Value>& values,
                     const TrackedVector<Var*>& vars);
    bool subscriptPlace(const Expr* e, LValue& place);

    HashMap<uint32_t, int32_t> constPool_;
    HashMap<TrackedString, uint32_t, TextHash> stringPool_;
    TextSet warningIndex_;
    HashMap<TrackedString, int32_t, TextHash> bindingIndex_;
    TrackedVector<TrackedVector<TrackedPtr<Var>>> scopes_;
    HashMap<std::string_view, TrackedVector<VisibleVar>> visible_;
    // The snippet's functions by name, in definition order; built at the
    // first call.
    HashMap<std::string_view, TrackedVector<const FuncDef*>> functions_;
    bool functionsIndexed_ = false;
    // Scratch stack of the iterative walks over expressions.
    TrackedVector<const Expr*> spine_;
    int depth_ = 0;
    // Instructions emitted, counted in bulk at each size check: one costs a
    // few hundred nanoseconds to make.
    StopCounter looks_;
    size_t countedInstrs_ = 0;
};

}  // namespace zv::wrangle
