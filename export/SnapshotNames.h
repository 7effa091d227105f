#pragma once
// The texts of a snapshot: the file name generated for a target ending in
// "default", the time stamp burnt into the picture, and their parts.

#include <array>
#include <string>
#include <string_view>

#include "data/LocalTime.h"

namespace orvel {

enum class SnapshotFormat { Bmp, Jpeg };

// Two characters for a millisecond value m: from 100 on the first two decimal
// digits of m (450 gives "45"), below that "0" and the first digit (45 gives
// "04", 5 gives "05").
std::array<char, 2> MillisecondChars(unsigned milliseconds);

// The camera name with each of \ : / * ? " < > | replaced by '_', so that it
// can stand in a file name.
std::string CameraNameForFile(std::string_view cameraName);

// The time stamp burnt in: BMP "2024/03/05, 07:08:09.45 " (trailing space
// included), JPEG "2024/ 3/ 5,  7: 8:09.45" (fields padded with spaces).
std::string SnapshotTimeText(const LocalFields& t, unsigned milliseconds, SnapshotFormat format);

// The file a save writes. A target ending in "default" (BMP), "default.jpg" or
// "default.jpeg" (JPEG) becomes that directory (the text before the ending)
// plus a generated name; any other target gets ".bmp" appended (BMP) or is
// used unchanged (JPEG). The seconds of the ".jpg" name are padded with a
// space, those of the ".bmp" and ".jpeg" names with a zero.
std::string SnapshotPath(const std::string& target, SnapshotFormat format, std::string_view cameraName,
                         const LocalFields& t, unsigned milliseconds);

} // namespace orvel
