#pragma once
// "snapshot": saves a channel's picture at a local time as the viewer's save
// does (BMP with the block watermark, or JPEG with the coefficient watermark,
// camera name and time stamp burnt in).

#include <string>
#include <vector>

namespace orvel::cli {

int RunSnapshot(const std::vector<std::string>& args);

} // namespace orvel::cli
