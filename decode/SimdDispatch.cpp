/*
 * SSE2 builds read ORVEL_FORCE_SCALAR once and cache the answer, false only for exactly 1; other
 * builds always answer false.
 */
#include "decode/SimdDispatch.h"

#include <cstdlib>
#include <cstring>

namespace orvel {

bool UseSse2Kernels()
{
#if defined(__SSE2__)
    static const bool use = [] {
        const char* force = std::getenv("ORVEL_FORCE_SCALAR");
        return !(force && std::strcmp(force, "1") == 0);
    }();
    return use;
#else
    return false;
#endif
}

}  // namespace orvel
