/*
 * Turns a parsed tree into a finished register program. It first refuses functions with the same
 * signature and scans the bindings, then compiles the body statement by statement inside a
 * top-level call frame and closes the program with an End instruction. Permanent registers carry
 * provisional numbers from kPermanentBase upwards during all this, and the last step moves them to
 * just behind the temporaries, once the highest temporary is known.
 */
#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/compiler_types.h"

namespace zv::wrangle {

namespace {

bool permanent(int32_t reg) {
    return reg >= kPermanentBase;
}

// A function's name and parameter types: overloads differ in it.
TrackedString signatureKey(const FuncDef& fn) {
    TrackedString key(fn.name);
    // The zero byte keeps the name apart from the raw type bytes that follow. The return type is
    // not part of the key, so two functions that differ only in it count as a redefinition.
    key.push_back('\0');
    for (const Param& p : fn.params) {
        key.append(reinterpret_cast<const char*>(&p.type), sizeof(p.type));
    }
    return key;
}

}  // namespace

bool Compiler::run(const Ast& tree) {
    ast = &tree;
    TextSet signatures;
    signatures.reserve(tree.functions.size());
    for (const FuncDef* fn : tree.functions) {
        if (!signatures.insert(signatureKey(*fn)).second) {
            error(fn->loc, "Redefinition of function " + std::string(fn->name) + "()");
            return false;
        }
    }
    prescanBindings(tree);
    if (hasError) {
        return false;
    }
    pushScope();
    // Register 0 holds the mask of running lanes. This copy is the frame's own live mask, from
    // which a top-level return removes lanes.
    const int32_t live = alloc(1);
    k(Kernel::kMov, live, 0, 0, 0);
    CallFrame top;
    top.liveReg = live;
    top.topLevel = true;
    frames.push_back(top);
    const int32_t savedTop = regTop;
    pushScope();
    for (const Stmt* s : tree.body) {
        if (hasError) {
            break;
        }
        stmt(s);
        // The last statement must not leave the program past its bounds either.
        if (!hasError) {
            withinSize(s->loc);
        }
    }
    popScope();
    regTop = savedTop;
    frames.pop_back();
    program.instrs.push_back({static_cast<uint16_t>(Op::End), 0, 0, 0, 0, 0, 0});
    if (hasError) {
        return false;
    }
    relocate();
    return true;
}

void Compiler::relocate() {
    // Maps kPermanentBase + n to regMax + n: with regMax at 40, the fourth permanent register (n =
    // 3) becomes 43. It must run after the last allocation, since a later rise of regMax would
    // make temporaries overlap the permanent registers.
    const int32_t delta = regMax - kPermanentBase;
    const auto place = [delta](int32_t& reg) {
        if (permanent(reg)) {
            reg += delta;
        }
    };
    // Only these two kinds have register fields to move here. The registers of runtime calls sit
    // in the call descriptors, which the next loop handles.
    for (Instr& in : program.instrs) {
        if (in.kind == static_cast<uint16_t>(Op::Kernel)) {
            place(in.dst);
            place(in.a);
            place(in.b);
            place(in.c);
        } else if (in.kind == static_cast<uint16_t>(Op::JumpIfNone)) {
            place(in.a);
        }
    }
    for (CallDesc& call : program.calls) {
        for (int32_t& reg : call.regs) {
            place(reg);
        }
    }
    for (Binding& b : program.bindingList) {
        place(b.reg);
    }
    for (ChannelRef& ref : program.channelRefs) {
        place(ref.reg);
    }
    for (ConstReg& c : program.constants) {
        place(c.reg);
    }
    program.registerCount = regMax + permCount;
}

}  // namespace zv::wrangle
