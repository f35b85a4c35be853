/*
 * Emits the code behind the random and noise builtins. The rand handler hashes its argument
 * registers with kernel instructions placed straight into the program, while the noise handler
 * checks its one argument and leaves the work to a single runtime call whose class picks the noise
 * kind. Both choose the result type from what the caller expects, with float as the fallback, and
 * the table at the end ties the script names to them.
 */
#include "wrangle/compiler/compiler_builtins.h"
#include "wrangle/compiler/compiler_types.h"
#include "wrangle/runtime/runtime.h"

namespace zv::wrangle {

namespace {

using Value = Compiler::Value;

// Seed of the argument hash and the constants that spread argument
// components and result components apart.
constexpr uint32_t kHashSeed = 0x01234567u;
constexpr uint32_t kArgumentStep = 0x9E3779B9u;
constexpr uint32_t kResultStep = 0x68E31DA4u;
constexpr uint32_t kOneBits = 0x3F800000u;

// x = fmix32(x), the 32-bit finaliser of MurmurHash3, with u as scratch.
void mix(Compiler& c, int32_t x, int32_t u) {
    static constexpr uint32_t kMul[2] = {0x85EBCA6Bu, 0xC2B2AE35u};
    static constexpr int32_t kShift[3] = {16, 13, 16};
    // Three shift-and-xor steps enclose two multiplications, so kMul is read for i = 0 and 1 only.
    for (int i = 0; i < 3; ++i) {
        c.k(Kernel::kIShrU, u, x, c.cInt(kShift[i]).reg, 0);
        c.k(Kernel::kIXor, x, x, u, 0);
        if (i < 2) {
            c.k(Kernel::kIMul, x, x, c.constBits(kMul[i]), 0);
        }
    }
}

// A hash of the argument bits, each result component in [0, 1).
Value randBuiltin(Compiler& c, const Expr* e, Type expected) {
    if (e->args.size() != 1 && e->args.size() != 2) {
        return invalidArguments(c, e);
    }
    TrackedVector<Value> values;
    if (!c.args(e, values, 0)) {
        return {};
    }
    const Type type = expectedOrFloat(expected);
    if (!isFloatBased(type)) {
        return invalidArguments(c, e);
    }
    for (Value& v : values) {
        if (v.type != kIntType && !isFloatBased(v.type)) {
            return invalidArguments(c, e);
        }
        v = promote(c, v, e->loc);
    }
    const int32_t h = c.alloc(1);
    const int32_t u = c.alloc(1);
    c.k(Kernel::kMov, h, c.constBits(kHashSeed), 0, 0);
    // Counts registers across all arguments, not per argument: a three-register vector followed by
    // a float uses the steps 1, 2, 3 and 4. Equal components in different places therefore add
    // different constants to the hash.
    uint32_t k = 0;
    for (const Value& v : values) {
        for (int i = 0; i < registersOf(v.type); ++i) {
            ++k;
            c.k(Kernel::kIAdd, u, v.reg + i, c.constBits(kArgumentStep * k), 0);
            c.k(Kernel::kIXor, h, h, u, 0);
            mix(c, h, u);
        }
    }
    const Value r = c.temp(type);
    for (int i = 0; i < registersOf(type); ++i) {
        const int32_t ri = r.reg + i;
        // h is only read here, so each component starts from the same argument hash, and i + 1
        // gives even the first one a non-zero offset.
        c.k(Kernel::kIAdd, ri, h, c.constBits(kResultStep * static_cast<uint32_t>(i + 1)), 0);
        mix(c, ri, u);
        // The shift leaves 23 bits, the width of a float mantissa. Or-ing in the bits of 1.0 gives
        // a float in [1, 2), and the subtraction moves it to [0, 1). For example 0x80000000
        // becomes 0x00400000, then 0x3FC00000, which is 1.5, and ends as 0.5.
        c.k(Kernel::kIShrU, ri, ri, c.cInt(9).reg, 0);
        c.k(Kernel::kIOr, ri, ri, c.constBits(kOneBits), 0);
        c.k(Kernel::kFSub, ri, ri, c.constBits(kOneBits), 0);
    }
    return r;
}

bool isNoiseType(Type type) {
    return type == kFloatType || isVectorType(type);
}

// The noise kinds by code: 0 sparse convolution, 1 alligator, 2 simplex,
// 3 Perlin in -1..1, 4 Perlin.
template <int32_t Code>
Value noiseBuiltin(Compiler& c, const Expr* e, Type expected) {
    if (e->args.size() != 1) {
        return invalidArguments(c, e);
    }
    TrackedVector<Value> values;
    if (!c.args(e, values, 0)) {
        return {};
    }
    const Value x = promote(c, values[0], e->loc);
    if (!isNoiseType(x.type)) {
        return invalidArguments(c, e);
    }
    const Type wanted = expectedOrFloat(expected);
    // An expected type that noise cannot produce, such as a matrix, falls back to float, so the
    // returned type may differ from the expected one.
    const Value r = c.temp(isNoiseType(wanted) ? wanted : kFloatType);
    c.callWith(rt::noise, e->loc, &r, {x}).cls = Code;
    return r;
}

constexpr BuiltinRow kRandomBuiltins[] = {
    {"rand", randBuiltin},       {"random", randBuiltin},     {"noise", noiseBuiltin<0>},
    {"snoise", noiseBuiltin<1>}, {"anoise", noiseBuiltin<2>}, {"xnoise", noiseBuiltin<3>},
    {"onoise", noiseBuiltin<4>}, {"pnoise", noiseBuiltin<0>},
};

}  // namespace

std::span<const BuiltinRow> randomBuiltins() {
    return kRandomBuiltins;
}

}  // namespace zv::wrangle
