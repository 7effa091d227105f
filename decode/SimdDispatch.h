#pragma once
// The one switch the SIMD kernels consult when they pick their implementation:
// ORVEL_FORCE_SCALAR=1 in the environment forces the plain C++ paths, so that
// the whole suite can run once per path.

namespace orvel {

// True when SSE2 kernels may be used: built for a CPU that has SSE2 (every
// x86-64 does) and not forced off. Read once per process.
bool UseSse2Kernels();

}  // namespace orvel
