/*
 * Holds the low-level emitters that the rest of the compiler builds on: register allocation,
 * constant and string pools, instruction records, runtime calls and diagnostics. Temporaries grow
 * upward from regTop and can be released by lowering it, while constants live in a separate
 * permanent range. Values are only a type and a first register, so copying one in C++ emits
 * nothing; copy and move emit the instructions. The first error sets hasError, which makes later
 * expression compilation return early.
 */
#include <algorithm>
#include <bit>

#include "wrangle/compiler/compiler.h"
#include "wrangle/compiler/compiler_types.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {

namespace {

// Indexed by the low byte of a Type, so the entries must keep the BaseType order.
constexpr const char* kBaseNames[] = {"void",    "int",     "float",   "vector2", "vector",
                                      "vector4", "matrix2", "matrix3", "matrix",  "string"};

}  // namespace

TrackedString typeName(Type type) {
    const auto base = static_cast<uint8_t>(type & 0xFF);
    TrackedString name = base < 10 ? kBaseNames[base] : "?";
    if (isArrayType(type)) {
        name += "[]";
    }
    return name;
}

Compiler::Compiler(Program& program, const CompileOptions& options, std::vector<Diagnostic>& diagnostics)
    : program(program), options(options), diagnostics(diagnostics), looks_(options.stop, kRecordsPerLook) {
    constPool_.max_load_factor(1.0f);
    stringPool_.max_load_factor(1.0f);
}

// Guards one level of recursion. The depth is raised even when the limit is exceeded, so callers
// must test ok() before going deeper.
Compiler::Level::Level(Compiler& compiler, SourceLoc loc) : compiler_(compiler), ok_(true) {
    if (++compiler_.depth_ > kMaxCompileNesting) {
        compiler_.error(loc, "Nesting deeper than 256 levels is not supported");
        ok_ = false;
    } else {
        ok_ = compiler_.withinSize(loc);
    }
}

// Passes the instructions added since the previous call to looks_, then checks the size limits.
// The sum is taken in 64 bits so that it cannot overflow.
bool Compiler::withinSize(SourceLoc loc) {
    looks_.add(static_cast<int64_t>(program.instrs.size() - countedInstrs_));
    countedInstrs_ = program.instrs.size();
    if (program.instrs.size() > kMaxInstructions ||
        static_cast<int64_t>(regMax) + permCount > kMaxCompiledRegisters) {
        error(loc, "Program too large");
        return false;
    }
    return true;
}

// Bump allocation: regMax keeps the high-water mark even after regTop is lowered. A count of 0
// reserves nothing and returns the current top.
int32_t Compiler::alloc(int n) {
    const int32_t first = regTop;
    if (n > 0) {
        regTop += n;
        regMax = std::max(regMax, regTop);
    }
    return first;
}

int32_t Compiler::perm(int n) {
    const int32_t first = kPermanentBase + permCount;
    if (n > 0) {
        permCount += n;
    }
    return first;
}

Compiler::Value Compiler::temp(Type type) {
    return {type, alloc(registersOf(type)), false};
}

// Pools constants by bit pattern, not by type: int 0 and 0.0f share a register, but -0.0f gets its
// own. Since registers are shared, nothing may write to them.
int32_t Compiler::constBits(uint32_t bits) {
    const auto [it, inserted] = constPool_.try_emplace(bits, 0);
    if (inserted) {
        it->second = perm(1);
        program.constants.push_back({it->second, bits});
    }
    return it->second;
}

Compiler::Value Compiler::cInt(int32_t v) {
    return {kIntType, constBits(static_cast<uint32_t>(v)), false};
}

Compiler::Value Compiler::cFloat(float v) {
    return {kFloatType, constBits(std::bit_cast<uint32_t>(v)), false};
}

uint32_t Compiler::stringIndex(std::string_view text) {
    const auto [it, inserted] =
        stringPool_.try_emplace(TrackedString(text), static_cast<uint32_t>(program.strings.size()));
    if (inserted) {
        program.strings.emplace_back(text);
    }
    return it->second;
}

Compiler::Value Compiler::cString(std::string_view text) {
    return {kStringType, constBits(stringIndex(text)), false};
}

Compiler::Value Compiler::zero(Type type) {
    const Value r = temp(type);
    const bool plainString = type == kStringType;
    // A string register holds an index into program.strings. Plain 0 would select whichever text
    // was interned first, so strings need their own index here.
    const int32_t z = constBits(plainString ? stringIndex("") : 0u);
    for (int i = 0; i < registersOf(type); ++i) {
        k(Kernel::kMov, r.reg + i, z, 0, 0);
    }
    return r;
}

void Compiler::k(Kernel kernel, int32_t dst, int32_t a, int32_t b, int32_t c) {
    program.instrs.push_back(
        {static_cast<uint16_t>(Op::Kernel), static_cast<uint16_t>(kernel), dst, a, b, c, 0});
}

// Returns the record's index, which stays valid when program.instrs grows, so that the caller can
// find the jump again.
int32_t Compiler::jump(Op op, int32_t reg) {
    program.instrs.push_back({static_cast<uint16_t>(op), 0, 0, reg, 0, 0, 0});
    return static_cast<int32_t>(program.instrs.size() - 1);
}

CallDesc& Compiler::call(RuntimeFn fn, SourceLoc loc) {
    CallDesc& desc = program.calls.emplace_back();
    desc.fn = fn;
    desc.loc = loc;
    program.instrs.push_back(
        {static_cast<uint16_t>(Op::Call), 0, 0, 0, 0, 0, static_cast<int32_t>(program.calls.size() - 1)});
    return desc;
}

// The result, if there is one, always comes first in regs and types, followed by the arguments in
// order. Pass null when the function yields no value.
CallDesc& Compiler::callWith(RuntimeFn fn, SourceLoc loc, const Value* result,
                             std::initializer_list<Value> args) {
    CallDesc& desc = call(fn, loc);
    if (result) {
        desc.regs.push_back(result->reg);
        desc.types.push_back(result->type);
    }
    for (const Value& arg : args) {
        desc.regs.push_back(arg.reg);
        desc.types.push_back(arg.type);
    }
    return desc;
}

Compiler::Value Compiler::copy(Value v) {
    if (isArrayType(v.type)) {
        const Value r{v.type, alloc(1), false};
        // The register may have been used before regTop was lowered, so the array slot is cleared
        // before arrCopy receives it.
        k(Kernel::kMov, r.reg, constBits(0), 0, 0);
        callWith(rt::arrCopy, SourceLoc{}, &r, {v});
        return r;
    }
    const Value r = temp(v.type);
    for (int i = 0; i < registersOf(v.type); ++i) {
        k(Kernel::kMov, r.reg + i, v.reg + i, 0, 0);
    }
    return r;
}

// Arrays go through arrCopy whether masked or not; other types are moved register by register,
// with kMovM when masked.
void Compiler::move(int32_t dst, Value v, bool masked) {
    if (isArrayType(v.type)) {
        const Value target{v.type, dst, false};
        callWith(rt::arrCopy, SourceLoc{}, &target, {v});
        return;
    }
    if (dst == v.reg) {
        return;
    }
    for (int i = 0; i < registersOf(v.type); ++i) {
        if (masked) {
            k(Kernel::kMovM, dst + i, v.reg + i, 0, 0);
        } else {
            k(Kernel::kMov, dst + i, v.reg + i, 0, 0);
        }
    }
}

// Emits nothing and does not check i, which must be below the register count of v.
Compiler::Value Compiler::component(Value v, int i) {
    const Type type = v.type == kIntType ? v.type : kFloatType;
    return {type, v.reg + i, false};
}

Compiler::Value Compiler::broadcast(Value v, Type type, SourceLoc loc) {
    const Value s = convert(v, kFloatType, loc, false);
    if (!s.usable()) {
        return {};
    }
    const int count = registersOf(type);
    const int32_t r = alloc(count);
    // A scalar fills every vector component but only the diagonal of a matrix: 2 becomes (2, 2, 2)
    // as a vector and 2, 0, 0, 2 as a matrix2.
    if (isMatrixType(type)) {
        const int n = matrixDim(type);
        const int32_t z = constBits(0);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                k(Kernel::kMov, r + i * n + j, i == j ? s.reg : z, 0, 0);
            }
        }
    } else {
        for (int i = 0; i < count; ++i) {
            k(Kernel::kMov, r + i, s.reg, 0, 0);
        }
    }
    return {type, r, false};
}

// Once an error is recorded, later ones are dropped, so follow-on failures do not bury the first
// cause.
void Compiler::error(SourceLoc loc, const std::string& text) {
    if (diagnostics.empty() || !hasError) {
        diagnostics.push_back({text, loc});
    }
    hasError = true;
}

// Warnings do not stop compilation. The key joins line, column and text, so code compiled more
// than once warns once per place; the fixed-size location bytes in front keep keys unambiguous.
void Compiler::warning(SourceLoc loc, const std::string& text) {
    TrackedString key;
    key.append(reinterpret_cast<const char*>(&loc.line), sizeof(loc.line));
    key.append(reinterpret_cast<const char*>(&loc.column), sizeof(loc.column));
    key.append(text);
    if (warningIndex_.insert(std::move(key)).second) {
        program.warnings.push_back({text, loc});
    }
}

}  // namespace zv::wrangle
