#pragma once
// "verify": checks the watermark of a BMP still (Stampel blocks) or a JPEG
// still (coefficient watermark) and can write a picture with the altered parts
// marked. "watermark": embeds the watermark into an existing picture, a helper
// for tests and demonstrations until stills come from a backup.

#include <string>
#include <vector>

namespace orvel::cli {

// Exit 0 intact, 1 altered or no watermark, 2 error.
int RunVerify(const std::vector<std::string>& args);
int RunWatermark(const std::vector<std::string>& args);

} // namespace orvel::cli
