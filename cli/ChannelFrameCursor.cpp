#include "cli/ChannelFrameCursor.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <stdexcept>

#include "cli/CliError.h"
#include "cli/OpenedBackup.h"
#include "cli/TimeText.h"

namespace orvel::cli {

namespace {

// How far back a key frame is looked for before the first frame; recorders
// write one every few seconds.
constexpr int kMaxBlocksBack = 64;

// Where the channel's recording at or after the time begins, by the MinMap:
// its minute at or before the time on that date, else its first minute after.
std::optional<MinMapRecord> StartRecord(CBackupMgr& mgr, int channel, std::int64_t time)
{
    const CivilDate date = ToLocalFields(time).Date();
    for (const CivilDate& d : mgr.MinMapReader().DatesWithData()) {
        if (DateKey(d) < DateKey(date))
            continue;
        std::optional<MinMapRecord> before, after;
        const std::shared_ptr<const CDayLists> days = LoadDay(mgr, d);
        for (const MinMapRecord& r : days->Channel(channel)) {
            if (r.time <= time && (!before || r.time > before->time))
                before = r;
            if (r.time > time && (!after || r.time < after->time))
                after = r;
        }
        if (before || after)
            return before ? before : after;
    }
    return std::nullopt;
}

} // namespace

// A reader moved block by block over the backup's files in recording order,
// each block's frames of all channels loaded.
class CBlockWalk {
public:
    explicit CBlockWalk(CBackupMgr& mgr) : m_files(mgr.FileList().Count()), m_reader(mgr) { m_reader.SetDecoderSlot(1); }

    CDataReader& Reader() { return m_reader; }
    std::span<const FrameEntry> Frames() const { return m_reader.Frames(FrameList::Block); }
    std::tuple<int, int, int> At(int index) const { return {m_file, m_block, index}; }

    // False when the block is not in use (or lies beyond the file).
    bool Seek(int file, int block)
    {
        m_file = file;
        m_block = block;
        if (file < 0 || file >= m_files || block < 0 || block >= kMaxBlocksPerFile)
            return false;
        m_reader.OpenByIndex(file, ReadPurpose::Export);
        if (!m_reader.IsBlockValid(block))
            return false;
        m_reader.LoadBlock(kAllChannels, block);   // damaged tables load nothing: an empty block
        return true;
    }
    // The neighbouring used block; the blocks in use come first in a file.
    bool Next()
    {
        const int file = m_file;
        if (Seek(file, m_block + 1))
            return true;
        for (int f = file + 1; f < m_files; ++f)
            if (Seek(f, 0))
                return true;
        return false;
    }
    bool Previous()
    {
        const int file = m_file;
        if (m_block > 0 && Seek(file, m_block - 1))
            return true;
        for (int f = file - 1; f >= 0; --f) {
            m_reader.OpenByIndex(f, ReadPurpose::Export);
            if (Seek(f, m_reader.LastValidBlock()))
                return true;
        }
        return false;
    }

private:
    int m_files;
    int m_file = 0;
    int m_block = 0;
    CDataReader m_reader;
};

std::string ChannelName(int channel)
{
    char text[16];
    std::snprintf(text, sizeof text, "CH-%.2d", channel + 1);
    return text;
}



ChannelFrameCursor::ChannelFrameCursor(CBackupMgr& mgr, int channel, std::int64_t time, int outputFormat,
                                       CSourceReadLog* reads)
    : m_walk(std::make_unique<CBlockWalk>(mgr)), m_channel(channel), m_outputFormat(outputFormat)
{
    m_walk->Reader().SetReadLog(reads);
    const std::optional<MinMapRecord> record = StartRecord(mgr, channel, time);
    if (!record)
        throw CliError("no recording of " + ChannelName(channel) + " at or after that time");
    CBlockWalk& walk = *m_walk;
    CDataReader& reader = walk.Reader();

    // The first frame of the channel at or after the time, from the MinMap's block on.
    int first = -1;
    for (bool ok = walk.Seek(mgr.FileList().FindByKey({record->driveLetter, record->fileNumber}), record->BlockIndex());
         ok && first < 0; ok = first < 0 && walk.Next()) {
        const std::span<const FrameEntry> frames = walk.Frames();
        for (int i = std::max(0, reader.FindFrame(static_cast<std::int32_t>(time), 1, FrameList::Block));
             i < static_cast<int>(frames.size()) && first < 0; ++i)
            if (frames[static_cast<std::size_t>(i)].channel == channel &&
                frames[static_cast<std::size_t>(i)].PositionMs() >= time * 1000)
                first = i;
    }
    if (first < 0)
        throw CliError("no frames of " + ChannelName(channel) + " at or after that time in the data files");
    m_start = walk.At(first);

    // Prime from the last key frame before it.
    int key = -1;
    for (int i = first, back = 0; key < 0 && back <= kMaxBlocksBack; ++back) {
        const std::span<const FrameEntry> frames = walk.Frames();
        for (; i >= 0 && key < 0; --i)
            if (const FrameEntry& e = frames[static_cast<std::size_t>(i)];
                e.channel == channel && FrameTypes::StartsDecoding(e.frameType))
                key = i;
        if (key < 0 && !walk.Previous())
            break;
        if (key < 0)
            i = static_cast<int>(walk.Frames().size()) - 1;
    }
    m_next = first;
    if (key >= 0) {
        reader.PrimeChannel(key, FrameList::Block);
        m_next = walk.At(key) < m_start ? key + 1 : key;
    } else {
        walk.Seek(std::get<0>(m_start), std::get<1>(m_start));
    }
}

ChannelFrameCursor::~ChannelFrameCursor() = default;

bool ChannelFrameCursor::Next(FrameEntry& entry, DecodedPicture& picture)
{
    CBlockWalk& walk = *m_walk;
    for (;;) {
        if (m_next >= static_cast<int>(walk.Frames().size())) {
            if (!walk.Next())
                return false;
            m_next = 0;
            continue;
        }
        const int index = m_next++;
        const FrameEntry e = walk.Frames()[static_cast<std::size_t>(index)];
        if (e.channel != m_channel)
            continue;
        const bool decoded = walk.Reader().DecodeEntry(e, m_outputFormat, picture);
        if (walk.At(index) < m_start)
            continue;   // only a reference for what follows
        if (!decoded)
            throw CliError("cannot decode the frame of " + ChannelName(m_channel) + " at " +
                           LocalTimeText(e.time, e.milliseconds) + " (type " + std::to_string(e.frameType) +
                           "): damaged data");
        entry = e;
        return true;
    }
}

} // namespace orvel::cli
