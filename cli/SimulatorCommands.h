#pragma once
// The recorder simulator on the command line: "make-backup" and "demo".

#include <string>
#include <vector>

namespace orvel::cli {

int RunMakeBackup(const std::vector<std::string>& args);
int RunDemo(const std::vector<std::string>& args);

} // namespace orvel::cli
