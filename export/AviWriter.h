#pragma once
// The AVI clip writer of the export: our own RIFF writer, because the caption
// stream ("txts") is not something a general muxer writes. Streams, in this
// order: video ("vids", frames compressed by AviVideoEncoder), audio ("auds",
// 16 kHz 16-bit mono PCM, only when asked for) and text ("txts", handler
// DRAW, the frame's caption with its terminating zero, one sample per frame).
//
// The file is OpenDML (AVI 2.0): a first "RIFF AVI " segment with the headers,
// its movi list and a legacy idx1 index, then "RIFF AVIX" segments with movi
// lists of their own. Every segment ends its movi list with one standard index
// per stream ("ix00", "ix01", "ix02"); each stream's super index ("indx" in its
// header list) points at them. Room for kMaxSegments super index entries is
// reserved in the headers, so a clip holds up to kMaxSegments segments of at
// most the segment limit each (256 GiB with the default limit); a write that
// would open one more fails.
//
// Sizes, lengths, frame counts, the index flag and the super indexes are
// written only by Close(): until then every RIFF and LIST size is 0 and the
// headers count no frames, so a file that was never closed (crash, full disk)
// does not pass for a complete clip.
//
// Not thread-safe: one export thread drives one writer.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/FileDescriptor.h"
#include "export/AviVideoEncoder.h"

namespace orvel {

class AviWriter {
public:
    static constexpr int kMinFrameRate = 1;
    static constexpr int kMaxFrameRate = 20;
    static constexpr std::size_t kAudioSecondBytes = 32'000;   // one second of 16 kHz 16-bit mono
    static constexpr std::size_t kCaptionBytes = 260;          // text and its terminating zero
    static constexpr std::uint64_t kDefaultSegmentLimit = std::uint64_t{1} << 30;
    static constexpr int kMaxSegments = 256;

    AviWriter();
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Keeps the settings for a new clip and enables the writer; creates no
    // file. False for a frame rate outside 1..20 or an empty path (the writer
    // stays disabled), and while a clip is still open (that clip is kept).
    bool Open(const std::string& path, bool audio, int frameRate);

    // Adds one picture: width x height x 3 bytes, B, G, R, bottom row first.
    // The first frame creates the file (never replacing an existing one),
    // fixes the picture size and the compressor (codecSelector, see
    // AviVideoEncoder); later selectors are not looked at. The caption is
    // stored as given up to its first zero byte, cut to 259 bytes. Any
    // failure, a picture of another size included, disables the writer: this
    // and every later write fails.
    bool WriteFrame(const std::uint8_t* bgrBottomUp, int width, int height, int codecSelector,
                    std::string_view caption);

    // Adds one second of audio (kAudioSecondBytes of PCM). Fails, and
    // disables the writer, without an audio stream or before the first frame.
    bool WriteAudio(const std::uint8_t* pcm32000);

    // Finishes the headers and indexes and closes the file. True when the
    // clip is complete, or when no frame was written (then there is no file).
    // After a failed file write the file is left as it is (incomplete) and
    // Close() fails; whether to delete it is the caller's decision.
    bool Close();

    // Largest size of one RIFF segment in bytes, indexes included (a single
    // chunk larger than that gets a segment of its own). At most, and by
    // default, kDefaultSegmentLimit. Takes effect for the segments to come.
    void SetSegmentLimit(std::uint64_t bytes);

    bool Enabled() const { return m_enabled; }
    // The first frame created the clip's file; true until Close.
    bool FileCreated() const { return m_width >= 0; }
    // Frames written to the clip so far (the video and text position).
    std::uint32_t FramesWritten() const { return m_position; }

private:
    struct IndexEntry {
        std::uint32_t offset;    // of the chunk's data from the segment's movi list
        std::uint32_t size;
        bool key;
    };
    struct SuperEntry {
        std::uint64_t offset;    // of the standard index chunk in the file
        std::uint32_t size;      // of that chunk, header included
        std::uint32_t duration;  // stream ticks it covers
    };
    struct LegacyEntry {
        std::uint32_t chunkId;
        std::uint32_t flags;
        std::uint32_t offset;    // of the chunk header from the first movi list's "movi"
        std::uint32_t size;
    };
    struct Stream {
        std::uint32_t chunkId = 0;   // "00dc", "01wb", "02tx"
        std::uint32_t indexId = 0;   // "ix00" ...
        std::uint64_t length = 0;    // ticks written: frames, or audio samples
        std::uint32_t segmentTicks = 0;
        std::vector<IndexEntry> entries;   // of the open segment
        std::vector<SuperEntry> super;
    };
    struct Segment {
        std::uint64_t riffStart = 0;
        std::uint64_t moviStart = 0;   // the segment's "LIST" header
        std::uint64_t moviEnd = 0;
        std::uint64_t riffEnd = 0;
    };

    bool CreateFile(int codecSelector, int width, int height);
    bool WriteChunk(Stream& stream, const std::uint8_t* data, std::size_t size, bool key, std::uint32_t ticks);
    bool MakeRoomFor(std::size_t chunkBytes);
    bool FinishSegment();
    bool StartSegment();
    std::uint64_t PendingIndexBytes(std::size_t extraEntries) const;
    std::vector<std::uint8_t> HeaderBytes(bool final) const;
    bool Append(const std::uint8_t* data, std::size_t size);
    bool PatchU32(std::uint64_t offset, std::uint32_t value);
    bool Fail();
    void Reset();

    std::string m_path;
    int m_frameRate = 0;
    bool m_audio = false;
    bool m_enabled = false;
    bool m_fileFailed = false;   // a file write failed: the file's state is unknown
    int m_width = -1;
    int m_height = -1;
    std::uint32_t m_position = 0;        // video and text samples written
    std::uint64_t m_segmentLimit = kDefaultSegmentLimit;

    AviVideoEncoder m_encoder;
    FileDescriptor m_file;
    std::uint64_t m_filePos = 0;
    std::vector<Stream> m_streams;   // video, [audio], text
    int m_textStream = 1;
    std::vector<Segment> m_segments;
    std::vector<LegacyEntry> m_legacy;   // idx1 of the first segment
    std::uint32_t m_firstSegmentFrames = 0;
    std::array<char, kCaptionBytes> m_caption{};
    std::vector<std::uint8_t> m_chunk;   // header, data and pad of one chunk
};

} // namespace orvel
