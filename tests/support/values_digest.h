// A 64-bit FNV-1a digest of a run of numbers, floating values by their
// bits, so that two runs compare as one value.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

namespace zv::test {

class ValuesDigest {
public:
    template <class T>
    ValuesDigest& add(T value) {
        if constexpr (std::is_same_v<T, float>) {
            mix(std::bit_cast<uint32_t>(value));
        } else if constexpr (std::is_same_v<T, double>) {
            mix(std::bit_cast<uint64_t>(value));
        } else {
            mix(static_cast<uint64_t>(value));
        }
        return *this;
    }

    template <class Range>
    ValuesDigest& addAll(const Range& values) {
        for (const auto v : values) {
            add(v);
        }
        return *this;
    }

    uint64_t value() const { return hash_; }

private:
    void mix(uint64_t v) {
        for (int i = 0; i < 8; ++i) {
            hash_ = (hash_ ^ ((v >> (8 * i)) & 0xffu)) * 0x100000001b3ull;
        }
    }

    uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace zv::test
