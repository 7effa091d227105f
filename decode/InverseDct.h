#pragma once
// The codec's 8x8 inverse DCT: the two-pass fixed-point transform of Intel
// application note AP-922. A row pass with per-row coefficient tables and
// rounders (32-bit accumulation, >> 11, saturated to 16 bits), then a column
// pass in 16-bit saturating arithmetic with tangent constants (high halves of
// 16 x 16 products) and a final >> 6. No level shift.
//
// Two implementations, the plain one being the reference: SSE2 results are
// bit-identical to it. InverseDct() picks one at its single dispatch point.

#include <cstdint>

namespace orvel {

// Natural-order coefficients in, 64 samples out (row-major), no clamping.
using InverseDctFn = void (*)(const std::int16_t* in, std::int16_t* out);

// Transform, then add 'ref' (may be null) with 16-bit saturation and clamp
// every sample to 0..255: the reconstruction of one block.
using InverseDctAddFn = void (*)(const std::int16_t* in, const std::int16_t* ref, std::int16_t* out);

// The same, told which rows hold non-zero inputs: bit r is set for every row
// r other than 0 that does (the decoder knows them); a kernel may skip the
// row pass of the others.
using InverseDctAddRowsFn = void (*)(const std::int16_t* in, unsigned rows, const std::int16_t* ref,
                                     std::int16_t* out);

// The same for a block whose only non-zero input is the DC value.
using InverseDctDcOnlyAddFn = void (*)(std::int16_t dc, const std::int16_t* ref, std::int16_t* out);

struct InverseDctKernels {
    InverseDctFn transform;
    InverseDctAddFn transformAdd;
    InverseDctDcOnlyAddFn dcOnlyAdd;
    const char* name;
    InverseDctAddRowsFn transformAddRows;
};

const InverseDctKernels& InverseDctScalar();
const InverseDctKernels* InverseDctSse2();  // null where SSE2 is not built in
const InverseDctKernels& InverseDct();      // the dispatch point

// The eight row values of the transform of a block whose only non-zero input
// is 'dc' (every column is the same), without doing the whole transform.
void InverseDctDcOnlyRows(std::int16_t dc, std::int16_t rowValue[8]);

// Row coefficient tables: kInverseDctRowWeights[g][j - 1] = round(32768 *
// cos(k pi / 16) * cos(j pi / 16)), k = 4, 1, 2, 3 for g = 0..3 (rows 0/4,
// 1/7, 2/6, 3/5).
inline constexpr std::int16_t kInverseDctRowWeights[4][7] = {
    {22725, 21407, 19266, 16384, 12873, 8867, 4520},
    {31521, 29692, 26722, 22725, 17855, 12299, 6270},
    {29692, 27969, 25172, 21407, 16819, 11585, 5906},
    {26722, 25172, 22654, 19266, 15137, 10426, 5315},
};
inline constexpr int kInverseDctRowGroup[8] = {0, 1, 2, 3, 0, 3, 2, 1};
inline constexpr std::int32_t kInverseDctRowRounder[8] = {65536, 3597, 2260, 1203, 0, 120, 512, 512};

inline constexpr std::int16_t kInverseDctTan1 = 13036;    // tan(pi/16) * 65536
inline constexpr std::int16_t kInverseDctTan2 = 27146;    // tan(2pi/16) * 65536
inline constexpr std::int16_t kInverseDctTan3m1 = -21746; // (tan(3pi/16) - 1) * 65536
inline constexpr std::int16_t kInverseDctCos4 = 23170;    // cos(pi/4) * 32768

}  // namespace orvel
