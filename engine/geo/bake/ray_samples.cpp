/*
 * Supplies the cone rays of the bake with repeatable directions. A ray number picks a cone and an
 * azimuth sample, from constant tables or from a hash, and coneDirection turns the pair into a
 * unit vector around an axis. Nothing here keeps state, so calls need no order.
 */
#include "geo/bake/ray_samples.h"

#include <algorithm>
#include <cmath>

namespace zv::geo::bake {

namespace {

constexpr uint64_t kSequenceKey = 0x9E3779B97F4AF0F9ull;
constexpr uint64_t kConeOffset = 204600;
constexpr uint64_t kCurvatureOffset = 204600 + 1000043;

constexpr float hashValue(uint64_t x) {
    // The shift by 40 in the return leaves 24 bits, which a float holds exactly, so the largest
    // result is 16777215/16777216 and 1 is not reached.
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return static_cast<float>(x >> 40) * (1.0f / 16777216.0f);
}

// Three given leading values, then hashed multiples of 2^-24 from a key of
// the table's own.
constexpr std::array<float, kSampleTableSize> table(float a, float b, float c, uint64_t key) {
    std::array<float, kSampleTableSize> t{};
    t[0] = a;
    t[1] = b;
    t[2] = c;
    for (int i = 3; i < kSampleTableSize; ++i) {
        t[static_cast<size_t>(i)] = hashValue(key + static_cast<uint64_t>(i));
    }
    return t;
}

}  // namespace

const std::array<float, kSampleTableSize> coneSamples = table(
    6999988.0f / 16777216.0f, 16698956.0f / 16777216.0f, 8960130.0f / 16777216.0f, 0x2545F4914F6CDD1Dull);
const std::array<float, kSampleTableSize> azimuthSamples = table(
    6999988.0f / 16777216.0f, 3312622.0f / 16777216.0f, 8371190.0f / 16777216.0f, 0x5851F42D4C957F2Dull);
const std::array<float, kSampleTableSize> curvatureAzimuthSamples = table(
    10496738.0f / 16777216.0f, 7121050.0f / 16777216.0f, 332120.0f / 16777216.0f, 0x14057B7EF767814Full);

float sampleHash(uint64_t x) {
    return hashValue(x);
}

RaySample raySample(int32_t l, bool curvature) {
    if (l >= 0 && l < kSampleTableSize) {
        const size_t i = static_cast<size_t>(l);
        return {coneSamples[i], curvature ? curvatureAzimuthSamples[i] : azimuthSamples[i]};
    }
    // The ray number fills the upper half of the key and the offsets change the lower part. The
    // cone value is the same for both kinds of ray; curvature changes the azimuth alone.
    const uint64_t k = kSequenceKey + (static_cast<uint64_t>(static_cast<uint32_t>(l)) << 32);
    return {sampleHash(k + kConeOffset), sampleHash(curvature ? k + kCurvatureOffset : k)};
}

math::Vec3<float> coneDirection(const RaySample& s, float cosTheta, const math::Mat3<float>& axisTurn) {
    // Picks the cosine evenly between 1 and cosTheta, which spreads rays evenly over the cone's
    // cap: cosTheta 0 and cone 0.25 give 0.75.
    const float cz = 1.0f - s.cone * (1.0f - cosTheta);
    // Rounding can push 1 - cz * cz slightly below zero, hence the max before the root.
    const float sz = std::sqrt(std::max(0.0f, 1.0f - cz * cz));
    const float phi = 6.2831855f * s.azimuth;
    const math::Vec3<float> local{cz, std::cos(phi) * sz, std::sin(phi) * sz};
    return local * axisTurn;
}

}  // namespace zv::geo::bake
