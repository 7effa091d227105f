#pragma once
// "frames": decodes a channel's frames from a local time on and writes each
// as a PNG file named by its recorded time.

#include <string>
#include <vector>

namespace orvel::cli {

int RunFrames(const std::vector<std::string>& args);

} // namespace orvel::cli
