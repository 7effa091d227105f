#include "cli/TimeText.h"

#include <cstdio>

namespace orvel::cli {

std::string DateText(const CivilDate& date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

std::string LocalTimeText(std::int64_t time, int milliseconds, TimeTextStyle style)
{
    const LocalFields f = ToLocalFields(time);
    const char* format = style == TimeTextStyle::FileStem ? "%04d%02d%02d-%02d%02d%02d"
                         : style == TimeTextStyle::FileName ? "%04d-%02d-%02d_%02d-%02d-%02d"
                                                            : "%04d-%02d-%02d %02d:%02d:%02d";
    char text[48];
    const int n = std::snprintf(text, sizeof text, format, f.year, f.month, f.day, f.hour, f.minute, f.second);
    if (milliseconds >= 0 && n > 0 && static_cast<std::size_t>(n) < sizeof text)
        std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n),
                      style == TimeTextStyle::FileStem ? "-%03d" : ".%03d", milliseconds % 1000);
    return text;
}

} // namespace orvel::cli
