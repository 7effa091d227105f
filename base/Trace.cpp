/*
 * Formats a message and writes it to stderr with its location, only when ORVEL_TRACE was set at
 * the first call.
 */
#include "base/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace orvel {

void Trace(const char* location, const char* format, ...)
{
    static const bool enabled = std::getenv("ORVEL_TRACE") != nullptr;
    if (!enabled)
        return;
    char text[2048];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 2047 characters.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "[trace] %s: %s\n", location, text);
}

} // namespace orvel
