// The generated snapshot names and the burnt-in time texts.

#include <gtest/gtest.h>

#include "export/SnapshotNames.h"

namespace orvel {
namespace {

// 5 March 2024, 07:08:09 local.
LocalFields At(int second = 9)
{
    LocalFields t;
    // Only the second varies between cases; the path cases use 9 and 31 so that a one-digit second
    // can be told from a two-digit one.
    t.year = 2024, t.month = 3, t.day = 5, t.hour = 7, t.minute = 8, t.second = second;
    return t;
}

TEST(SnapshotNames, MillisecondCharacters)
{
    // The expected characters are the hundredths, cut off rather than rounded: 999 gives 99, and
    // 45 gives 04 with a leading zero.
    const struct {
        unsigned ms;
        const char* chars;
    } cases[] = {{450, "45"}, {45, "04"}, {5, "05"}, {0, "00"}, {99, "09"}, {10, "01"}, {100, "10"}, {999, "99"}};
    for (const auto& c : cases) {
        const std::array<char, 2> got = MillisecondChars(c.ms);
        EXPECT_EQ(std::string(got.data(), 2), c.chars) << c.ms;
    }
}

TEST(SnapshotNames, ReplacedCharacters)
{
    EXPECT_EQ(CameraNameForFile("Gate/1"), "Gate_1");
    EXPECT_EQ(CameraNameForFile("a\\b:c/d*e?f\"g<h>i|j"), "a_b_c_d_e_f_g_h_i_j");
    EXPECT_EQ(CameraNameForFile("Lobby (east) #2.5"), "Lobby (east) #2.5");
    EXPECT_EQ(CameraNameForFile(""), "");
}

TEST(SnapshotNames, GeneratedAndGivenPaths)
{
    // A target named default yields camera, date, time and hundredths in the target's folder. With
    // .jpg a one-digit second is padded with a space (08- 9), while .jpeg and .bmp pad with a
    // zero.
    const struct {
        const char* target;
        SnapshotFormat format;
        int second;
        const char* path;
    } cases[] = {
        {"/snap/default", SnapshotFormat::Bmp, 9, "/snap/Gate_1_2024-03-05_07-08-09.45.bmp"},
        {"/snap/default.jpg", SnapshotFormat::Jpeg, 9, "/snap/Gate_1_2024-03-05_07-08- 9.45.jpg"},
        {"/snap/default.jpeg", SnapshotFormat::Jpeg, 9, "/snap/Gate_1_2024-03-05_07-08-09.45.jpeg"},
        {"/snap/default.jpg", SnapshotFormat::Jpeg, 31, "/snap/Gate_1_2024-03-05_07-08-31.45.jpg"},
        {"default", SnapshotFormat::Bmp, 9, "Gate_1_2024-03-05_07-08-09.45.bmp"},
        {"/snap/x", SnapshotFormat::Bmp, 9, "/snap/x.bmp"},
        {"/snap/x", SnapshotFormat::Jpeg, 9, "/snap/x"},
        {"/snap/x.jpg", SnapshotFormat::Jpeg, 9, "/snap/x.jpg"},
        // Each operation knows only its own endings.
        {"/snap/default.jpg", SnapshotFormat::Bmp, 9, "/snap/default.jpg.bmp"},
        {"/snap/default", SnapshotFormat::Jpeg, 9, "/snap/default"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapshotPath(c.target, c.format, "Gate/1", At(c.second), 450), c.path) << c.target;
}

TEST(SnapshotNames, TimeTexts)
{
    // Bmp pads every field with zeros and ends in a space. Jpeg pads month, day, hour and minute
    // with spaces but keeps the zero in the seconds, so 45 ms shows as .04.
    EXPECT_EQ(SnapshotTimeText(At(), 450, SnapshotFormat::Bmp), "2024/03/05, 07:08:09.45 ");
    EXPECT_EQ(SnapshotTimeText(At(), 5, SnapshotFormat::Jpeg), "2024/ 3/ 5,  7: 8:09.05");
    LocalFields t = At(59);
    t.month = 12, t.day = 31, t.hour = 23, t.minute = 45;
    EXPECT_EQ(SnapshotTimeText(t, 45, SnapshotFormat::Jpeg), "2024/12/31, 23:45:59.04");
}

} // namespace
} // namespace orvel
