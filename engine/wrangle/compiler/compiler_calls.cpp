#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/compiler_types.h"

namespace zv::wrangle {

namespace {

constexpr int kNoCandidate = 0x40000000;

// Cost of passing an argument of type from to a parameter of type to; -1
// when it cannot be passed.
int argumentCost(Type from, Type to) {
    const int cost = Compiler::conversionCost(from, to);
    return cost < 0 ? -1 : 4 * cost;
}

}  // namespace

Compiler::Value Compiler::callExpr(const Expr* e, Type expected) {
    const TypeName* cast = findTypeName(e->name);
    if (cast && cast->base != BaseType::Void) {
        return castCall(e, cast->base);
    }
    bool found = false;
    const Value v = callUser(e, expected, found);
    if (found || hasError) {
        return found ? v : Value{};
    }
    bool handled = false;
    const Value b = builtin(e, expected, handled);
    if (handled || hasError) {
        return b;
    }
    error(e->loc, "Call to undefined function '" + std::string(e->name) + "'");
    return {};
}

bool Compiler::args(const Expr* e, TrackedVector<Value>& values, size_t first) {
    for (size_t i = first; i < e->args.size(); ++i) {
        const Value v = expr(e->args[i], kVoidType);
        if (!v.usable()) {
            return false;
        }
        if (v.isVoid) {
            error(e->args[i]->loc, "Void value used as an argument");
            return false;
        }
        values.push_back(v);
    }
    return true;
}

Compiler::Value Compiler::callUser(const Expr* e, Type expected, bool& found) {
    if (!functionsIndexed_) {
        functions_.reserve(ast->functions.size());
        for (const FuncDef* fn : ast->functions) {
            functions_[std::string_view(fn->name)].push_back(fn);
        }
        functionsIndexed_ = true;
    }
    const auto candidates = functions_.find(std::string_view(e->name));
    found = candidates != functions_.end();
    if (!found) {
        return {};
    }
    TrackedVector<Value> values;
    TrackedVector<Var*> vars;
    for (const Expr* arg : e->args) {
        const bool named =
            arg->kind == ExprKind::Attrib || (arg->kind == ExprKind::Ident && lookup(arg->name));
        if (named) {
            LValue place;
            if (!lvalue(arg, place)) {
                return {};
            }
            const Value v = load(place);
            if (!v.usable()) {
                return {};
            }
            values.push_back(v);
            vars.push_back(place.kind == PlaceKind::Whole ? place.var : nullptr);
        } else {
            const Value v = expr(arg, kVoidType);
            if (!v.usable()) {
                return {};
            }
            values.push_back(v);
            vars.push_back(nullptr);
        }
    }
    const FuncDef* fn = chooseOverload(e, candidates->second, values, expected);
    return fn ? inlineCall(e, *fn, values, vars) : Value{};
}

const FuncDef* Compiler::chooseOverload(const Expr* e, const TrackedVector<const FuncDef*>& candidates,
                                        const TrackedVector<Value>& values, Type expected) {
    const FuncDef* best = nullptr;
    int bestCost = kNoCandidate;
    bool ambiguous = false;
    for (const FuncDef* fn : candidates) {
        if (fn->params.size() != values.size()) {
            continue;
        }
        int cost = 0;
        for (size_t i = 0; i < values.size() && cost >= 0; ++i) {
            const int c = argumentCost(values[i].type, fn->params[i].type);
            cost = c < 0 ? -1 : cost + c;
        }
        if (cost < 0) {
            continue;
        }
        if (expected != kVoidType && fn->returnType != expected) {
            cost |= 1;
        }
        if (cost < bestCost) {
            best = fn;
            bestCost = cost;
            ambiguous = false;
        } else if (cost == bestCost) {
            ambiguous = true;
        }
    }
    const std::string name(e->name);
    if (!best) {
        std::string types;
        for (size_t i = 0; i < values.size(); ++i) {
            types += (i > 0 ? "; " : "") + std::string(typeName(values[i].type));
        }
        error(e->loc, "No matching function for " + name + "(" + types + ")");
        return nullptr;
    }
    if (ambiguous) {
        error(e->loc, "Ambiguous call to function " + name + "()");
        return nullptr;
    }
    for (const FuncDef* open : inlineStack) {
        if (open == best) {
            error(e->loc, "Recursive function calls are not supported: " + name + "()");
            return nullptr;
        }
    }
    return best;
}

Compiler::Value Compiler::inlineCall(const Expr* e, const FuncDef& fn, const TrackedVector<Value>& values,
                                     const TrackedVector<Var*>& vars) {
    // Every inlined body opens one level, so deep chains of calls stay bounded.
    const Level level(*this, e->loc);
    if (!level.ok()) {
        return {};
    }
    const Value result = fn.returnType == kVoidType ? Value{kVoidType, -1, true} : zero(fn.returnType);
    const int32_t entry = alloc(1);
    k(Kernel::kMov, entry, 0, 0, 0);
    const int32_t live = alloc(1);
    k(Kernel::kMov, live, 0, 0, 0);
    pushScope();
    for (size_t i = 0; i < fn.params.size(); ++i) {
        const Param& param = fn.params[i];
        if (vars[i] && vars[i]->type == param.type) {
            alias(param.name, *vars[i]);
            continue;
        }
        const Value v = convert(values[i], param.type, e->args[i]->loc, false);
        if (!v.usable()) {
            popScope();
            return {};
        }
        const Var* var = define(param.name, param.type, param.loc, -1);
        if (isArrayType(param.type)) {
            k(Kernel::kMov, var->reg, constBits(0), 0, 0);
        }
        move(var->reg, v, false);
    }
    CallFrame frame;
    frame.liveReg = live;
    frame.result = result;
    frame.returnType = fn.returnType;
    frames.push_back(frame);
    inlineStack.push_back(&fn);
    const bool savedCut = lanesCut;
    lanesCut = false;
    // Lanes that return inside the body must keep the caller's variables.
    ++maskDepth;
    if (fn.body) {
        block(fn.body->stmts);
    }
    --maskDepth;
    lanesCut = savedCut;
    inlineStack.pop_back();
    frames.pop_back();
    popScope();
    k(Kernel::kMov, 0, entry, 0, 0);
    regTop = entry;
    return result;
}

void Compiler::alias(std::string_view name, const Var& of) {
    TrackedPtr<Var> var = makeTracked<Var>(of);
    var->name = name;
    var->byRef = true;
    Var* raw = var.get();
    scopes_.back().push_back(std::move(var));
    visible_[std::string_view(raw->name)].push_back({raw, static_cast<int32_t>(scopes_.size()) - 1});
}

}  // namespace zv::wrangle
