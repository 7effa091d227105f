/*
 * Connects the audio buttons' choices to the wave output player and keeps the volume. StartAudio
 * checks the view mode, the marked channel, the stop button and the channel's recordings, then
 * builds an audio chunk reader on the backup, sets it to the engine's play second and opens the
 * player with NextSecond as its source. NextSecond runs on the player's feeder thread, so
 * StopAudio stops the player before it drops the reader. The volume goes to the mixer control when
 * that has a usable range, else into m_softLevel, which NextSecond applies to each sample.
 */
#include "playback/ui/CAudioMgr.h"

#include <algorithm>

#include "data/CBackupMgr.h"
#include "data/CBlockNavigator.h"
#include "playback/AudioChunkReader.h"
#include "playback/PlaybackEngine.h"
#include "playback/ui/CPlayPanel.h"
#include "playback/ui/CVideoArea.h"
#include "playback/ui/ViewerPanels.h"
#include "skin/CSkinButton.h"

namespace orvel {

CAudioMgr::CAudioMgr(CPanelHost& host, std::unique_ptr<CMixerVolume> mixer)
    : m_host(host), m_mixer(mixer ? std::move(mixer) : OpenAlsaMixer(WaveOutPlayer::ConfiguredDevice())),
      m_player(WaveOutPlayer::ConfiguredDevice())
{
    // Without an open mixer, or with a maximum not above the minimum (0 and 0, say), m_mixerOk
    // stays false and the volume scales our own samples.
    if (m_mixer->IsOpen()) {
        m_minimum = m_mixer->Minimum();
        m_maximum = m_mixer->Maximum();
        m_mixerOk = m_maximum > m_minimum;
    }
}

CAudioMgr::~CAudioMgr()
{
    // The panels may be gone already: nobody is told.
    blockSignals(true);
    // Ends the feeder thread before the reader and m_scaled, which its source reads, are
    // destroyed.
    StopAudio();
}

void CAudioMgr::StartAudio()
{
    // StopAudio always leaves m_audioChannel at -1 and emits AudioChanged, so a start that fails
    // the checks below still refreshes the buttons.
    StopAudio();
    const CVideoArea* area = VideoAreaOf(m_host);
    const CPlayPanel* play = PlayPanelOf(m_host);
    if (!area || !play || m_host.ViewMode() != 3 || m_audioChannel >= 0)
        return;
    const int channel = area->SelectedChannel();
    const CSkinButton* stop = play->Button(CPlayPanel::kStop);
    // The selected channel must be the marked one, the stop button unlit and the channel recorded.
    if (channel != m_marked || (stop && stop->IsLit()) || !ChannelHasRecordings(m_host, channel))
        return;
    PlaybackEngine& engine = m_host.Engine();
    m_audioChannel = channel;
    // The clock lambda holds the engine by reference; the reader lives only until StopAudio drops
    // it.
    m_reader = std::make_unique<AudioChunkReader>(m_host.Backup(), [&engine] { return engine.PlayPositionMs(); });
    m_reader->OpenChannel(channel, play->PlayedFile());
    // The reader starts on the whole second of the play position: 12 345 ms gives second 12.
    m_reader->PositionAt(static_cast<std::int32_t>(engine.PlayPositionMs() / 1000));
    m_reader->StartSync();
    // Without a device Open gives 0: m_playerOpen stays false and video plays alone.
    m_playerOpen = m_player.Open([this] { return NextSecond(); }, 1) == 1;
    if (m_playerOpen)
        m_player.Restart();
    emit AudioChanged();
}

void CAudioMgr::StopAudio()
{
    if (m_audioChannel >= 0) {
        m_audioChannel = -1;
        m_player.Pause();
        m_player.Stop();
        m_playerOpen = false;
        // The reader is reset and freed only after Stop has ended the thread that calls
        // NextSecond.
        if (m_reader)
            m_reader->Reset();
        m_reader.reset();
    }
    emit AudioChanged();
}

void CAudioMgr::RequestChannel(int channel)
{
    // The mark stays even for a channel without recordings; then only the buttons are refreshed.
    m_marked = channel;
    if (ChannelHasRecordings(m_host, channel))
        StartAudio();
    else
        emit AudioChanged();
}

void CAudioMgr::UnmarkAll()
{
    m_marked = -1;
    emit AudioChanged();
}

void CAudioMgr::ChooseAudioChannel(int channel)
{
    if (channel == m_marked) {
        // The chosen button clicked again: its sound goes off.
        m_marked = -1;
        StopAudio();
        return;
    }
    m_marked = channel;
    // StartAudio plays only when the newly marked channel is the one selected in the video area.
    StopAudio();
    const CVideoArea* area = VideoAreaOf(m_host);
    if (area && channel == area->SelectedChannel())
        StartAudio();
}

void CAudioMgr::RefreshAudioPresence()
{
    // Play is stopped whenever this runs: the engine's reader is not moving.
    m_presence = m_host.Backup().IsOpen() ? CBlockNavigator::AudioPresence(m_host.Engine().Reader()) : 0;
    emit AudioChanged();
}

const std::uint8_t* CAudioMgr::NextSecond()
{
    // The feeder's thread.
    const std::uint8_t* pcm = m_reader ? m_reader->NextSecond() : nullptr;
    // The level is read once per second, so a SetVolume takes effect on the next second.
    const int level = m_softLevel.load();
    // A missing second passes on as nullptr (silence); at level 10 the reader's buffer is returned
    // uncopied.
    if (!pcm || level >= 10)
        return pcm;
    // Little-endian signed 16-bit samples are scaled by level/10 into m_scaled, truncating toward
    // zero: -2000 at level 3 gives -600. The returned buffer is overwritten by the next call.
    for (std::size_t i = 0; i + 1 < m_scaled.size(); i += 2) {
        const auto sample = static_cast<std::int16_t>(pcm[i] | (pcm[i + 1] << 8));
        const auto scaled = static_cast<std::int16_t>(sample * level / 10);
        m_scaled[i] = static_cast<std::uint8_t>(scaled & 0xff);
        m_scaled[i + 1] = static_cast<std::uint8_t>((scaled >> 8) & 0xff);
    }
    return m_scaled.data();
}

int CAudioMgr::GetVolume() const
{
    if (!m_mixerOk)
        return m_softLevel.load();
    const std::optional<long> value = m_mixer->GetVolume();
    // A failed mixer read reports level 0.
    if (!value)
        return 0;
    // The control's value maps linearly onto 0 to 10, truncated: range 0 to 65536 with value 58981
    // gives 8.99, so 8.
    return static_cast<int>(static_cast<double>(*value - m_minimum) / static_cast<double>(m_maximum - m_minimum) * 10);
}

void CAudioMgr::SetVolume(int level)
{
    level = std::clamp(level, 0, 10);
    if (!m_mixerOk) {
        m_softLevel = level;
        return;
    }
    // From the control's own minimum: not every card's range starts at 0.
    const long value = m_minimum + static_cast<long>(static_cast<double>(m_maximum - m_minimum) * 0.1 * level);
    // A range of -100 to 0 at level 7 sets -100 + 100 × 0.7 = -30.
    m_mixer->SetVolume(value);
}

} // namespace orvel
