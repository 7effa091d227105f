#include "data/CDataReader.h"
#include "data/CSourceReadLog.h"

#include <algorithm>

#include "base/ByteReader.h"
#include "data/CBackupMgr.h"
#include "base/Trace.h"
#include "decode/BlockRotation.h"

namespace orvel {

namespace {

const char* PurposeLabel(ReadPurpose purpose)
{
    switch (purpose) {
    case ReadPurpose::Search: return "(DATA) Read File - Search : ";
    case ReadPurpose::NetSearch: return "(DATA) Read File - Net Search : ";
    case ReadPurpose::Export: return "(DATA) Read File - Export : ";
    case ReadPurpose::SmartSearch: return "(DATA) Read File - Smart Search : ";
    case ReadPurpose::Audio: return "(DATA) Read File - Audio : ";
    case ReadPurpose::FirstCheck: return "(DATA) Read File - First Check : ";
    case ReadPurpose::None: break;
    }
    return nullptr;
}

std::uint64_t BlockStart(int block) { return static_cast<std::uint64_t>(block) * kBlockSize; }

bool BlockInRange(int block) { return block >= 0 && block < kMaxBlocksPerFile; }

} // namespace

CDataReader::CDataReader(const CBackupMgr& owner) : m_owner(owner) { m_blockList.reserve(kFrameTableCapacity); }

void CDataReader::OpenByIndex(int position, ReadPurpose purpose)
{
    const CFileList& list = m_owner.FileList();
    if (position < 0 || position >= list.Count())
        return;
    const FileListItem& item = list.Item(position);
    OpenByKey(item.driveLetter, item.fileNumber, purpose);
}

void CDataReader::OpenByKey(std::uint8_t driveLetter, std::uint16_t fileNumber, ReadPurpose purpose)
{
    if (IsOpen() && m_key == FileKey{driveLetter, fileNumber})
        return;
    Close();
    const std::string path = m_owner.FileIndex().PathOf(fileNumber);
    if (const char* label = PurposeLabel(purpose))
        Trace("CDataReader", "%s%s", label, path.c_str());
    m_file.Open(path);
    m_path = m_file.IsOpen() ? path : std::string();
    m_key = FileKey{driveLetter, fileNumber};
    m_channelList.clear();
    m_audio.clear();
    m_currentBlock = -1;
}

void CDataReader::Close()
{
    m_file.Close();
    m_path.clear();
    m_key = FileKey{};
    m_loaded = false;
    m_primed.fill(false);
    m_allChannelBlock = false;
    m_channelList.clear();
    m_audio.clear();
}

// A block beyond the end of the file reads as free: every field 0.
bool CDataReader::ReadHeader(int block, BlockHeader& header) const
{
    header = {};
    std::uint8_t bytes[kBlockHeaderSize];
    if (!BlockInRange(block) || !m_file.ReadExact(BlockStart(block), bytes))
        return false;
    header = ParseBlockHeader(bytes);
    return true;
}

bool CDataReader::ReadFooter(int block, BlockFooter& footer) const
{
    footer = {};
    std::uint8_t bytes[kFooterSize];
    if (!BlockInRange(block) || !m_file.ReadExact(BlockStart(block) + kFooterOffset, bytes))
        return false;
    footer = ParseBlockFooter(bytes);
    return true;
}

bool CDataReader::ReadFrameTable(int block, int total, std::vector<std::uint8_t>& bytes) const
{
    bytes.resize(static_cast<std::size_t>(total) * kEntrySize);
    return m_file.ReadExact(BlockStart(block) + kFrameTableOffset, bytes);
}

bool CDataReader::IsBlockValid(int block) const
{
    BlockHeader h;
    return ReadHeader(block, h) && h.inUse == 1;
}

int CDataReader::LastValidBlock() const
{
    for (int b = BlockCountForSize(m_file.Size()) - 1; b >= 0; --b)
        if (IsBlockValid(b))
            return b;
    return -1;
}

std::pair<std::int32_t, std::int32_t> CDataReader::GetBlockTimes(int block) const
{
    BlockHeader h;
    ReadHeader(block, h);
    return {h.startTime, h.endTime};
}

int CDataReader::CountFrames(int block, std::uint16_t channelMask) const
{
    BlockFooter f;
    ReadFooter(block, f);
    int sum = 0;
    for (int c = 0; c < kChannelCount; ++c)
        if (channelMask & (1u << c))
            sum += f.frameCounts[static_cast<std::size_t>(c)];
    return sum;
}

std::uint16_t CDataReader::AudioChannels(int block) const
{
    BlockHeader h;
    BlockFooter f;
    if (!ReadHeader(block, h) || h.inUse == 0 || !ReadFooter(block, f))
        return 0;
    std::uint16_t mask = 0;
    for (int c = 0; c < kChannelCount; ++c)
        if (f.audioCounts[static_cast<std::size_t>(c)] != 0)
            mask = static_cast<std::uint16_t>(mask | (1u << c));
    return mask;
}

bool CDataReader::ReadBlockFrames(int channel, int block, std::vector<FrameEntry>& out, int& mask) const
{
    BlockFooter footer;
    ReadFooter(block, footer);
    const bool all = channel == kAllChannels;
    if (!all && (channel < 0 || channel >= kChannelCount))
        return false;
    // Counts beyond the table's capacity mark a damaged footer.
    if (footer.frameTotal == 0 || footer.frameTotal > kFrameTableCapacity)
        return false;
    if (!all) {
        const std::uint16_t own = footer.frameCounts[static_cast<std::size_t>(channel)];
        if (own == 0 || own > kFrameTableCapacity)
            return false;
    }
    std::vector<std::uint8_t> table;
    if (!ReadFrameTable(block, footer.frameTotal, table))
        return false;
    for (int i = 0; i < footer.frameTotal; ++i) {
        FrameEntry e = ParseFrameEntry(
            std::span<const std::uint8_t, kEntrySize>(&table[static_cast<std::size_t>(i) * kEntrySize], kEntrySize));
        if (!e.IsValid() || (!all && e.channel != channel))
            continue;
        e.block = block;
        out.push_back(e);
        mask |= 1 << e.channel;
    }
    return true;
}

int CDataReader::LoadBlock(int channel, int block)
{
    if (m_listChannel == channel && m_currentBlock == block)
        return -1;
    BlockHeader header;
    ReadHeader(block, header);
    if (header.inUse == 0) {
        m_loaded = false;
        return 0;
    }
    m_listChannel = channel;
    m_currentBlock = block;
    m_loaded = true;
    m_blockList.clear();
    m_frameCount = 0;
    const bool all = channel == kAllChannels;
    m_allChannelBlock = all;
    int mask = 0;
    if (!ReadBlockFrames(channel, block, m_blockList, mask))
        return 0;
    if (all)
        std::stable_sort(m_blockList.begin(), m_blockList.end(),
                         [](const FrameEntry& a, const FrameEntry& b) { return a.PositionMs() < b.PositionMs(); });
    m_frameCount = static_cast<int>(m_blockList.size());
    return mask;
}

// Every block in use, in file order, loaded as a block load of the channel
// would load it: the same validity rules, the entries unchanged.
void CDataReader::LoadChannel(int channel)
{
    // Blocks in use come first; the footer counts size the list.
    std::vector<int> blocks;
    std::size_t capacity = 0;
    for (int b = 0; b < kMaxBlocksPerFile; ++b) {
        BlockHeader header;
        ReadHeader(b, header);
        if (header.inUse == 0)
            break;
        BlockFooter footer;
        ReadFooter(b, footer);
        if (channel >= 0 && channel < kChannelCount)
            capacity += std::min<std::size_t>(footer.frameCounts[static_cast<std::size_t>(channel)], kFrameTableCapacity);
        blocks.push_back(b);
    }
    m_listChannel = channel;
    m_loaded = true;
    m_channelList.clear();
    m_frameCount = 0;
    if (capacity == 0)
        return;
    m_allChannelBlock = false;
    m_channelList.reserve(capacity);
    int mask = 0;
    for (const int b : blocks)
        ReadBlockFrames(channel, b, m_channelList, mask);
    m_frameCount = static_cast<int>(m_channelList.size());
}

void CDataReader::LoadAudio(int channel)
{
    m_currentAudio = 0;
    m_audio.clear();   // a file without audio of the channel leaves no list behind
    const bool all = channel == kAllChannels;
    if (!all && (channel < 0 || channel >= kChannelCount))
        return;
    // The blocks in use whose audio counts fit the table; others are damaged.
    const int blockCount = BlockCountForSize(m_file.Size());
    std::vector<int> blocks;
    int sum = 0;
    for (int b = 0; b < blockCount; ++b) {
        BlockHeader header;
        BlockFooter footer;
        ReadHeader(b, header);
        ReadFooter(b, footer);
        const int count = all ? footer.audioTotal : footer.audioCounts[static_cast<std::size_t>(channel)];
        if (header.inUse == 0 || footer.audioTotal == 0 || footer.audioTotal > kAudioTableCapacity)
            continue;
        sum += count;
        if (count > 0 && count <= kAudioTableCapacity)
            blocks.push_back(b);
    }
    if (sum == 0 || sum > kMaxAudioEntriesPerFile)
        return;
    m_audio.reserve(static_cast<std::size_t>(sum));
    std::vector<std::uint8_t> table;
    for (const int b : blocks) {
        BlockFooter footer;
        ReadFooter(b, footer);
        table.resize(std::size_t{footer.audioTotal} * kEntrySize);
        if (!m_file.ReadExact(BlockStart(b) + kAudioTableOffset, table))
            continue;
        for (int i = 0; i < footer.audioTotal; ++i) {
            AudioEntry e = ParseAudioEntry(
                std::span<const std::uint8_t, kEntrySize>(&table[static_cast<std::size_t>(i) * kEntrySize], kEntrySize));
            if (!e.IsValid() || (!all && e.channel != channel))
                continue;
            e.block = b;
            m_audio.push_back(e);
        }
    }
}

int CDataReader::Count(FrameList list) const
{
    return static_cast<int>(list == FrameList::Block ? m_blockList.size() : m_channelList.size());
}

std::span<const FrameEntry> CDataReader::Frames(FrameList list) const
{
    return list == FrameList::Block ? std::span<const FrameEntry>(m_blockList) : std::span<const FrameEntry>(m_channelList);
}

FrameEntry CDataReader::GetFrame(int index, FrameList list) const
{
    const std::span<const FrameEntry> frames = Frames(list);
    return index >= 0 && static_cast<std::size_t>(index) < frames.size() ? frames[static_cast<std::size_t>(index)]
                                                                          : FrameEntry{};
}

AudioEntry CDataReader::GetAudio(int index) const
{
    return index >= 0 && static_cast<std::size_t>(index) < m_audio.size() ? m_audio[static_cast<std::size_t>(index)]
                                                                           : AudioEntry{};
}

template <typename Entry>
int CDataReader::Search(std::span<const Entry> list, std::int32_t time, int direction)
{
    if (time < 0 || list.empty())
        return -1;
    // First entry whose time is not below the searched one.
    const auto first = std::partition_point(list.begin(), list.end(), [time](const Entry& e) { return e.time < time; });
    const int at = static_cast<int>(first - list.begin());
    if (first != list.end() && first->time == time)
        return at;
    const int count = static_cast<int>(list.size());
    if (direction < 0)
        return at > 0 ? at - 1 : 0;
    if (direction > 0)
        return at < count ? at : count - 1;
    return -1;
}

int CDataReader::FindFrame(std::int32_t time, int direction, FrameList list) const
{
    return Search(Frames(list), time, direction);
}

void CDataReader::FindAudio(std::int32_t time, int direction)
{
    const int found = Search(std::span<const AudioEntry>(m_audio), time, direction);
    m_currentAudio = found < 0 ? 0 : found;
}

bool CDataReader::ReadPayload(std::uint64_t offset, std::uint32_t size, std::vector<std::uint8_t>& out) const
{
    out.resize(size);
    if (size == 0 || !m_file.ReadExact(offset, out))
        return false;
    if (m_readLog)
        m_readLog->NoteRead(m_path, offset, size);
    return true;
}

bool CDataReader::ReadAudioPayload(std::uint64_t offset, std::uint32_t size, std::vector<std::uint8_t>& out) const
{
    if (size > kMaxAudioPayload) {
        out.clear();
        return false;
    }
    return ReadPayload(offset, size, out);
}

bool CDataReader::ReadAudio(std::uint64_t offset, std::uint32_t size, std::uint8_t* dest)
{
    std::size_t decoded = 0;
    const bool read = ReadAudioPayload(offset, size, m_audioChunk);
    if (read && (m_audioCodec.IsOpen() || m_audioCodec.Open(kAudioSampleRate, kAudioBitsPerSample) == 1))
        decoded = m_audioCodec.Decode(m_audioChunk.data(), m_audioChunk.size(), dest);
    std::fill(dest + decoded, dest + kPcmBytesPerAudioChunk, std::uint8_t{0});
    return read;
}

bool CDataReader::DecodeEntry(const FrameEntry& entry, int outputFormat, DecodedPicture& out)
{
    out = DecodedPicture{};
    if (m_decoderSlot != 1 && m_decoderSlot != 2)
        return false;
    CDecoderSlot& slot = m_owner.DecoderSlot(m_decoderSlot);
    const int channel = entry.channel < kChannelCount ? entry.channel : 0;
    CDecoderSlot::PictureStore& store = slot.Store(channel);
    const int bytesPerPixel = outputFormat == VideoDecoder::kOutputYuy2 ? 2 : 3;

    // A repeat frame reads nothing: its size field is the width, its offset the height.
    if (FrameTypes::IsRepeat(entry.frameType)) {
        if (!RepeatPictureToOutput(store.repeatPicture, static_cast<int>(entry.size), static_cast<int>(entry.offset),
                                   outputFormat, slot.RepeatOutput(), out.header))
            return false;
        out.pixels = slot.RepeatOutput().data();
        out.width = static_cast<int>(entry.size);
        out.height = static_cast<int>(entry.offset);
        return true;
    }
    if (!FrameTypes::IsKnown(entry.frameType))
        return true;   // a type no decoder knows shows nothing
    if (entry.size > kMaxFrameRead)
        return false;
    const std::uint64_t at = entry.FilePosition();
    // One buffer per reader: playback reads a payload for every frame.
    std::vector<std::uint8_t>& payload = m_payload;
    if (!ReadPayload(at, entry.size, payload))
        return false;

    // Block-rotation markers: "BULJ" in the codec field, or sizes above 1000.
    bool rotated = false;
    const std::uint8_t type = entry.frameType;
    const bool fieldPacked = FrameTypes::Is(type, FrameType::FieldPackedDelta);
    if ((FrameTypes::Is(type, FrameType::CodecKey) || fieldPacked) && payload.size() >= 20 &&
        std::equal(payload.begin() + 16, payload.begin() + 20, "BULJ")) {
        std::copy_n("MJPG", 4, payload.begin() + 16);
        rotated = true;
    } else if (FrameTypes::DecodesWithOwnCodec(type) && payload.size() >= 4) {
        const ByteReader r(payload);
        if (r.U16(0) > 1000 && r.U16(2) > 1000) {
            PutU16(&payload[0], static_cast<std::uint16_t>(r.U16(0) - 1000));
            PutU16(&payload[2], static_cast<std::uint16_t>(r.U16(2) - 1000));
            rotated = true;
        }
    }

    VideoDecoder& decoder = slot.Decoder();
    VideoDecoder::References refs;
    const VideoDecoder::References* use = nullptr;
    std::vector<std::uint8_t> changeMap;
    const ByteReader header(payload);
    if (fieldPacked) {
        const int lines = FieldPictureLines(header.S32(8));
        if (lines == 0 || payload.size() < 20 || !std::equal(payload.begin() + 16, payload.begin() + 20, "MJPG"))
            return false;
        const std::int64_t bytes = std::int64_t{lines} * header.S32(4);
        if (bytes <= 0 || bytes > kMaxFrameRead || at < static_cast<std::uint64_t>(bytes / 512))
            return false;
        // The change map lies just before the payload: one bit per 8x8 block.
        if (!ReadPayload(at - static_cast<std::uint64_t>(bytes / 512), static_cast<std::uint32_t>(bytes / 512), changeMap))
            return false;
        refs.repeatPicture = store.repeatPicture;
        refs.changeMap = changeMap;
        use = &refs;
    } else if (FrameTypes::DecodesWithOwnCodec(type)) {
        refs.planes = &store.planes;
        use = &refs;
    }
    const std::uint8_t* pixels = nullptr;
    if (!decoder.DecodeFrame(type, payload, outputFormat, pixels, out.header, use))
        return false;
    out.width = out.header.biWidth;
    out.height = out.header.biHeight < 0 ? -out.header.biHeight : out.header.biHeight;
    out.pixels = pixels;

    // A field-packed key frame becomes the channel's repeat picture.
    if (FrameTypes::Is(type, FrameType::CodecKey)) {
        const int lines = FieldPictureLines(header.S32(8));
        const std::span<const std::uint8_t> planar = decoder.LumaCopy();
        const std::size_t bytes = static_cast<std::size_t>(header.S32(4)) * static_cast<std::size_t>(lines) * 9 / 8;
        if (lines != 0 && bytes <= planar.size() && bytes <= store.repeatPicture.size())
            std::copy_n(planar.begin(), bytes, store.repeatPicture.begin());
    }
    if (rotated) {
        const std::size_t bytes = static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height) *
                                  static_cast<std::size_t>(bytesPerPixel);
        std::vector<std::uint8_t>& turned = slot.RotatedPicture();
        turned.assign(pixels, pixels + bytes);
        RotateTiles180(turned, out.width, out.height, bytesPerPixel);
        out.pixels = turned.data();
    }
    return true;
}

int CDataReader::PrimeChannel(int index, FrameList list)
{
    const std::span<const FrameEntry> frames = Frames(list);
    if (index < 0 || static_cast<std::size_t>(index) >= frames.size())
        return 0;
    const std::uint8_t channel = frames[static_cast<std::size_t>(index)].channel;
    for (int i = index; i >= 0; --i) {
        const FrameEntry& e = frames[static_cast<std::size_t>(i)];
        if (e.channel != channel || !FrameTypes::StartsDecoding(e.frameType))
            continue;
        DecodedPicture ignored;
        DecodeEntry(e, VideoDecoder::kOutputYuy2, ignored);
        SetPrimed(channel);
        return 1;
    }
    return 0;
}

} // namespace orvel
