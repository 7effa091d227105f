// The data file reader and the block navigation over a data file made from
// the fuzzer's bytes: every block and channel load, the whole-file loads, the
// finds, the payload reads and the decodes of a few entries of each block
// (every frame type, through libavcodec too) and of an audio chunk, kept few
// so that inputs stay fast.

#include <algorithm>

#include "data/CBlockNavigator.h"
#include "data/CDataReader.h"
#include "tests/fuzz/FuzzDataFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace orvel;
    CBackupMgr mgr(fuzz::WorkPath());
    if (!fuzz::OpenFuzzedBackup(data, size, mgr))
        return 0;
    CDataReader reader(mgr);
    reader.OpenByIndex(0, ReadPurpose::Search);
    reader.SetDecoderSlot(1);
    std::vector<std::uint8_t> payload;
    for (int block = 0; block < 3; ++block) {
        for (const int channel : {255, 0, 7, 15}) {
            if (reader.LoadBlock(channel, block) <= 0)
                continue;
            const int found = reader.FindFrame(reader.GetFrame(0, FrameList::Block).time, 1, FrameList::Block);
            const FrameEntry e = reader.GetFrame(found, FrameList::Block);
            reader.ReadPayload(e.FilePosition(), e.size, payload);
            if (channel != kAllChannels)
                continue;
            const int count = std::min(reader.FrameCount(), 6);
            for (int i = 0; i < count; ++i) {
                DecodedPicture picture;
                reader.DecodeEntry(reader.GetFrame(i, FrameList::Block), 1 + i % 2, picture);
            }
            reader.PrimeChannel(reader.FrameCount() - 1, FrameList::Block);
        }
    }
    reader.LoadChannel(3);
    for (int i = 0; i < std::min(reader.Count(FrameList::Channel), 6); ++i) {
        DecodedPicture picture;
        reader.DecodeEntry(reader.GetFrame(i, FrameList::Channel), 1 + i % 2, picture);
    }
    reader.LoadAudio(255);
    reader.FindAudio(reader.GetAudio(0).time, -1);
    const AudioEntry a = reader.GetAudio(reader.CurrentAudio());
    reader.ReadAudioPayload(a.FilePosition(), a.size, payload);
    // The chunk decoded to sound, as the audio reader does.
    static std::vector<std::uint8_t> pcm(kPcmBytesPerAudioChunk);
    reader.ReadAudio(a.FilePosition(), a.size, pcm.data());

    const std::shared_ptr<const CDayLists> days = mgr.PlaybackDayListsOf(mgr.CurrentDate());
    CBlockNavigator nav(mgr, *days);
    NavigationState state;
    state.dayStartMs = std::int64_t{mgr.CurrentTime()} * 1000;
    state.dayEndMs = state.dayStartMs + 86400000;
    state.playPositionMs = state.dayStartMs;
    if (reader.LoadBlock(255, 0) != 0) {
        nav.NextBlock(reader, state, 0xFFFF, 255);
        nav.PreviousBlock(reader, state, 0x00FF, 255);
    }
    static_cast<void>(CBlockNavigator::AudioPresence(reader));
    return 0;
}
