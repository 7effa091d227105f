/*
 * Writes an OpenDML AVI clip through positional writes, one chunk at a time. The first WriteFrame
 * calls CreateFile, which opens the encoder, sets up the stream table and writes
 * HeaderBytes(false) as a placeholder with nothing counted. Each chunk then goes through
 * WriteChunk, which asks MakeRoomFor whether the open segment still fits it and its indexes; if
 * not, FinishSegment closes that segment and StartSegment opens an AVIX one. Index entries stay in
 * memory until their segment ends. Close finishes the last segment, patches the AVIX sizes and
 * rewrites the header at offset 0 with every count filled in.
 */
#include "export/AviWriter.h"
#include "base/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "base/ByteReader.h"
#include "base/BitmapInfoHeader.h"
#include "base/FourCC.h"

namespace orvel {

namespace {

constexpr std::uint32_t kRiff = MakeFourCC('R', 'I', 'F', 'F');
constexpr std::uint32_t kList = MakeFourCC('L', 'I', 'S', 'T');

// Main header flags.
constexpr std::uint32_t kAvifHasIndex = 0x10;
constexpr std::uint32_t kAvifIsInterleaved = 0x100;
constexpr std::uint32_t kAvifTrustChunkType = 0x800;
// idx1 entry flag; in standard indexes the top bit of the size marks the
// opposite, a delta frame.
constexpr std::uint32_t kAviifKeyFrame = 0x10;
constexpr std::uint32_t kStdIndexDeltaFrame = 0x8000'0000;
// Values of the index-type byte: a super index ("indx") points at standard indexes, and a standard
// index ("ixNN") points at chunks.
constexpr std::uint8_t kIndexOfIndexes = 0;
constexpr std::uint8_t kIndexOfChunks = 1;

constexpr std::size_t kMainHeaderBytes = 56;
constexpr std::size_t kStreamHeaderBytes = 56;
constexpr std::size_t kWaveFormatBytes = 18;
// The super index header has 24 bytes, so a super index with room for kMaxSegments entries takes
// 24 + 16 * 256 = 4120 bytes of payload in every stream's header list.
constexpr std::size_t kSuperIndexHeaderBytes = 24;     // before the entries
constexpr std::size_t kSuperIndexEntryBytes = 16;
constexpr std::size_t kStdIndexHeaderBytes = 24;
constexpr std::size_t kStdIndexEntryBytes = 8;
constexpr std::size_t kLegacyEntryBytes = 16;
constexpr std::size_t kExtendedHeaderBytes = 248;      // dmlh: total frames and reserved words
constexpr int kTextLines = 20;                          // height of the caption's rectangle
constexpr std::uint32_t kAudioSampleRate = 16'000;
constexpr std::uint32_t kAudioSampleBytes = 2;
constexpr std::uint32_t kDefaultQuality = 0xFFFF'FFFF;

// Two ASCII digits of a stream number in front of a two-letter chunk type.
std::uint32_t ChunkId(int stream, char a, char b)
{
    // Example: stream 2 with 't', 'x' gives "02tx". Two decimal digits allow stream numbers up to
    // 99, and this writer uses at most three streams.
    return MakeFourCC(static_cast<char>('0' + stream / 10), static_cast<char>('0' + stream % 10), a, b);
}

std::uint32_t IndexId(int stream)
{
    // Example: stream 1 gives "ix01", which names that stream's standard index in each segment.
    return MakeFourCC('i', 'x', static_cast<char>('0' + stream / 10), static_cast<char>('0' + stream % 10));
}

// Little-endian fields appended one by one.
class ByteBuilder {
public:
    explicit ByteBuilder(std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    void U8(std::uint8_t v) { m_bytes.push_back(v); }
    // Grow returns a pointer into the vector that is only valid until the vector grows again, so
    // each value is written at once.
    void U16(std::uint16_t v) { PutU16(Grow(2), v); }
    void U32(std::uint32_t v) { PutU32(Grow(4), v); }
    void U64(std::uint64_t v)
    {
        U32(static_cast<std::uint32_t>(v));
        U32(static_cast<std::uint32_t>(v >> 32));
    }
    void Zeros(std::size_t n) { m_bytes.resize(m_bytes.size() + n, 0); }
    std::size_t Size() const { return m_bytes.size(); }
    // A size field written later, when what it counts is known.
    void PatchU32(std::size_t at, std::uint32_t v) { PutU32(&m_bytes[at], v); }

private:
    std::uint8_t* Grow(std::size_t n)
    {
        m_bytes.resize(m_bytes.size() + n);
        return &m_bytes[m_bytes.size() - n];
    }
    std::vector<std::uint8_t>& m_bytes;
};

std::uint32_t Clamp32(std::uint64_t v)
{
    // Values above 4294967295 are capped, so a 64-bit count or rate never wraps in a 32-bit header
    // field.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace

AviWriter::AviWriter() = default;
AviWriter::~AviWriter() = default;

// Clears all per-clip state and closes any file. m_path, m_audio, m_frameRate and m_segmentLimit
// stay as they are. A limit set with SetSegmentLimit therefore carries over to later clips.
void AviWriter::Reset()
{
    m_file.Close();
    m_enabled = false;
    m_fileFailed = false;
    m_width = m_height = -1;
    m_position = 0;
    m_filePos = 0;
    m_streams.clear();
    m_segments.clear();
    m_legacy.clear();
    m_firstSegmentFrames = 0;
}

bool AviWriter::Open(const std::string& path, bool audio, int frameRate)
{
    // A clip that is still open is left untouched. Only Close ends it.
    if (m_file.Valid())
        return false;
    Reset();
    m_path = path;
    m_audio = audio;
    m_frameRate = frameRate;
    // Only stores the settings. The file, the picture size and the encoder are fixed by the first
    // WriteFrame.
    m_enabled = frameRate >= kMinFrameRate && frameRate <= kMaxFrameRate && !path.empty();
    return m_enabled;
}

void AviWriter::SetSegmentLimit(std::uint64_t bytes)
{
    m_segmentLimit = std::min(bytes, kDefaultSegmentLimit);
}

bool AviWriter::Fail()
{
    m_enabled = false;
    return false;
}

bool AviWriter::WriteFrame(const std::uint8_t* bgrBottomUp, int width, int height, int codecSelector,
                           std::string_view caption)
{
    if (!m_enabled || bgrBottomUp == nullptr)
        return Fail();
    // m_width stays -1 until CreateFile succeeds, so only the first frame sets the size and the
    // codec.
    if (m_width < 0) {
        if (!CreateFile(codecSelector, width, height))
            return Fail();
    } else if (width != m_width || height != m_height) {
        return Fail();
    }

    std::span<const std::uint8_t> coded;
    bool key = false;
    // The video chunk is written before the caption chunk, so every frame adds one "00dc"/"00db"
    // chunk followed by one "NNtx" chunk. This interleaving is what the header flags announce.
    if (!m_encoder.Encode(bgrBottomUp, coded, key) ||
        !WriteChunk(m_streams.front(), coded.data(), coded.size(), key, 1))
        return Fail();

    // The caption is text, not a format: stored up to its first zero byte.
    const std::size_t end = std::min({caption.find('\0'), caption.size(), kCaptionBytes - 1});
    std::copy_n(caption.data(), end, m_caption.data());
    // The stored chunk includes the terminating zero. Example: caption "AB" gives end 2, a 3-byte
    // chunk, padded to 4 in the file.
    m_caption[end] = '\0';
    if (!WriteChunk(m_streams[static_cast<std::size_t>(m_textStream)],
                    reinterpret_cast<const std::uint8_t*>(m_caption.data()), end + 1, true, 1))
        return Fail();
    // Counted only after both chunks are written, so FramesWritten never counts a frame whose
    // caption is missing.
    ++m_position;
    return true;
}

bool AviWriter::WriteAudio(const std::uint8_t* pcm32000)
{
    // m_file is invalid until the first frame creates the file, so audio cannot come before the
    // first picture.
    if (!m_enabled || !m_audio || !m_file.Valid() || pcm32000 == nullptr)
        return Fail();
    // One second is 32000 bytes, which counts as 16000 ticks of the audio stream's 16 kHz rate.
    if (!WriteChunk(m_streams[1], pcm32000, kAudioSecondBytes, true, kAudioSecondBytes / kAudioSampleBytes))
        return Fail();
    return true;
}

bool AviWriter::CreateFile(int codecSelector, int width, int height)
{
    // The caption rectangle ends 20 lines below the picture, in 16-bit fields.
    if (width <= 0 || height <= 0 || width > std::numeric_limits<std::int16_t>::max() ||
        height > std::numeric_limits<std::int16_t>::max() - kTextLines)
        return false;
    if (!m_encoder.Open(codecSelector, width, height, m_frameRate))
        return false;
    // O_EXCL makes the open fail if the path already exists, so an existing file is never
    // overwritten.
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    m_file.Reset(fd);
    m_width = width;
    m_height = height;

    m_streams.assign(m_audio ? 3 : 2, Stream{});
    // The video chunk is "00dc" for compressed frames or "00db" for plain DIBs, which matches
    // AviVideoEncoder::Compressed.
    m_streams[0].chunkId = ChunkId(0, 'd', m_encoder.Compressed() ? 'c' : 'b');
    if (m_audio)
        m_streams[1].chunkId = ChunkId(1, 'w', 'b');
    // The text stream comes right after video, or after audio when there is audio. Its index
    // therefore moves with m_audio.
    m_textStream = m_audio ? 2 : 1;
    m_streams[static_cast<std::size_t>(m_textStream)].chunkId = ChunkId(m_textStream, 't', 'x');
    for (std::size_t i = 0; i < m_streams.size(); ++i)
        m_streams[i].indexId = IndexId(static_cast<int>(i));

    // The headers with nothing counted yet, then the first movi list.
    const std::vector<std::uint8_t> header = HeaderBytes(false);
    Segment first;
    first.riffStart = 0;
    // The header ends with "LIST", its size and "movi", 12 bytes. moviStart therefore points at
    // that LIST header, as it does for later segments.
    first.moviStart = header.size() - 12;
    m_segments.push_back(first);
    return Append(header.data(), header.size());
}

bool AviWriter::Append(const std::uint8_t* data, std::size_t size)
{
    // Once one write has failed, every later Append and PatchU32 fails too. m_filePos advances
    // only after a complete write.
    if (m_fileFailed || !WriteAllAt(m_file.Get(), m_filePos, data, size)) {
        m_fileFailed = true;
        return false;
    }
    m_filePos += size;
    return true;
}

bool AviWriter::PatchU32(std::uint64_t offset, std::uint32_t value)
{
    std::uint8_t bytes[4];
    PutU32(bytes, value);
    if (m_fileFailed || !WriteAllAt(m_file.Get(), offset, bytes, sizeof bytes)) {
        m_fileFailed = true;
        return false;
    }
    return true;
}

std::uint64_t AviWriter::PendingIndexBytes(std::size_t extraEntries) const
{
    std::uint64_t bytes = 0;
    // With extraEntries > 0 every stream is counted as if it gains an entry, even a stream that
    // has none yet. Example: two streams with 10 entries each in the first segment, extra 1: 2 *
    // (8 + 24 + 8 * 11) = 240, plus idx1 8 + 16 * 21 = 344, total 584.
    for (const Stream& s : m_streams)
        if (!s.entries.empty() || extraEntries > 0)
            bytes += 8 + kStdIndexHeaderBytes + kStdIndexEntryBytes * (s.entries.size() + extraEntries);
    // Only the first segment carries an idx1 index, so its entries count only there.
    if (m_segments.size() == 1)
        bytes += 8 + kLegacyEntryBytes * (m_legacy.size() + extraEntries);
    return bytes;
}

bool AviWriter::MakeRoomFor(std::size_t chunkBytes)
{
    const Segment& segment = m_segments.back();
    const bool empty = std::all_of(m_streams.begin(), m_streams.end(), [](const Stream& s) { return s.entries.empty(); });
    // m_filePos - riffStart is what the segment already holds. An empty segment accepts any chunk,
    // which is how a chunk larger than the limit gets a segment of its own.
    if (empty || m_filePos + chunkBytes + PendingIndexBytes(1) - segment.riffStart <= m_segmentLimit)
        return true;
    // No super index entry left for one more segment.
    if (m_segments.size() >= static_cast<std::size_t>(kMaxSegments))
        return false;
    return FinishSegment() && StartSegment();
}

bool AviWriter::WriteChunk(Stream& stream, const std::uint8_t* data, std::size_t size, bool key,
                           std::uint32_t ticks)
{
    // Example: a 3-byte caption takes 4 bytes in the file, but its size field still says 3.
    const std::size_t padded = size + (size & 1);   // chunks start on even offsets
    if (m_fileFailed || !MakeRoomFor(8 + padded))
        return false;
    const Segment& segment = m_segments.back();
    const std::uint64_t chunkPos = m_filePos;

    m_chunk.resize(8 + padded);
    PutU32(&m_chunk[0], stream.chunkId);
    PutU32(&m_chunk[4], static_cast<std::uint32_t>(size));
    std::copy_n(data, size, &m_chunk[8]);
    if (padded != size)
        m_chunk.back() = 0;
    if (!Append(m_chunk.data(), m_chunk.size()))
        return false;

    // Standard index offsets are measured from the segment's movi LIST header (the index's base
    // offset) to the chunk data, 8 bytes after the chunk header.
    stream.entries.push_back({static_cast<std::uint32_t>(chunkPos + 8 - segment.moviStart),
                              static_cast<std::uint32_t>(size), key});
    if (m_segments.size() == 1)
        m_legacy.push_back({stream.chunkId, key ? kAviifKeyFrame : 0,
                            static_cast<std::uint32_t>(chunkPos - (segment.moviStart + 8)),
                            static_cast<std::uint32_t>(size)});
    // Video and text add 1 tick a frame, and audio adds 16000 ticks a second. segmentTicks becomes
    // the super index entry's duration.
    stream.length += ticks;
    stream.segmentTicks += ticks;
    return true;
}

bool AviWriter::FinishSegment()
{
    Segment& segment = m_segments.back();
    std::vector<std::uint8_t> bytes;
    for (Stream& s : m_streams) {
        if (s.entries.empty())
            continue;
        // Standard index of this stream's chunks in the segment, inside movi.
        bytes.clear();
        ByteBuilder b(bytes);
        const std::size_t payload = kStdIndexHeaderBytes + kStdIndexEntryBytes * s.entries.size();
        b.U32(s.indexId);
        b.U32(static_cast<std::uint32_t>(payload));
        b.U16(2);   // longs per entry
        b.U8(0);    // sub type
        // Standard index header: entry size, index type, entry count, chunk id, a 64-bit base
        // offset (the movi LIST header) and a reserved word.
        b.U8(kIndexOfChunks);
        b.U32(static_cast<std::uint32_t>(s.entries.size()));
        b.U32(s.chunkId);
        b.U64(segment.moviStart);
        b.U32(0);
        for (const IndexEntry& e : s.entries) {
            b.U32(e.offset);
            // A key frame keeps its size as is. A delta frame of 8192 bytes is stored as
            // 0x80002000.
            b.U32(e.size | (e.key ? 0 : kStdIndexDeltaFrame));
        }
        const std::uint64_t at = m_filePos;
        if (!Append(bytes.data(), bytes.size()))
            return false;
        // Records where this standard index sits, so Close can write it into the stream's super
        // index.
        s.super.push_back({at, static_cast<std::uint32_t>(bytes.size()), s.segmentTicks});
        s.entries.clear();
        s.segmentTicks = 0;
    }
    // Set after the standard indexes, so they count as part of the movi list, while idx1 follows
    // the list.
    segment.moviEnd = m_filePos;

    if (m_segments.size() == 1) {
        // The legacy index, for readers without OpenDML: the first segment only.
        bytes.clear();
        ByteBuilder b(bytes);
        b.U32(MakeFourCC('i', 'd', 'x', '1'));
        b.U32(static_cast<std::uint32_t>(kLegacyEntryBytes * m_legacy.size()));
        for (const LegacyEntry& e : m_legacy) {
            b.U32(e.chunkId);
            b.U32(e.flags);
            b.U32(e.offset);
            b.U32(e.size);
        }
        if (!Append(bytes.data(), bytes.size()))
            return false;
        m_legacy.clear();
        // The idx1 entries are not needed again once written, so their memory is released for the
        // rest of the clip.
        m_legacy.shrink_to_fit();
        // The video length at this point counts the frames of the first RIFF, which avih reports.
        m_firstSegmentFrames = static_cast<std::uint32_t>(m_streams.front().length);
    }
    segment.riffEnd = m_filePos;
    return true;
}

bool AviWriter::StartSegment()
{
    std::vector<std::uint8_t> bytes;
    ByteBuilder b(bytes);
    b.U32(kRiff);
    b.U32(0);   // sizes are written by Close()
    b.U32(MakeFourCC('A', 'V', 'I', 'X'));
    b.U32(kList);
    b.U32(0);
    b.U32(MakeFourCC('m', 'o', 'v', 'i'));
    Segment next;
    next.riffStart = m_filePos;
    // StartSegment writes "RIFF", size, "AVIX" (12 bytes), so the movi LIST header follows
    // directly at m_filePos + 12.
    next.moviStart = m_filePos + 12;
    if (!Append(bytes.data(), bytes.size()))
        return false;
    m_segments.push_back(next);
    return true;
}

std::vector<std::uint8_t> AviWriter::HeaderBytes(bool final) const
{
    const std::uint32_t frames = static_cast<std::uint32_t>(m_streams.front().length);
    const std::uint32_t pictureBytes = static_cast<std::uint32_t>(m_width) * static_cast<std::uint32_t>(m_height) * 3;
    const auto w = static_cast<std::int16_t>(m_width);
    const auto h = static_cast<std::int16_t>(m_height);

    std::vector<std::uint8_t> bytes;
    ByteBuilder b(bytes);
    b.U32(kRiff);
    // The first RIFF starts at 0, so its size is riffEnd - 8.
    b.U32(final ? static_cast<std::uint32_t>(m_segments.front().riffEnd - 8) : 0);
    b.U32(MakeFourCC('A', 'V', 'I', ' '));
    b.U32(kList);
    const std::size_t hdrlSize = b.Size();
    b.U32(0);
    b.U32(MakeFourCC('h', 'd', 'r', 'l'));

    std::uint64_t moviBytes = 0;
    for (const Segment& s : m_segments)
        moviBytes += s.moviEnd - s.moviStart;
    b.U32(MakeFourCC('a', 'v', 'i', 'h'));
    b.U32(kMainHeaderBytes);
    // Example: 15 fps gives 66666 microseconds.
    b.U32(static_cast<std::uint32_t>(1'000'000 / m_frameRate));   // microseconds a frame
    // The data rate is averaged over the clip. Example: 10,000,000 movi bytes over 100 frames at
    // 10 fps gives 1,000,000 bytes a second. max(frames, 1) keeps the division away from zero.
    b.U32(final ? Clamp32(moviBytes * static_cast<std::uint64_t>(m_frameRate) / std::max<std::uint32_t>(frames, 1)) : 0);
    b.U32(0);   // padding granularity
    b.U32(final ? kAvifHasIndex | kAvifIsInterleaved | kAvifTrustChunkType : 0);
    b.U32(final ? m_firstSegmentFrames : 0);   // frames of this first RIFF; dmlh has them all
    b.U32(0);   // initial frames
    b.U32(static_cast<std::uint32_t>(m_streams.size()));
    b.U32(pictureBytes);   // suggested buffer: the largest chunk, a picture
    b.U32(static_cast<std::uint32_t>(m_width));
    b.U32(static_cast<std::uint32_t>(m_height));
    b.Zeros(16);

    for (std::size_t i = 0; i < m_streams.size(); ++i) {
        const Stream& s = m_streams[i];
        const bool video = i == 0;
        const bool text = static_cast<int>(i) == m_textStream;
        b.U32(kList);
        const std::size_t strlSize = b.Size();
        b.U32(0);
        b.U32(MakeFourCC('s', 't', 'r', 'l'));

        b.U32(MakeFourCC('s', 't', 'r', 'h'));
        b.U32(kStreamHeaderBytes);
        b.U32(video ? MakeFourCC('v', 'i', 'd', 's') : text ? MakeFourCC('t', 'x', 't', 's') : MakeFourCC('a', 'u', 'd', 's'));
        b.U32(video ? m_encoder.FourCC() : text ? MakeFourCC('D', 'R', 'A', 'W') : 0);
        b.U32(0);   // flags
        b.U16(0);   // priority
        b.U16(0);   // language
        b.U32(0);   // initial frames
        b.U32(1);   // scale
        b.U32(video || text ? static_cast<std::uint32_t>(m_frameRate) : kAudioSampleRate);
        b.U32(0);   // start
        b.U32(final ? Clamp32(s.length) : 0);
        // Suggested buffer sizes: a raw picture, a caption with its zero, or one second of audio.
        b.U32(video ? pictureBytes : text ? kCaptionBytes : kAudioSecondBytes);
        b.U32(kDefaultQuality);
        b.U32(video || text ? 0 : kAudioSampleBytes);
        // Frame rectangle: left, top, right, bottom.
        b.U16(0);
        b.U16(static_cast<std::uint16_t>(text ? h : 0));
        b.U16(static_cast<std::uint16_t>(video || text ? w : 0));
        // The caption's rectangle spans from the bottom of the picture to 20 lines below it.
        b.U16(static_cast<std::uint16_t>(video ? h : text ? h + kTextLines : 0));

        b.U32(MakeFourCC('s', 't', 'r', 'f'));
        if (video) {
            BitmapInfoHeader bih;
            bih.biWidth = m_width;
            bih.biHeight = m_height;
            bih.biBitCount = 24;
            bih.biCompression = m_encoder.FourCC();
            bih.biSizeImage = pictureBytes;
            b.U32(BitmapInfoHeader::kSize);
            const std::size_t at = b.Size();
            b.Zeros(BitmapInfoHeader::kSize);
            bih.Store(&bytes[at]);
        } else if (text) {
            b.U32(4);
            b.U32(4);
        } else {
            // PCM wave format with its (empty) extra size field.
            b.U32(kWaveFormatBytes);
            b.U16(1);   // format tag
            b.U16(1);   // channels
            b.U32(kAudioSampleRate);
            b.U32(kAudioSampleRate * kAudioSampleBytes);
            b.U16(kAudioSampleBytes);   // block align
            b.U16(16);                  // bits a sample
            b.U16(0);
        }

        // Super index with room for every segment; unused entries stay zero.
        b.U32(MakeFourCC('i', 'n', 'd', 'x'));
        // Both the placeholder and the final header reserve the full table. That keeps both the
        // same size, so Close can write the final header over the placeholder without moving any
        // chunk.
        b.U32(static_cast<std::uint32_t>(kSuperIndexHeaderBytes + kSuperIndexEntryBytes * kMaxSegments));
        b.U16(4);   // longs per entry
        b.U8(0);    // sub type
        b.U8(kIndexOfIndexes);
        b.U32(final ? static_cast<std::uint32_t>(s.super.size()) : 0);
        b.U32(s.chunkId);
        b.Zeros(12);
        const std::size_t entries = b.Size();
        b.Zeros(kSuperIndexEntryBytes * kMaxSegments);
        if (final) {
            std::size_t at = entries;
            for (const SuperEntry& e : s.super) {
                PutU32(&bytes[at], static_cast<std::uint32_t>(e.offset));
                PutU32(&bytes[at + 4], static_cast<std::uint32_t>(e.offset >> 32));
                PutU32(&bytes[at + 8], e.size);
                PutU32(&bytes[at + 12], e.duration);
                at += kSuperIndexEntryBytes;
            }
        }
        // A LIST size counts everything after the size field itself, which is why 4 is subtracted
        // from the distance to the field's position.
        b.PatchU32(strlSize, static_cast<std::uint32_t>(b.Size() - strlSize - 4));
    }

    b.U32(kList);
    const std::size_t odmlSize = b.Size();
    b.U32(0);
    b.U32(MakeFourCC('o', 'd', 'm', 'l'));
    b.U32(MakeFourCC('d', 'm', 'l', 'h'));
    b.U32(kExtendedHeaderBytes);
    b.U32(final ? frames : 0);
    b.Zeros(kExtendedHeaderBytes - 4);
    b.PatchU32(odmlSize, static_cast<std::uint32_t>(b.Size() - odmlSize - 4));
    b.PatchU32(hdrlSize, static_cast<std::uint32_t>(b.Size() - hdrlSize - 4));

    b.U32(kList);
    // While the first segment does not exist yet, a default Segment supplies zeros.
    const Segment& first = m_segments.empty() ? Segment{} : m_segments.front();
    // The movi LIST size excludes "LIST" and the size field. Example: moviStart 1000, moviEnd 5008
    // gives 4000.
    b.U32(final ? static_cast<std::uint32_t>(first.moviEnd - first.moviStart - 8) : 0);
    b.U32(MakeFourCC('m', 'o', 'v', 'i'));
    return bytes;
}

bool AviWriter::Close()
{
    // Without a file, true means no picture size was ever fixed.
    if (!m_file.Valid()) {
        // No frame was written: there is no file to finish.
        const bool nothingWritten = m_width < 0;
        Reset();
        return nothingWritten;
    }
    // FinishSegment writes the last segment's standard indexes (and idx1 when it is still the
    // first segment) before any size is known.
    bool ok = !m_fileFailed && FinishSegment();
    // The later segments' sizes, then the headers with every count.
    for (std::size_t i = 1; ok && i < m_segments.size(); ++i) {
        const Segment& s = m_segments[i];
        // RIFF and LIST sizes both exclude their own 8-byte header.
        ok = PatchU32(s.riffStart + 4, static_cast<std::uint32_t>(s.riffEnd - s.riffStart - 8)) &&
             PatchU32(s.moviStart + 4, static_cast<std::uint32_t>(s.moviEnd - s.moviStart - 8));
    }
    if (ok) {
        const std::vector<std::uint8_t> header = HeaderBytes(true);
        ok = WriteAllAt(m_file.Get(), 0, header.data(), header.size());
    }
    // m_file.Close() is evaluated first, so the descriptor is closed even when an earlier step
    // failed.
    ok = m_file.Close() && ok;
    Reset();
    return ok;
}

} // namespace orvel
