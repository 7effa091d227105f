#include "tools/simulator/CRecorderSimulator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <tuple>
#include <system_error>

#include "base/ByteReader.h"
#include "tools/simulator/CBlockBuilder.h"
#include "tools/simulator/CDataFileWriter.h"
#include "tools/simulator/CFrameEncoder.h"
#include "tools/simulator/CMjpegEncoder.h"
#include "tools/simulator/CMp42Encoder.h"
#include "tools/simulator/CTestPicture.h"

namespace orvel::sim {

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kFourCCBulj = MakeFourCC('B', 'U', 'L', 'J');   // a block-rotated MJPG picture

// One entry of a stretch, in recording order.
struct Entry {
    std::int64_t positionMs = 0;
    int channel = 0;
    std::int64_t index = 0;   // running number within the channel and stretch
};

// Frames of one stretch in time order. Frame k of channel c lies at
// k * interval + phase(c); the phases stay below the shortest interval, so
// walking k, then the channels upward, never goes back in time.
class CFrameCursor {
public:
    explicit CFrameCursor(const Stretch& st)
        : m_start(st.start * 1000),
          m_lengthMs((st.end - st.start) * 1000),
          m_milliFps(std::max<std::int64_t>(1, std::llround(st.framesPerSecond * 1000))),
          m_channels(st.channels)
    {
        Advance();
    }

    bool Done() const { return m_done; }
    const Entry& Current() const { return m_current; }
    void Next()
    {
        ++m_channel;
        Advance();
    }

private:
    std::int64_t Base(std::int64_t k) const { return k * 1'000'000 / m_milliFps; }

    void Advance()
    {
        const std::int64_t minInterval = 1'000'000 / m_milliFps;
        for (;; m_channel = 0, ++m_k) {
            if (Base(m_k) >= m_lengthMs) {
                m_done = true;
                return;
            }
            for (; m_channel < kChannelCount; ++m_channel) {
                if (!(m_channels & (1u << m_channel)))
                    continue;
                const std::int64_t offset = Base(m_k) + minInterval * m_channel / kChannelCount;
                if (offset >= m_lengthMs)
                    break;   // later channels have larger phases
                m_current = Entry{m_start + offset, m_channel, m_k};
                return;
            }
        }
    }

    std::int64_t m_start;
    std::int64_t m_lengthMs;
    std::int64_t m_milliFps;
    std::uint16_t m_channels;
    std::int64_t m_k = 0;
    int m_channel = 0;
    bool m_done = false;
    Entry m_current;
};

// Audio chunks of one stretch: chunk j of channel c at j * kAudioIntervalSeconds
// + c * 62 ms; phases below one second give every channel
// ceil(seconds / kAudioIntervalSeconds) chunks.
class CAudioCursor {
public:
    explicit CAudioCursor(const Stretch& st)
        : m_start(st.start * 1000), m_lengthMs((st.end - st.start) * 1000), m_channels(st.audioChannels)
    {
        Advance();
    }

    bool Done() const { return m_done; }
    const Entry& Current() const { return m_current; }
    void Next()
    {
        ++m_channel;
        Advance();
    }

private:
    void Advance()
    {
        constexpr std::int64_t kInterval = kAudioIntervalSeconds * 1000;
        for (;; m_channel = 0, ++m_j) {
            if (m_channels == 0 || m_j * kInterval >= m_lengthMs) {
                m_done = true;
                return;
            }
            for (; m_channel < kChannelCount; ++m_channel) {
                if (!(m_channels & (1u << m_channel)))
                    continue;
                const std::int64_t offset = m_j * kInterval + 1000 * m_channel / kChannelCount;
                if (offset >= m_lengthMs)
                    break;
                m_current = Entry{m_start + offset, m_channel, m_j};
                return;
            }
        }
    }

    std::int64_t m_start;
    std::int64_t m_lengthMs;
    std::uint16_t m_channels;
    std::int64_t m_j = 0;
    int m_channel = 0;
    bool m_done = false;
    Entry m_current;
};

// The recorder's write side: the open block, the open data file and the
// rule that closes each of them.
class CRecording {
public:
    CRecording(const Scenario& scenario, const fs::path& dir, BackupSummary& summary)
        : m_scenario(scenario), m_dir(dir), m_summary(summary)
    {
    }

    bool Frame(const Entry& e, const Stretch& st, std::string& error)
    {
        const std::string_view kinds = st.frameKinds.empty() ? std::string_view(kDefaultFrameKinds) : st.frameKinds;
        const char kind = kinds[static_cast<std::size_t>(e.index) % kinds.size()];
        m_leading.clear();
        std::uint8_t type = 0;
        try {
            switch (st.codec) {
            case StretchCodec::Own: type = OwnFrame(e, st, kind, error); break;
            case StretchCodec::Mjpg: type = MjpgFrame(e, st, kind); break;
            case StretchCodec::Field: type = FieldFrame(e, st, kind); break;
            case StretchCodec::Mp42: type = Mp42Frame(e, st, kind); break;
            }
        } catch (const std::exception& ex) {
            return Failed(error, ex.what());
        }
        if (type == 0)
            return false;
        if (m_leading.size() + m_framePayload.size() >= kMaxFramePayload)
            return Failed(error, "a coded frame exceeds the frame size limit (" + std::to_string(m_framePayload.size()) +
                                     " bytes); lower Quality or PictureSize");
        const std::uint8_t eventFlags = st.eventFlags;
        const auto add = [&] {
            if (type == static_cast<std::uint8_t>(FrameType::Repeat))
                return m_block.AddRepeatFrame(e.channel, eventFlags, Seconds(e), Millis(e), m_scenario.WidthOf(st),
                                              m_scenario.HeightOf(st));
            return m_block.AddFrame(e.channel, type, eventFlags, Seconds(e), Millis(e), m_framePayload, m_leading);
        };
        if (!add() && (!CloseBlock(error) || !add()))
            return Failed(error, "a frame does not fit into an empty block");
        ++m_summary.frames;
        return true;
    }

    // Each audio channel's tone runs on from its last chunk, across stretches too.
    bool Audio(const Entry& e, std::string& error)
    {
        std::unique_ptr<CGsmToneEncoder>& tone = m_tones[static_cast<std::size_t>(e.channel)];
        try {
            if (!tone)
                tone = std::make_unique<CGsmToneEncoder>(e.channel);
        } catch (const std::exception& ex) {
            return Failed(error, ex.what());
        }
        const std::vector<std::uint8_t>& chunk = tone->NextChunk();
        const auto add = [&] { return m_block.AddAudio(e.channel, Seconds(e), Millis(e), chunk); };
        if (!add() && (!CloseBlock(error) || !add()))
            return Failed(error, "an audio chunk does not fit into an empty block");
        ++m_summary.audioChunks;
        return true;
    }

    // A full block goes into the file; a file with its share of blocks is written.
    bool CloseBlock(std::string& error)
    {
        FlushBlock();
        return m_usedInFile < m_scenario.blocksPerFile || CloseFile(error);
    }

    // Also at a stretch's NewFile and at the end, with the last block partial.
    bool CloseFile(std::string& error)
    {
        FlushBlock();
        if (m_usedInFile == 0)
            return true;
        m_file.AddFreeBlocks(m_scenario.freeBlocks);
        char name[32];
        std::snprintf(name, sizeof name, "BK%04zu.ddf", m_summary.files.size() + 1);
        const std::string path = (m_dir / name).string();
        if (!m_file.Write(path, error))
            return false;
        m_summary.files.push_back(path);
        m_file = CDataFileWriter();
        m_usedInFile = 0;
        return true;
    }

private:
    static std::uint8_t Code(FrameType t) { return static_cast<std::uint8_t>(t); }

    CTestPicture& Pictures(int width, int height, std::uint8_t chromaFormat)
    {
        std::unique_ptr<CTestPicture>& p = m_pictures[{width, height, chromaFormat}];
        if (!p)
            p = std::make_unique<CTestPicture>(width, height, chromaFormat);
        return *p;
    }

    std::uint8_t OwnFrame(const Entry& e, const Stretch& st, char kind, std::string& error)
    {
        const FrameType type = kind == 'I' ? FrameType::OwnIntra : kind == 'P' ? FrameType::OwnInter
                                                                               : FrameType::OwnStandalone;
        const std::uint8_t codedKind = kind == 'I' ? kFrameKindIntra : kind == 'P' ? kFrameKindInter
                                                                                   : kStandaloneFrameKind;
        CFrameEncoder& encoder = m_encoders[static_cast<std::size_t>(e.channel)];
        const PlanarPicture& picture = Pictures(m_scenario.WidthOf(st), m_scenario.HeightOf(st), m_scenario.chromaFormat)
                                           .Render(e.channel, e.positionMs);
        if (type == FrameType::OwnInter && !encoder.HasReferenceFor(picture)) {
            Failed(error, "an inter frame without an intra frame before it");
            return 0;
        }
        m_framePayload = encoder.Encode(picture, codedKind, m_scenario.quality, st.rotated);
        if (m_framePayload.size() < m_scenario.frameBytes)
            m_framePayload.resize(m_scenario.frameBytes, 0);
        return Code(type);
    }

    // Key frames may be stored block-rotated ("BULJ"); the reader looks for
    // the marker on types 1 and 2 only, so type 16 frames stay unturned.
    std::uint8_t MjpgFrame(const Entry& e, const Stretch& st, char kind)
    {
        const PlanarPicture& picture =
            Pictures(m_scenario.WidthOf(st), m_scenario.HeightOf(st), kChromaFormatHalf).Render(e.channel, e.positionMs);
        if (kind == 'I' && st.rotated) {
            PlanarPicture turned = picture;
            RotateTiles(turned);
            m_framePayload = m_mjpeg.Encode(turned, kFourCCBulj);
        } else {
            m_framePayload = m_mjpeg.Encode(picture);
        }
        return Code(kind == 'I' ? FrameType::CodecKey : FrameType::CodecDelta16);
    }

    // Change frames are judged against the channel's last key frame, which
    // the viewer keeps as the repeat picture.
    std::uint8_t FieldFrame(const Entry& e, const Stretch& st, char kind)
    {
        const PlanarPicture& picture = Pictures(m_scenario.WidthOf(st), m_scenario.HeightOf(st), kChromaFormatQuarter)
                                           .Render(e.channel, e.positionMs);
        PlanarPicture& key = m_fieldKeys[static_cast<std::size_t>(e.channel)];
        if (kind == 'I' || key.width != picture.width || key.height != picture.height) {
            key = picture;
            m_framePayload = m_mjpeg.EncodeFieldPacked(picture);
            return Code(FrameType::CodecKey);
        }
        if (kind == 'R')
            return Code(FrameType::Repeat);
        CMjpegEncoder::ChangeFrame change = m_mjpeg.EncodeFieldChange(picture, key);
        if (std::all_of(change.changeMap.begin(), change.changeMap.end(), [](std::uint8_t b) { return b == 0; }))
            return Code(FrameType::Repeat);
        m_leading = std::move(change.changeMap);
        m_framePayload = std::move(change.payload);
        return Code(FrameType::FieldPackedDelta);
    }

    std::uint8_t Mp42Frame(const Entry& e, const Stretch& st, char kind)
    {
        const int w = m_scenario.WidthOf(st);
        const int h = m_scenario.HeightOf(st);
        const PlanarPicture& picture = Pictures(w, h, kChromaFormatHalf).Render(e.channel, e.positionMs);
        std::unique_ptr<CMp42Encoder>& encoder = m_mp42[static_cast<std::size_t>(e.channel)];
        if (!encoder || encoder->Width() != w || encoder->Height() != h)
            encoder = std::make_unique<CMp42Encoder>(w, h);
        m_framePayload = encoder->Encode(picture, kind == 'I');
        return Code(kind == 'I' ? FrameType::CodecKey : FrameType::CodecDelta8);
    }

    static std::int32_t Seconds(const Entry& e) { return static_cast<std::int32_t>(e.positionMs / 1000); }
    static std::uint16_t Millis(const Entry& e) { return static_cast<std::uint16_t>(e.positionMs % 1000); }
    void FlushBlock()
    {
        if (m_block.IsEmpty())
            return;
        m_file.AddBlock(m_block.Finish());
        ++m_usedInFile;
        ++m_summary.usedBlocks;
    }

    static bool Failed(std::string& error, const std::string& what)
    {
        if (error.empty())
            error = what;
        return false;
    }

    const Scenario& m_scenario;
    fs::path m_dir;
    BackupSummary& m_summary;
    CBlockBuilder m_block;
    CDataFileWriter m_file;
    int m_usedInFile = 0;
    std::map<std::tuple<int, int, int>, std::unique_ptr<CTestPicture>> m_pictures;   // by size and chroma format
    std::array<CFrameEncoder, kChannelCount> m_encoders;
    std::array<std::unique_ptr<CMp42Encoder>, kChannelCount> m_mp42;
    std::array<PlanarPicture, kChannelCount> m_fieldKeys;
    CMjpegEncoder m_mjpeg;
    std::vector<std::uint8_t> m_framePayload;
    std::vector<std::uint8_t> m_leading;   // stored just before the payload
    std::array<std::unique_ptr<CGsmToneEncoder>, kChannelCount> m_tones;
};

bool PrepareFolder(const fs::path& dir, std::string& error)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        error = "cannot create the folder " + dir.string() + (ec ? ": " + ec.message() : "");
        return false;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_directory() && IsDataFileName(entry.path().filename().string())) {
            error = dir.string() + " already holds a data file (" + entry.path().filename().string() + ")";
            return false;
        }
    }
    if (ec) {
        error = "cannot list " + dir.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// Only the keys the scenario gives, in the recorder's CRLF text form.
bool WriteBackupIni(const Scenario& scenario, const fs::path& dir, std::string& error)
{
    std::string text;
    if (scenario.cameraNumber)
        text += "[Camera]\r\nNumber=" + std::to_string(*scenario.cameraNumber) + "\r\n";
    std::string names;
    for (int c = 0; c < kChannelCount; ++c) {
        if (!scenario.cameraNames[c])
            continue;
        char key[8];
        std::snprintf(key, sizeof key, "Cam%02d", c);
        names += std::string(key) + "=" + *scenario.cameraNames[c] + "\r\n";
    }
    if (!names.empty())
        text += (text.empty() ? "" : "\r\n") + std::string("[CamName]\r\n") + names;

    const fs::path path = dir / "Backup.ini";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

} // namespace

bool CRecorderSimulator::MakeBackup(const Scenario& scenario, const std::string& outDir, std::string& error)
{
    m_summary = BackupSummary();
    error.clear();
    const fs::path dir(outDir);
    if (!PrepareFolder(dir, error))
        return false;

    CRecording rec(scenario, dir, m_summary);
    for (const Stretch& st : scenario.stretches) {
        if (st.newFile && !rec.CloseFile(error))
            return false;
        // Merge the two time-ordered streams; at equal times the frame goes first.
        CFrameCursor frames(st);
        CAudioCursor audio(st);
        while (!frames.Done() || !audio.Done()) {
            const bool takeFrame =
                !frames.Done() && (audio.Done() || frames.Current().positionMs <= audio.Current().positionMs);
            if (takeFrame) {
                if (!rec.Frame(frames.Current(), st, error))
                    return false;
                frames.Next();
            } else {
                if (!rec.Audio(audio.Current(), error))
                    return false;
                audio.Next();
            }
        }
    }
    if (!rec.CloseFile(error))
        return false;

    if (scenario.HasCameraSettings()) {
        if (!WriteBackupIni(scenario, dir, error))
            return false;
        m_summary.wroteBackupIni = true;
    }
    return true;
}

} // namespace orvel::sim
