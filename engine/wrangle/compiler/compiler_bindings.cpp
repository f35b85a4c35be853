#include <algorithm>
#include <cstdint>

#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/compiler_types.h"

namespace zv::wrangle {

namespace {

struct NameType {
    const char* name;
    BaseType base;
};

constexpr NameType kKnownAttribs[] = {
    {"P", BaseType::Vector},        {"N", BaseType::Vector},     {"v", BaseType::Vector},
    {"w", BaseType::Vector},        {"Cd", BaseType::Vector},    {"up", BaseType::Vector},
    {"uv", BaseType::Vector},       {"rest", BaseType::Vector},  {"dPdx", BaseType::Vector},
    {"dPdy", BaseType::Vector},     {"dPdz", BaseType::Vector},  {"accel", BaseType::Vector},
    {"scale", BaseType::Vector},    {"force", BaseType::Vector}, {"torque", BaseType::Vector},
    {"center", BaseType::Vector},   {"rot", BaseType::Vector4},  {"orient", BaseType::Vector4},
    {"id", BaseType::Int},          {"ix", BaseType::Int},       {"iy", BaseType::Int},
    {"iz", BaseType::Int},          {"resx", BaseType::Int},     {"resy", BaseType::Int},
    {"resz", BaseType::Int},        {"ptnum", BaseType::Int},    {"numpt", BaseType::Int},
    {"nextid", BaseType::Int},      {"pstate", BaseType::Int},   {"vtxnum", BaseType::Int},
    {"numvtx", BaseType::Int},      {"elemnum", BaseType::Int},  {"primnum", BaseType::Int},
    {"numelem", BaseType::Int},     {"numprim", BaseType::Int},  {"name", BaseType::String},
    {"instance", BaseType::String},
};

struct SpecialName {
    const char* name;
    BindingKind kind;
    Type type;
};

constexpr SpecialName kSpecialNames[] = {
    {"Time", BindingKind::Time, kFloatType},       {"Frame", BindingKind::Frame, kFloatType},
    {"TimeInc", BindingKind::TimeInc, kFloatType}, {"ptnum", BindingKind::PtNum, kIntType},
    {"primnum", BindingKind::PrimNum, kIntType},   {"vtxnum", BindingKind::VtxNum, kIntType},
    {"elemnum", BindingKind::ElemNum, kIntType},   {"numelem", BindingKind::NumElem, kIntType},
    {"numpt", BindingKind::NumPt, kIntType},       {"numprim", BindingKind::NumPrim, kIntType},
    {"numvtx", BindingKind::NumVtx, kIntType},
};

// What an attribute's text names: its kind, name and input.
struct AttribUse {
    BindingKind kind = BindingKind::Attrib;
    std::string_view name;
    int32_t input = 0;
    const SpecialName* special = nullptr;
};

AttribUse classify(std::string_view text) {
    AttribUse use;
    use.name = text;
    for (const SpecialName& special : kSpecialNames) {
        if (text == special.name) {
            use.kind = special.kind;
            use.special = &special;
            return use;
        }
    }
    if (text.size() > 6 && text.starts_with("group_")) {
        use.kind = BindingKind::Group;
        use.name = text.substr(6);
        return use;
    }
    if (text.size() >= 7 && text.starts_with("opinput")) {
        size_t end = 7;
        int64_t value = 0;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            value = std::min<int64_t>(value * 10 + (text[end] - '0'), INT32_MAX);
            ++end;
        }
        if (end > 7 && end + 1 < text.size() && text[end] == '_') {
            use.kind = BindingKind::InputAttrib;
            use.input = static_cast<int32_t>(value);
            use.name = text.substr(end + 1);
        }
    }
    return use;
}

TrackedString bindingKey(BindingKind kind, std::string_view name, int32_t input) {
    TrackedString key(1, static_cast<char>(kind));
    key.append(reinterpret_cast<const char*>(&input), sizeof(input));
    key.append(name);
    return key;
}

}  // namespace

bool knownAttribType(std::string_view name, BaseType& base) {
    if (name.starts_with("group_")) {
        base = BaseType::Int;
        return true;
    }
    for (const NameType& known : kKnownAttribs) {
        if (name == known.name) {
            base = known.base;
            return true;
        }
    }
    return false;
}

void Compiler::pushScope() {
    scopes_.emplace_back();
}

void Compiler::popScope() {
    TrackedVector<TrackedPtr<Var>>& scope = scopes_.back();
    for (size_t i = scope.size(); i-- > 0;) {
        const auto it = visible_.find(std::string_view(scope[i]->name));
        it->second.pop_back();
        if (it->second.empty()) {
            visible_.erase(it);
        }
    }
    scopes_.pop_back();
}

Compiler::Var* Compiler::lookup(std::string_view name) {
    const auto it = visible_.find(name);
    return it == visible_.end() ? nullptr : it->second.back().var;
}

Compiler::Var* Compiler::define(std::string_view name, Type type, SourceLoc loc, int32_t reg) {
    const int32_t scope = static_cast<int32_t>(scopes_.size()) - 1;
    const auto it = visible_.find(name);
    if (it != visible_.end() && it->second.back().scope == scope) {
        error(loc, "Redefinition of variable '" + std::string(name) + "'");
    }
    TrackedPtr<Var> var = makeTracked<Var>();
    var->name = name;
    var->type = type;
    var->depth = maskDepth;
    var->reg = reg < 0 ? alloc(registersOf(type)) : reg;
    Var* raw = var.get();
    scopes_.back().push_back(std::move(var));
    visible_[std::string_view(raw->name)].push_back({raw, scope});
    return raw;
}

void Compiler::addBinding(const Expr& attrib) {
    const std::string_view text(attrib.name);
    if (attrib.attrArray) {
        error(attrib.loc, "Array attributes are not supported: @" + std::string(text));
        return;
    }
    const AttribUse use = classify(text);
    Type type = kVoidType;
    bool typed = true;
    if (use.special) {
        type = use.special->type;
    } else if (attrib.attrType != 0) {
        type = static_cast<Type>(attrib.attrType);
    } else if (use.kind == BindingKind::Group) {
        type = kIntType;
    } else {
        typed = false;
    }
    const auto [it, inserted] = bindingIndex_.try_emplace(bindingKey(use.kind, use.name, use.input),
                                                          static_cast<int32_t>(program.bindingList.size()));
    if (inserted) {
        Binding& b = program.bindingList.emplace_back();
        b.kind = static_cast<uint8_t>(use.kind);
        b.name = use.name;
        b.type = type;
        b.input = use.input;
        b.typed = typed;
        b.loc = attrib.loc;
        return;
    }
    Binding& b = program.bindingList[it->second];
    if (!typed) {
        return;
    }
    if (!b.typed) {
        b.type = type;
        b.typed = true;
        return;
    }
    if ((baseTypeOf(b.type) == baseTypeOf(type) && !isArrayType(b.type)) || use.special) {
        return;
    }
    error(attrib.loc, "Attribute @" + std::string(text) + " is used with different types (" +
                          std::string(typeName(b.type)) + " and " + std::string(typeName(type)) + ")");
}

void Compiler::prescanExpr(const Expr* root) {
    if (!root) {
        return;
    }
    // Pre-order without recursion: binary chains may be very long.
    TrackedVector<const Expr*>& pending = spine_;
    pending.push_back(root);
    while (!pending.empty()) {
        const Expr* e = pending.back();
        pending.pop_back();
        if (e->kind == ExprKind::Attrib) {
            addBinding(*e);
        }
        for (size_t i = e->args.size(); i-- > 0;) {
            if (e->args[i]) {
                pending.push_back(e->args[i]);
            }
        }
    }
}

void Compiler::prescanStmt(const Stmt* s) {
    if (!s) {
        return;
    }
    for (const Declarator& d : s->decls) {
        prescanExpr(d.init);
    }
    prescanExpr(s->expr);
    prescanStmt(s->init);
    prescanExpr(s->step);
    prescanStmt(s->body);
    prescanStmt(s->elseBody);
    for (const Stmt* child : s->stmts) {
        prescanStmt(child);
    }
}

void Compiler::prescanBindings(const Ast& tree) {
    for (const Stmt* s : tree.body) {
        prescanStmt(s);
    }
    for (const FuncDef* fn : tree.functions) {
        prescanStmt(fn->body);
    }
    for (size_t i = 0; i < program.bindingList.size(); ++i) {
        Binding& b = program.bindingList[i];
        if (!b.typed) {
            BaseType base = BaseType::Float;
            knownAttribType(b.name, base);
            b.type = typeOf(base);
        }
        b.reg = perm(registersOf(b.type));
        if (!withinSize(b.loc)) {
            return;
        }
        TrackedPtr<Var> var = makeTracked<Var>();
        var->name = b.name;
        var->type = b.type;
        var->reg = b.reg;
        var->isBinding = true;
        var->readOnly = b.kind > kindCode(BindingKind::Group);
        var->bindingIndex = static_cast<int32_t>(i);
        bindingVars.push_back(std::move(var));
        if (b.kind >= kindCode(BindingKind::Time)) {
            program.usesTime = true;
        }
    }
}

Compiler::Var* Compiler::binding(const Expr& attrib) {
    const AttribUse use = classify(std::string_view(attrib.name));
    const auto it = bindingIndex_.find(bindingKey(use.kind, use.name, use.input));
    if (it == bindingIndex_.end()) {
        error(attrib.loc, "Unknown attribute @" + std::string(attrib.name));
        return nullptr;
    }
    return bindingVars[it->second].get();
}

bool Compiler::masked(const Var& var) const {
    if (var.byRef) {
        return true;
    }
    if (!var.isBinding) {
        return var.depth < maskDepth;
    }
    if (maskDepth > 0) {
        return true;
    }
    return frames.size() == 1 ? frames.front().returned : true;
}

}  // namespace zv::wrangle
