#pragma once
// How the command line writes dates and recorded times, in local time: one
// place for every command's output and file names.

#include <cstdint>
#include <string>

#include "data/LocalTime.h"

namespace orvel::cli {

enum class TimeTextStyle {
    Display,    // 2024-03-05 08:00:07, with milliseconds 2024-03-05 08:00:07.123
    FileStem,   // 20240305-080007, with milliseconds 20240305-080007-123
    FileName,   // 2024-03-05_08-00-07, with milliseconds 2024-03-05_08-00-07.123
};

// "2024-03-05"
std::string DateText(const CivilDate& date);
// A time value (seconds) in local time; milliseconds below 0 are left out.
std::string LocalTimeText(std::int64_t time, int milliseconds = -1, TimeTextStyle style = TimeTextStyle::Display);

} // namespace orvel::cli
