/*
 * Compiles statements for many lanes at once, with register 0 as the mask of the lanes that run.
 * Branches and loops narrow this mask, and a jump skips code only when no lane is left. Each loop
 * keeps a live mask and a continue mask and each call frame a live mask; break, continue and
 * return edit these, and the code after a construct rebuilds register 0 from them. The flag
 * lanesCut records at compile time whether such an exit occurred, so that a plain copy can serve
 * where none did. Temporaries are released by putting regTop back.
 */
#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/compiler_types.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {

namespace {

// Whether a foreach element of type m may take the elements of an array of e.
bool foreachAccepts(Type e, Type m) {
    if (isArrayType(m)) {
        return false;
    }
    if (m == e) {
        return true;
    }
    // Both bounds are included, and the test relies on the order of the BaseType enumerators, so
    // reordering them changes which conversions foreach accepts.
    const auto in = [](Type t, BaseType low, BaseType high) {
        return baseTypeOf(t) >= low && baseTypeOf(t) <= high;
    };
    if (e == kFloatType) {
        return m == kIntType || in(m, BaseType::Vector2, BaseType::Matrix);
    }
    if (e == kIntType) {
        return in(m, BaseType::Float, BaseType::Matrix);
    }
    if (isVectorType(e)) {
        return in(m, BaseType::Int, BaseType::Vector4);
    }
    if (isMatrixType(e)) {
        return in(m, BaseType::Matrix2, BaseType::Matrix);
    }
    return false;
}

}  // namespace

void Compiler::block(const TrackedVector<Stmt*>& stmts) {
    const int32_t saved = regTop;
    pushScope();
    for (const Stmt* s : stmts) {
        if (hasError) {
            break;
        }
        stmt(s);
    }
    popScope();
    regTop = saved;
}

// A null statement is accepted and emits nothing, which loopStmt relies on when a loop has no init
// part.
void Compiler::stmt(const Stmt* s) {
    if (!s || hasError) {
        return;
    }
    const Level level(*this, s->loc);
    if (!level.ok()) {
        return;
    }
    const int32_t saved = regTop;
    switch (s->kind) {
        case StmtKind::Block:
            pushScope();
            for (const Stmt* child : s->stmts) {
                if (hasError) {
                    break;
                }
                stmt(child);
            }
            popScope();
            break;
        case StmtKind::Decl:
            // Returns before regTop is restored, because the registers of the new variables must
            // outlive the statement. The enclosing block or loop releases them.
            declare(*s);
            return;
        case StmtKind::ExprStmt:
            effect(s->expr);
            break;
        case StmtKind::If:
            ifStmt(*s);
            break;
        case StmtKind::For:
        case StmtKind::While:
        case StmtKind::DoWhile:
            loopStmt(*s);
            break;
        case StmtKind::Foreach:
            foreachStmt(*s);
            break;
        case StmtKind::Break:
        case StmtKind::Continue:
            breakContinue(*s);
            break;
        case StmtKind::Return:
            returnStmt(*s);
            break;
        default:
            break;
    }
    regTop = saved;
}

void Compiler::declare(const Stmt& s) {
    for (const Declarator& d : s.decls) {
        if (s.type == kVoidType && !d.isArray) {
            error(d.loc, "Variable of type void");
            return;
        }
        // The array flag belongs to the declarator, so one declaration can mix plain variables and
        // arrays.
        const Type type = static_cast<Type>(s.type | (d.isArray ? kArrayFlag : 0));
        const int32_t first = alloc(registersOf(type));
        // An array variable is one handle register and is zeroed even when an initialiser follows.
        // Other types are filled here only when they have none.
        if (isArrayType(type)) {
            k(Kernel::kMov, first, constBits(0), 0, 0);
        } else if (!d.init) {
            const int32_t z = constBits(type == kStringType ? stringIndex("") : 0u);
            for (int i = 0; i < registersOf(type); ++i) {
                k(Kernel::kMov, first + i, z, 0, 0);
            }
        }
        if (d.init) {
            // Notes the instruction count and the register top from before the initialiser is
            // compiled, for writeInPlace to judge by. A move is emitted only when that call
            // declines.
            const Computed computed{program.instrs.size(), regTop};
            const Value value = convert(expr(d.init, type), type, d.loc, false);
            if (!value.usable()) {
                return;
            }
            if (!writeInPlace(first, value, computed)) {
                move(first, value, false);
            }
        }
        // Drops the temporaries of the initialiser but keeps the variable's own registers. The
        // name is defined only now, so in "float x = x;" the right side finds an outer x.
        regTop = first + registersOf(type);
        define(d.name, type, d.loc, first);
    }
}

// Emits both bodies in sequence, each under its own part of the entry mask. With entry lanes 1111
// and a condition true in 1010, the then body runs with 1010, the else body with 0101, and 1111 is
// restored afterwards.
void Compiler::ifStmt(const Stmt& s) {
    const Value cond = truth(expr(s.expr, kVoidType), s.expr->loc);
    if (!cond.usable()) {
        return;
    }
    const int32_t entry = alloc(1);
    k(Kernel::kMov, entry, 0, 0, 0);
    const int32_t mask = alloc(1);
    k(Kernel::kIMask, mask, cond.reg, 0, 0);
    // Cleared so that after the bodies the flag tells whether this statement itself cut lanes. The
    // outer value is merged back at the end.
    const bool savedCut = lanesCut;
    lanesCut = false;
    k(Kernel::kIAnd, 0, entry, mask, 0);
    const int32_t skipThen = jump(Op::JumpIfNone, 0);
    ++maskDepth;
    stmt(s.body);
    --maskDepth;
    // The jump over the then body lands on the else mask computation when there is an else, so the
    // else body is still reached when no lane took the first one.
    program.instrs[skipThen].target = static_cast<int32_t>(program.instrs.size());
    if (s.elseBody) {
        k(Kernel::kIAndNot, 0, entry, mask, 0);
        const int32_t skipElse = jump(Op::JumpIfNone, 0);
        ++maskDepth;
        stmt(s.elseBody);
        --maskDepth;
        program.instrs[skipElse].target = static_cast<int32_t>(program.instrs.size());
    }
    // After a break, continue or return inside the bodies, a plain copy of entry would bring the
    // departed lanes back to life.
    if (lanesCut) {
        restoreMask(entry);
    } else {
        k(Kernel::kMov, 0, entry, 0, 0);
    }
    lanesCut = savedCut || lanesCut;
}

// Rebuilds register 0 from a saved mask without the lanes that have left. With saved 1111, a loop
// live mask of 1011 and a continue mask of 0001, the result is 1010. When the frame has no return
// so far, the first instruction ands saved with itself and is just a copy.
void Compiler::restoreMask(int32_t saved) {
    const CallFrame& frame = frames.back();
    k(Kernel::kIAnd, 0, saved, frame.returned ? frame.liveReg : saved, 0);
    // loops.back() belongs to this frame only when the frame has a loop open.
    if (frame.loopDepth > 0) {
        const LoopFrame& loop = loops.back();
        k(Kernel::kIAnd, 0, 0, loop.liveReg, 0);
        k(Kernel::kIAndNot, 0, 0, loop.continueReg, 0);
    }
}

// Removes the lanes that fail the condition from live for good and leaves live in register 0,
// which the caller's JumpIfNone then tests. Without a condition nothing is emitted, so register 0
// must already equal live on entry. False means that the condition could not be compiled.
bool Compiler::conditionTest(const Expr* cond, int32_t live) {
    if (!cond) {
        return true;
    }
    const int32_t saved = regTop;
    const Value t = truth(expr(cond, kVoidType), cond->loc);
    if (!t.usable()) {
        return false;
    }
    const int32_t m = alloc(1);
    k(Kernel::kIMask, m, t.reg, 0, 0);
    k(Kernel::kIAnd, live, live, m, 0);
    k(Kernel::kMov, 0, live, 0, 0);
    regTop = saved;
    return true;
}

// Lanes that ran continue are still in live and so come back here, while those that ran break are
// already gone from it. Return edits only the frame's mask, hence the extra step for it.
void Compiler::rejoinLanes(int32_t live) {
    const CallFrame& frame = frames.back();
    if (frame.returned) {
        k(Kernel::kIAnd, live, live, frame.liveReg, 0);
    }
    k(Kernel::kMov, 0, live, 0, 0);
}

// Emits the back jump first and sets the exit target after it, so that leaving lands behind the
// jump. The inner loop is popped before loops.back() is read, which then names the enclosing loop.
// Lanes that left by break are in entry and resume here; returned lanes are masked out.
void Compiler::endLoop(int32_t start, int32_t exit, int32_t entry, bool savedCut) {
    program.instrs[jump(Op::Jump, 0)].target = start;
    program.instrs[exit].target = static_cast<int32_t>(program.instrs.size());
    loops.pop_back();
    CallFrame& frame = frames.back();
    --frame.loopDepth;
    if (frame.returned) {
        k(Kernel::kIAnd, 0, entry, frame.liveReg, 0);
    } else {
        k(Kernel::kMov, 0, entry, 0, 0);
    }
    if (frame.loopDepth > 0 && lanesCut) {
        k(Kernel::kIAnd, 0, 0, loops.back().liveReg, 0);
        k(Kernel::kIAndNot, 0, 0, loops.back().continueReg, 0);
    }
    // Break and continue end with their loop, so only a return has to be reported to the enclosing
    // statement.
    lanesCut = savedCut || frame.returned;
}

// Lanes may need different numbers of passes, and the loop runs until the last one is done. For
// two lanes that want 1 and 3 passes, live goes 11, 01, 01, 00 and the body runs three times. A
// for loop without a condition still gets the exit jump, so it ends once break or return has
// emptied live.
void Compiler::loopStmt(const Stmt& s) {
    pushScope();
    const int32_t savedTop = regTop;
    stmt(s.init);
    const int32_t entry = alloc(1);
    k(Kernel::kMov, entry, 0, 0, 0);
    const int32_t live = alloc(1);
    k(Kernel::kMov, live, 0, 0, 0);
    const int32_t cont = alloc(1);
    k(Kernel::kMov, cont, constBits(0), 0, 0);
    loops.push_back({live, cont, false});
    ++frames.back().loopDepth;
    const bool savedCut = lanesCut;
    lanesCut = false;
    const int32_t start = static_cast<int32_t>(program.instrs.size());
    // Undoes the compile-time state when the condition fails to compile, as endLoop and the
    // closing lines do on the normal path, but emits no instructions.
    const auto leave = [&] {
        loops.pop_back();
        --frames.back().loopDepth;
        lanesCut = savedCut || lanesCut;
        regTop = savedTop;
        popScope();
    };
    int32_t exit = -1;
    if (s.kind != StmtKind::DoWhile) {
        k(Kernel::kMov, 0, live, 0, 0);
        if (!conditionTest(s.expr, live)) {
            leave();
            return;
        }
        exit = jump(Op::JumpIfNone, 0);
    }
    // Cleared on each pass, since a lane that continued in the last pass takes part in the next.
    k(Kernel::kMov, cont, constBits(0), 0, 0);
    ++maskDepth;
    stmt(s.body);
    --maskDepth;
    rejoinLanes(live);
    // The step comes after rejoinLanes, so lanes that ran continue execute it too.
    if (s.kind == StmtKind::For && s.step) {
        const int32_t saved = regTop;
        ++maskDepth;
        effect(s.step);
        --maskDepth;
        regTop = saved;
    }
    if (s.kind == StmtKind::DoWhile) {
        if (!conditionTest(s.expr, live)) {
            leave();
            return;
        }
        exit = jump(Op::JumpIfNone, 0);
    }
    endLoop(start, exit, entry, savedCut);
    regTop = savedTop;
    popScope();
}

// Walks the array by index, with the loop masks of loopStmt. The handle is copied and the length
// read once before the first pass, so assigning another array to the variable in the body does not
// redirect the loop. With length 3 the indices 0, 1 and 2 enter the body and 3 leaves; an empty
// array leaves at the first test.
void Compiler::foreachStmt(const Stmt& s) {
    pushScope();
    const int32_t savedTop = regTop;
    const auto close = [&] {
        regTop = savedTop;
        popScope();
    };
    const Value array = expr(s.expr, kVoidType);
    if (!array.usable()) {
        close();
        return;
    }
    if (array.isVoid || !isArrayType(array.type)) {
        error(s.expr->loc, "foreach requires an array");
        close();
        return;
    }
    const Value handle{array.type, alloc(1), false};
    k(Kernel::kMov, handle.reg, array.reg, 0, 0);
    const Value length = temp(kIntType);
    callWith(rt::arrLen, s.loc, &length, {handle});
    const std::string_view indexName =
        s.indexName.empty() ? std::string_view("__foreach_index") : s.indexName;
    // With -1 as register, define picks the register and it is read back from the Var. The pointer
    // is used again after the body, so it must stay valid while further variables are defined.
    // This register is the real loop counter: a body that assigns to a named index changes the
    // walk.
    const Var* index = define(indexName, kIntType, s.loc, -1);
    const Value indexValue{kIntType, index->reg, false};
    k(Kernel::kMov, index->reg, constBits(0), 0, 0);
    const int32_t entry = alloc(1);
    k(Kernel::kMov, entry, 0, 0, 0);
    const int32_t live = alloc(1);
    k(Kernel::kMov, live, 0, 0, 0);
    const int32_t cont = alloc(1);
    loops.push_back({live, cont, false});
    ++frames.back().loopDepth;
    const bool savedCut = lanesCut;
    lanesCut = false;
    const int32_t start = static_cast<int32_t>(program.instrs.size());
    k(Kernel::kMov, 0, live, 0, 0);
    const int32_t inside = alloc(1);
    k(Kernel::kILt, inside, index->reg, length.reg, 0);
    k(Kernel::kIMask, inside, inside, 0, 0);
    k(Kernel::kIAnd, live, live, inside, 0);
    k(Kernel::kMov, 0, live, 0, 0);
    const int32_t exit = jump(Op::JumpIfNone, 0);
    k(Kernel::kMov, cont, constBits(0), 0, 0);
    ++maskDepth;
    pushScope();
    // Keeps the low byte, the element's base type, and drops the array flag.
    const Type elementType = array.type & 0xFF;
    const Type valueType = s.type;
    // Scope, mask depth and loop frame are already open here, so the failure path closes them by
    // hand in reverse order.
    if (!foreachAccepts(elementType, valueType)) {
        error(s.loc, "foreach variable type does not match the array");
        popScope();
        --maskDepth;
        loops.pop_back();
        --frames.back().loopDepth;
        lanesCut = savedCut || lanesCut;
        close();
        return;
    }
    // The element is fetched anew on each pass and is never stored back, so assigning to it leaves
    // the array as it was.
    const Var* element = define(s.valueName, valueType, s.loc, -1);
    const Value raw = temp(elementType);
    callWith(rt::arrGet, s.loc, &raw, {handle, indexValue});
    const Value value = convert(raw, valueType, s.loc, false);
    if (value.usable()) {
        move(element->reg, value, false);
    }
    stmt(s.body);
    popScope();
    --maskDepth;
    rejoinLanes(live);
    // The step follows rejoinLanes, so lanes that continued advance as well. The sum goes to a
    // temporary first and reaches the index through kMovM instead of a plain kMov.
    const int32_t next = alloc(1);
    k(Kernel::kIAdd, next, index->reg, constBits(1), 0);
    k(Kernel::kMovM, index->reg, next, 0, 0);
    endLoop(start, exit, entry, savedCut);
    close();
}

void Compiler::breakContinue(const Stmt& s) {
    const bool isBreak = s.kind == StmtKind::Break;
    if (frames.back().loopDepth == 0) {
        error(s.loc, isBreak ? "'break' outside of a loop" : "'continue' outside of a loop");
        return;
    }
    // Break takes the running lanes out of live, so 1111 with 0100 running becomes 1011; continue
    // adds them to the continue mask. Both must read register 0 before it is cleared, and clearing
    // it stops these lanes for the rest of the block.
    LoopFrame& loop = loops.back();
    if (isBreak) {
        k(Kernel::kIAndNot, loop.liveReg, loop.liveReg, 0, 0);
    } else {
        k(Kernel::kIOr, loop.continueReg, loop.continueReg, 0, 0);
    }
    k(Kernel::kMov, 0, constBits(0), 0, 0);
    loop.exited = true;
    lanesCut = true;
}

void Compiler::returnStmt(const Stmt& s) {
    const Type returnType = frames.back().returnType;
    const bool topLevel = frames.back().topLevel;
    if (s.expr) {
        // The top level has no result register to fill, so it accepts only a bare return.
        if (returnType == kVoidType || topLevel) {
            error(s.loc, "Return with a value in a void function");
            return;
        }
        const Value value = convert(expr(s.expr, returnType), returnType, s.expr->loc, false);
        if (!value.usable()) {
            return;
        }
        move(frames.back().result.reg, value, true);
    } else if (!topLevel && returnType != kVoidType) {
        error(s.loc, "Return without a value in a function returning " + std::string(typeName(returnType)));
        return;
    }
    CallFrame& frame = frames.back();
    // The result is written before this point, while register 0 still names the returning lanes.
    // They leave the frame's live mask first, and then register 0 is emptied.
    k(Kernel::kIAndNot, frame.liveReg, frame.liveReg, 0, 0);
    k(Kernel::kMov, 0, constBits(0), 0, 0);
    frame.returned = true;
    lanesCut = true;
}

}  // namespace zv::wrangle
