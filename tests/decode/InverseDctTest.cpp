// The inverse DCT against the IEEE 1180-1990 accuracy procedure, on the plain
// and the SSE2 kernels, and the two kernels against each other.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <random>
#include <cstdlib>
#include <cstring>
#include <string>
#include <algorithm>
#include <vector>

#include "decode/InverseDct.h"

namespace orvel {
namespace {

// The procedure's generator: the 32-bit linear congruential sequence, uniform
// integers in [-low, high].
class Ieee1180Random {
public:
    // Next advances the state, then maps bits 1 to 30 onto [0, 1): the mask clears bits 0 and 31,
    // so the largest quotient is 0x7ffffffe / 0x7fffffff, just under 1. Truncating x * (low + high
    // + 1) gives 0 to low + high, and subtracting low shifts that range to [-low, high]. Example:
    // low = high = 5 gives 11 values, 0 to 10, shifted to -5 to 5.
    long Next(long low, long high)
    {
        // Unsigned 32-bit arithmetic wraps modulo 2^32, which is the modulus the sequence needs.
        m_state = m_state * 1103515245u + 12345u;
        const double x = static_cast<double>(m_state & 0x7ffffffeu) / static_cast<double>(0x7fffffff);
        return static_cast<long>(x * static_cast<double>(low + high + 1)) - low;
    }

private:
    // Seed 1. RunIeee1180 makes a fresh generator on each call, so every kernel and case sees the
    // same pixel blocks.
    std::uint32_t m_state = 1;
};

constexpr double kPi = 3.14159265358979323846;

// Weight of the orthonormal 8-point DCT. The sqrt(0.5) on row 0 makes the forward and inverse sums
// below exact inverses of each other; for example, Basis(0, n) is 0.35355 for every n.
double Basis(int k, int n)  // C(k)/2 * cos((2n + 1) k pi / 16)
{
    const double c = k == 0 ? std::sqrt(0.5) : 1.0;
    return 0.5 * c * std::cos((2 * n + 1) * k * kPi / 16.0);
}

// Reference forward 2-D DCT in double precision: each of the 64 outputs sums all 64 inputs,
// weighted by the row basis on y and the column basis on x. Blocks are row-major at index 8 * row
// + column.
void ForwardDctDouble(const double in[64], double out[64])
{
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
            double s = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    s += in[8 * y + x] * Basis(v, y) * Basis(u, x);
            out[8 * v + u] = s;
        }
}

// Reference inverse using the same weights with the roles of coefficient and pixel swapped, so
// InverseDctDouble(ForwardDctDouble(p)) gives back p up to floating-point rounding.
void InverseDctDouble(const double in[64], double out[64])
{
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            double s = 0;
            for (int v = 0; v < 8; ++v)
                for (int u = 0; u < 8; ++u)
                    s += in[8 * v + u] * Basis(v, y) * Basis(u, x);
            out[8 * y + x] = s;
        }
}

long Clip(long v, long lo, long hi) { return v < lo ? lo : v > hi ? hi : v; }

// Pixels are drawn from [-low, high] and then multiplied by sign, so each range is also tested
// mirrored.
struct Ieee1180Case {
    long low, high;
    int sign;
};

// For each of 10000 blocks: random pixels go through the double forward DCT, and the coefficients
// are rounded and clamped to [-2048, 2047]. The same integers then go through both the double
// reference inverse and the kernel. Both outputs are clamped to [-256, 255] before the error is
// taken, and errors are summed per block position.
void RunIeee1180(const InverseDctKernels& k, const Ieee1180Case& c)
{
    constexpr int kBlocks = 10000;
    Ieee1180Random rng;
    // Largest absolute error seen at any position of any block.
    long peak = 0;
    // Per-position sums of the error and of its square, indexed like the block.
    double sumErr[64] = {}, sumSq[64] = {};
    for (int b = 0; b < kBlocks; ++b) {
        double pixels[64], coef[64], ref[64];
        for (double& p : pixels)
            p = static_cast<double>(rng.Next(c.low, c.high) * c.sign);
        ForwardDctDouble(pixels, coef);
        std::int16_t in[64], out[64];
        double rounded[64];
        for (int i = 0; i < 64; ++i) {
            // The reference is fed the same rounded, clamped coefficients as the kernel, so any
            // difference comes from the inverse transform alone.
            const long v = Clip(std::lround(coef[i]), -2048, 2047);
            in[i] = static_cast<std::int16_t>(v);
            rounded[i] = static_cast<double>(v);
        }
        InverseDctDouble(rounded, ref);
        k.transform(in, out);
        for (int i = 0; i < 64; ++i) {
            const long want = Clip(std::lround(ref[i]), -256, 255);
            // The kernel's output is clamped like the reference, so values saturated outside
            // [-256, 255] count as equal.
            const long got = Clip(out[i], -256, 255);
            const long e = got - want;
            peak = std::max(peak, std::labs(e));
            sumErr[i] += static_cast<double>(e);
            sumSq[i] += static_cast<double>(e * e);
        }
    }
    // worstPos values are maxima over the 64 positions of the per-block mean; the totals divided
    // by 64 * kBlocks give means over every sample.
    double totalErr = 0, totalSq = 0, worstPosSq = 0, worstPosMean = 0;
    for (int i = 0; i < 64; ++i) {
        totalErr += sumErr[i];
        totalSq += sumSq[i];
        worstPosSq = std::max(worstPosSq, sumSq[i] / kBlocks);
        worstPosMean = std::max(worstPosMean, std::fabs(sumErr[i]) / kBlocks);
    }
    SCOPED_TRACE(testing::Message() << k.name << " L=" << c.low << " H=" << c.high << " sign=" << c.sign);
    // Limits: peak error at most 1, worst per-position squared error 0.06, overall 0.02, worst
    // per-position mean 0.015, overall mean 0.0015.
    EXPECT_LE(peak, 1);
    EXPECT_LE(worstPosSq, 0.06);
    EXPECT_LE(totalSq / (64.0 * kBlocks), 0.02);
    EXPECT_LE(worstPosMean, 0.015);
    EXPECT_LE(std::fabs(totalErr) / (64.0 * kBlocks), 0.0015);
    // The measured figures are printed even when every limit holds, so the margin stays visible.
    std::printf("%s L=%ld H=%ld sign=%d: peak %ld, worst pmse %.4f, omse %.5f, worst pme %.4f, ome %.5f\n", k.name,
                c.low, c.high, c.sign, peak, worstPosSq, totalSq / (64.0 * kBlocks), worstPosMean,
                std::fabs(totalErr) / (64.0 * kBlocks));
}

// The scalar kernel is always included; the SSE2 table only when InverseDctSse2 returns non-null.
std::vector<const InverseDctKernels*> AllKernels()
{
    std::vector<const InverseDctKernels*> all = {&InverseDctScalar()};
    if (InverseDctSse2())
        all.push_back(InverseDctSse2());
    return all;
}

class Ieee1180Test : public testing::TestWithParam<Ieee1180Case> {};

TEST_P(Ieee1180Test, MeetsAccuracyLimits)
{
    for (const InverseDctKernels* k : AllKernels())
        RunIeee1180(*k, GetParam());
}

// Six cases: three ranges, each with both signs. The name generator turns {256, 255, 1} into
// "L256H255Plus".
INSTANTIATE_TEST_SUITE_P(Ranges, Ieee1180Test,
                         testing::Values(Ieee1180Case{256, 255, 1}, Ieee1180Case{256, 255, -1},
                                         Ieee1180Case{5, 5, 1}, Ieee1180Case{5, 5, -1},
                                         Ieee1180Case{300, 300, 1}, Ieee1180Case{300, 300, -1}),
                         [](const testing::TestParamInfo<Ieee1180Case>& p) {
                             const Ieee1180Case& c = p.param;
                             return "L" + std::to_string(c.low) + "H" + std::to_string(c.high) +
                                    (c.sign > 0 ? "Plus" : "Minus");
                         });

TEST(InverseDctTest, ZeroInZeroOut)
{
    for (const InverseDctKernels* k : AllKernels()) {
        std::int16_t in[64] = {}, out[64];
        k->transform(in, out);
        for (std::int16_t v : out)
            EXPECT_EQ(v, 0) << k->name;
    }
}

// InverseDct must return the scalar table when ORVEL_FORCE_SCALAR is exactly "1" or there is no
// SSE2 kernel, and the SSE2 table otherwise. Tables are compared by address.
TEST(InverseDctTest, DispatchedKernelIsScalarOnlyWhenForced)
{
    const char* force = std::getenv("ORVEL_FORCE_SCALAR");
    const bool forced = force && std::string(force) == "1";
    if (forced || !InverseDctSse2())
        EXPECT_EQ(&InverseDct(), &InverseDctScalar());
    else
        EXPECT_EQ(&InverseDct(), InverseDctSse2());
}

// For every int16 DC value with all AC coefficients zero, dcOnlyAdd must match transformAdd byte
// for byte. The fixed seed makes the random reference blocks repeatable.
TEST(InverseDctTest, DcOnlyShortcutMatchesTransform)
{
    std::mt19937 rng(7);
    for (const InverseDctKernels* k : AllKernels())
        for (int dc = -32768; dc <= 32767; ++dc) {
            std::int16_t in[64] = {}, ref[64], full[64], quick[64];
            for (std::int16_t& r : ref)
                r = static_cast<std::int16_t>(rng() & 255);
            in[0] = static_cast<std::int16_t>(dc);
            // Odd DC values add onto a random reference block of 0 to 255; even ones pass nullptr,
            // so both paths are covered.
            const std::int16_t* useRef = dc % 2 ? ref : nullptr;
            k->transformAdd(in, useRef, full);
            k->dcOnlyAdd(in[0], useRef, quick);
            // ASSERT stops at the first mismatch, which avoids tens of thousands of repeated
            // failures.
            ASSERT_EQ(0, std::memcmp(full, quick, sizeof full)) << k->name << " dc " << dc;
        }
}

TEST(InverseDctTest, Sse2BitIdenticalToScalar)
{
    if (!InverseDctSse2())
        GTEST_SKIP() << "no SSE2 kernel in this build";
    std::mt19937 rng(1180);
    // Small, typical and extreme inputs (saturation and wrap-around included).
    const int ranges[] = {4, 300, 2048, 32768};
    for (int range : ranges) {
        // range 32768 spans all of int16, which covers saturation and wrap-around.
        std::uniform_int_distribution<int> value(-range, range - 1);
        std::uniform_int_distribution<int> sparse(0, 3);
        for (int b = 0; b < 20000; ++b) {
            std::int16_t in[64], ref[64], a[64], c[64];
            for (int i = 0; i < 64; ++i) {
                // Sparse, with whole rows left empty now and then.
                const bool rowEmpty = ((b >> (i >> 3)) & 3) == 0 && i >= 8;
                // Each coefficient is non-zero with chance 1/4; position 0 always gets a value.
                in[i] = static_cast<std::int16_t>(!rowEmpty && (sparse(rng) == 0 || i == 0) ? value(rng) : 0);
                // Odd blocks take reference values over the whole range; even blocks mask them to
                // 0 to 255.
                ref[i] = static_cast<std::int16_t>(b % 2 ? value(rng) : value(rng) & 255);
            }
            InverseDctScalar().transform(in, a);
            InverseDctSse2()->transform(in, c);
            ASSERT_EQ(0, std::memcmp(a, c, sizeof a)) << "range " << range << " block " << b;
            // Reference use alternates on b % 3: with ref unless b is a multiple of 3.
            InverseDctScalar().dcOnlyAdd(in[0], b % 3 ? ref : nullptr, a);
            InverseDctSse2()->dcOnlyAdd(in[0], b % 3 ? ref : nullptr, c);
            ASSERT_EQ(0, std::memcmp(a, c, sizeof a)) << "dc only, range " << range << " block " << b;
            // The row hint as the decoder gives it: rows holding non-zero values.
            unsigned rows = 0;
            // Bit r is set when row r holds a non-zero value; the loop starts at row 1, so row 0
            // is never flagged.
            for (int i = 8; i < 64; ++i)
                if (in[i])
                    rows |= 1u << (i >> 3);
            // The scalar transformAdd output is the expected value for both SSE2 entry points, the
            // row-hinted one and the plain one.
            InverseDctScalar().transformAdd(in, b % 3 ? ref : nullptr, a);
            InverseDctSse2()->transformAddRows(in, rows, b % 3 ? ref : nullptr, c);
            ASSERT_EQ(0, std::memcmp(a, c, sizeof a)) << "add rows, range " << range << " block " << b;
            InverseDctSse2()->transformAdd(in, b % 3 ? ref : nullptr, c);
            ASSERT_EQ(0, std::memcmp(a, c, sizeof a)) << "add, range " << range << " block " << b;
        }
    }
}

// Each table entry must equal 32768 * cos(k[g] pi / 16) * cos(j pi / 16), rounded. For example, g
// = 0, j = 4 gives 0.5 * 32768 = 16384.
TEST(InverseDctTest, RowWeightsAreRoundedCosineProducts)
{
    const int k[4] = {4, 1, 2, 3};
    for (int g = 0; g < 4; ++g)
        for (int j = 1; j <= 7; ++j)
            EXPECT_EQ(kInverseDctRowWeights[g][j - 1],
                      std::lround(32768.0 * std::cos(k[g] * kPi / 16) * std::cos(j * kPi / 16)));
}

}  // namespace
}  // namespace orvel
