#include "export/SnapshotNames.h"

#include <cstdio>

namespace orvel {

namespace {

bool EndsWith(const std::string& s, std::string_view tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The date and time part of a generated name, after the camera name.
std::string NameTime(const char* format, const LocalFields& t, unsigned milliseconds)
{
    const std::array<char, 2> ms = MillisecondChars(milliseconds);
    char buf[96];
    std::snprintf(buf, sizeof buf, format, t.year, t.month, t.day, t.hour, t.minute, t.second, ms[0], ms[1]);
    return buf;
}

} // namespace

std::array<char, 2> MillisecondChars(unsigned milliseconds)
{
    const std::string digits = std::to_string(milliseconds);
    if (milliseconds > 99)
        return {digits[0], digits[1]};
    return {'0', digits[0]};
}

std::string CameraNameForFile(std::string_view cameraName)
{
    std::string name(cameraName);
    for (char& c : name)
        if (std::string_view("\\:/*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    return name;
}

std::string SnapshotTimeText(const LocalFields& t, unsigned milliseconds, SnapshotFormat format)
{
    const std::array<char, 2> ms = MillisecondChars(milliseconds);
    const char* pattern = format == SnapshotFormat::Bmp ? "%d/%.2d/%.2d, %.2d:%.2d:%.2d.%c%c "
                                                        : "%4d/%2d/%2d, %2d:%2d:%.2d.%c%c";
    char buf[96];
    std::snprintf(buf, sizeof buf, pattern, t.year, t.month, t.day, t.hour, t.minute, t.second, ms[0], ms[1]);
    return buf;
}

std::string SnapshotPath(const std::string& target, SnapshotFormat format, std::string_view cameraName,
                         const LocalFields& t, unsigned milliseconds)
{
    const std::string camera = CameraNameForFile(cameraName) + "_";
    const auto generated = [&](std::string_view ending, const char* timeFormat, const char* extension) {
        return target.substr(0, target.size() - ending.size()) + camera + NameTime(timeFormat, t, milliseconds) +
               extension;
    };
    if (format == SnapshotFormat::Bmp)
        return EndsWith(target, "default") ? generated("default", "%d-%.2d-%.2d_%.2d-%.2d-%02d.%c%c", ".bmp")
                                           : target + ".bmp";
    if (EndsWith(target, "default.jpg"))
        return generated("default.jpg", "%d-%.2d-%.2d_%.2d-%.2d-%2d.%c%c", ".jpg");
    if (EndsWith(target, "default.jpeg"))
        return generated("default.jpeg", "%d-%.2d-%.2d_%.2d-%.2d-%.2d.%c%c", ".jpeg");
    return target;
}

} // namespace orvel
