/*
 * Pins how FrameTypes classifies a one-byte frame type. A table gives, for each of the eight known
 * values, the expected answer of every predicate. A sweep over all 256 byte values checks that any
 * value outside the table is unknown and answers false everywhere. A last test checks that each
 * known type has exactly one decode route: repeat, codec interface or own codec.
 */
#include <gtest/gtest.h>

#include <set>

#include "data/FrameType.h"

namespace orvel {
namespace {

// Every answer for every type, one row a type.
struct Row {
    int type;
    // Aggregate initialisation fills these fields in order, so moving a field silently shifts
    // every expected answer in kRows.
    bool repeat, restricted, codecInterface, ownCodec, startsDecoding, decodesAlone, standalone, needsPredecessor,
        clearsAtStop;
};
// Adding a row here also drops that value from the unknown-value sweep, because the sweep builds
// its skip set from this table.
constexpr Row kRows[] = {
    // type repeat restricted codec  own    starts alone  standalone needs  stop
    {1, false, false, true, false, true, true, false, false, true},
    {2, false, false, true, false, false, false, false, true, false},
    {4, true, false, false, false, false, false, false, true, false},
    {8, false, false, true, false, false, false, false, false, true},
    {16, false, true, true, false, false, false, false, false, false},
    {32, false, false, false, true, true, true, false, false, true},
    {33, false, false, false, true, false, false, false, true, false},
    {34, false, false, false, true, false, true, true, false, true},
};

TEST(FrameTypeTest, EveryKnownTypeAnswersEveryQuestion)
{
    for (const Row& r : kRows) {
        // Values above 255 would wrap in this cast, so every type in the table must fit a byte.
        const auto t = static_cast<std::uint8_t>(r.type);
        // All EXPECTs in the loop share source lines, so the trace names the type that failed.
        SCOPED_TRACE("type " + std::to_string(r.type));
        EXPECT_TRUE(FrameTypes::IsKnown(t));
        EXPECT_EQ(FrameTypes::IsRepeat(t), r.repeat);
        EXPECT_EQ(FrameTypes::IsRestricted(t), r.restricted);
        EXPECT_EQ(FrameTypes::DecodesThroughCodecInterface(t), r.codecInterface);
        EXPECT_EQ(FrameTypes::DecodesWithOwnCodec(t), r.ownCodec);
        EXPECT_EQ(FrameTypes::StartsDecoding(t), r.startsDecoding);
        EXPECT_EQ(FrameTypes::DecodesAlone(t), r.decodesAlone);
        EXPECT_EQ(FrameTypes::IsStandalone(t), r.standalone);
        EXPECT_EQ(FrameTypes::NeedsPredecessor(t), r.needsPredecessor);
        EXPECT_EQ(FrameTypes::ClearsKeySeenAtStop(t), r.clearsAtStop);
    }
}

TEST(FrameTypeTest, AnyOtherValueIsUnknownAndAnswersNo)
{
    std::set<int> known;
    for (const Row& r : kRows)
        known.insert(r.type);
    // The full uint8_t range, so a predicate that accepts any value outside the table fails here.
    for (int v = 0; v < 256; ++v) {
        if (known.count(v))
            continue;
        const auto t = static_cast<std::uint8_t>(v);
        SCOPED_TRACE("value " + std::to_string(v));
        EXPECT_FALSE(FrameTypes::IsKnown(t));
        // One combined check: a failure shows that some predicate said yes, but not which one.
        EXPECT_FALSE(FrameTypes::IsRepeat(t) || FrameTypes::IsRestricted(t) ||
                     FrameTypes::DecodesThroughCodecInterface(t) || FrameTypes::DecodesWithOwnCodec(t) ||
                     FrameTypes::StartsDecoding(t) || FrameTypes::DecodesAlone(t) || FrameTypes::IsStandalone(t) ||
                     FrameTypes::NeedsPredecessor(t) || FrameTypes::ClearsKeySeenAtStop(t));
    }
}

// Each known type goes to exactly one decoder, or (the repeat) to none.
TEST(FrameTypeTest, EachTypeHasOneDecodePath)
{
    for (const Row& r : kRows) {
        const auto t = static_cast<std::uint8_t>(r.type);
        // int{bool} is 0 or 1, so type 4 sums 1+0+0 and type 1 sums 0+1+0. The table's own columns
        // are not used here, only the functions.
        const int paths = int{FrameTypes::IsRepeat(t)} + int{FrameTypes::DecodesThroughCodecInterface(t)} +
                          int{FrameTypes::DecodesWithOwnCodec(t)};
        EXPECT_EQ(paths, 1) << "type " << r.type;
    }
}

} // namespace
} // namespace orvel
