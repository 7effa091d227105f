#include <gtest/gtest.h>

#include "data/CDayLists.h"
#include "data/CMinuteMap.h"
#include "tests/common/ScopedTz.h"

namespace orvel {
namespace {

constexpr std::int32_t kDay = 1709596800;   // 2024-03-05 00:00 UTC (tests run with TZ=UTC)

MinMapRecord At(int channel, std::int32_t time, std::uint8_t flags)
{
    return MinMapRecord{time, 0, static_cast<std::uint8_t>(channel), flags, '/', 0};
}

TEST(CMinuteMapTest, BytesPerChannelAndMinuteAndTheTimeBarOrder)
{
    CDayLists lists;
    lists.SetSelectedDay({2024, 3, 5});
    lists.Append(At(15, kDay + 23 * 3600 + 59 * 60 + 30, EventFlags::Motion));   // 23:59 of channel 15
    lists.Append(At(0, kDay, EventFlags::Normal));
    lists.Append(At(3, kDay + 600, EventFlags::Sensor));
    lists.Append(At(3, kDay + 630, EventFlags::Pre));   // same minute, later: wins
    lists.Append(At(16, kDay, EventFlags::Normal));     // no such channel: ignored
    EXPECT_EQ(lists.ChannelMask(), (1u << 15) | (1u << 0) | (1u << 3));

    CMinuteMap map;
    map.Build(lists);
    EXPECT_EQ(map.At(15, 1439), EventFlags::Motion);
    EXPECT_EQ(map.TimeBar()[1439 * 16 + 15], EventFlags::Motion);
    EXPECT_EQ(map.Map()[15 * 1440 + 1439], EventFlags::Motion);
    EXPECT_EQ(map.At(0, 0), EventFlags::Normal);
    EXPECT_EQ(map.At(3, 10), EventFlags::Pre);
    EXPECT_EQ(map.TimeBar()[10 * 16 + 3], EventFlags::Pre);
    int set = 0;
    for (std::uint8_t b : map.Map())
        set += b != 0;
    EXPECT_EQ(set, 3);

    lists.Clear();
    map.Build(lists);
    for (std::uint8_t b : map.TimeBar())
        ASSERT_EQ(b, 0);
}

TEST(CMinuteMapTest, DaylightFilterKeepsOneSideOfTheRepeatedHour)
{
    test::ScopedTz tz("Europe/Berlin");
    // 2024-10-27: 03:00 CEST became 02:00 CET at 01:00 UTC.
    const std::int32_t cest0230 = 1729989000;   // 00:30 UTC
    const std::int32_t cet0240 = 1729989000 + 3600 + 600;
    const std::int32_t cest0130 = cest0230 - 3600;
    CDayLists lists;
    lists.SetSelectedDay({2024, 10, 27});
    lists.Append(At(1, cest0130, EventFlags::Normal));
    lists.Append(At(1, cest0230, EventFlags::Motion));
    lists.Append(At(1, cet0240, EventFlags::Sensor));

    CMinuteMap map;
    map.Build(lists);   // both sides of 02:xx
    EXPECT_EQ(map.At(1, 150), EventFlags::Motion);
    EXPECT_EQ(map.At(1, 160), EventFlags::Sensor);

    map.BuildDaylightFiltered(lists, 0);   // standard time only in the repeated hour
    EXPECT_EQ(map.At(1, 90), EventFlags::Normal);
    EXPECT_EQ(map.At(1, 150), 0);
    EXPECT_EQ(map.At(1, 160), EventFlags::Sensor);

    map.BuildDaylightFiltered(lists, 1);   // daylight time only
    EXPECT_EQ(map.At(1, 90), EventFlags::Normal);
    EXPECT_EQ(map.At(1, 150), EventFlags::Motion);
    EXPECT_EQ(map.At(1, 160), 0);

    // On an ordinary day the filter changes nothing.
    lists.SetSelectedDay({2024, 10, 26});
    map.BuildDaylightFiltered(lists, 0);
    EXPECT_EQ(map.At(1, 150), EventFlags::Motion);
    EXPECT_EQ(map.At(1, 160), EventFlags::Sensor);
}

} // namespace
} // namespace orvel
