#pragma once
// Pitch checks on decoded sound: one-bin DFTs (Goertzel) over 16-bit
// little-endian mono PCM, enough to tell which channel's tone a second holds.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "base/ByteReader.h"

namespace orvel::test {

inline std::vector<double> PcmSamples(std::span<const std::uint8_t> pcm)
{
    const ByteReader r(pcm);
    std::vector<double> out(pcm.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(r.U16(2 * i));
    return out;
}

// |X(hz)|^2 of the samples.
inline double BinPower(std::span<const double> x, double hz, double sampleRate)
{
    const double coeff = 2 * std::cos(2 * std::numbers::pi * hz / sampleRate);
    double s1 = 0, s2 = 0;
    for (const double v : x) {
        const double s0 = v + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - coeff * s1 * s2;
}

// The frequency of the strongest bin between fromHz and toHz.
inline double DominantHz(std::span<const double> x, double sampleRate, double fromHz, double toHz, double stepHz)
{
    double best = fromHz, bestPower = -1;
    for (double hz = fromHz; hz <= toHz; hz += stepHz) {
        const double p = BinPower(x, hz, sampleRate);
        if (p > bestPower) {
            bestPower = p;
            best = hz;
        }
    }
    return best;
}

// Share of the samples' energy that lies in the tone: 1 for a pure sine of
// whole periods, near 0 for silence or another pitch.
inline double ToneShare(std::span<const double> x, double hz, double sampleRate)
{
    double energy = 0;
    for (const double v : x)
        energy += v * v;
    return energy == 0 ? 0 : 2 * BinPower(x, hz, sampleRate) / (static_cast<double>(x.size()) * energy);
}

inline double Rms(std::span<const double> x)
{
    double energy = 0;
    for (const double v : x)
        energy += v * v;
    return x.empty() ? 0 : std::sqrt(energy / static_cast<double>(x.size()));
}

} // namespace orvel::test
