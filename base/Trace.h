#pragma once
// Optional diagnostic lines: written to stderr when ORVEL_TRACE is set in the
// environment, dropped otherwise. Nothing depends on them.

namespace orvel {

void Trace(const char* location, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace orvel
