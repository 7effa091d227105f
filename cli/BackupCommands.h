#pragma once
// The commands that open a backup folder: "info" and "minutes".

#include <string>
#include <vector>

namespace orvel::cli {

int RunInfo(const std::vector<std::string>& args);
int RunMinutes(const std::vector<std::string>& args);

} // namespace orvel::cli
