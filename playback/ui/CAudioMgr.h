#pragma once
// The window's audio output: the chosen audio channel (its button marked on
// the volume panel), the channel whose sound plays now, the wave output
// player fed by an audio chunk reader on the opened backup, and the volume.
// Sound plays only in picture mode, for the current channel when its button
// is marked and play is not stopped. Without a sound device nothing plays
// and nothing waits; without a mixer control the volume scales our own
// samples.

#include <QObject>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "playback/WaveOutPlayer.h"
#include "playback/CMixerVolume.h"

namespace orvel {

class AudioChunkReader;
class CPanelHost;

class CAudioMgr : public QObject {
    Q_OBJECT
public:
    // mixer: null for the configured device's ALSA mixer.
    explicit CAudioMgr(CPanelHost& host, std::unique_ptr<CMixerVolume> mixer = nullptr);
    ~CAudioMgr() override;

    // Starts the current channel's sound when every condition holds.
    void StartAudio();
    void StopAudio();
    // The channel whose sound plays, -1 when none.
    int AudioChannel() const { return m_audioChannel; }

    // The chosen audio channel (its button marked), -1 when none.
    int MarkedChannel() const { return m_marked; }
    // Marks the channel and asks for its sound.
    void RequestChannel(int channel);
    void UnmarkAll();
    // An audio channel button clicked.
    void ChooseAudioChannel(int channel);

    // Reads which channels have sound in the engine reader's current block
    // (after a folder open, a day choice and the return from picture mode).
    void RefreshAudioPresence();
    // Bit c set when channel c has sound in the block last checked.
    std::uint16_t AudioPresence() const { return m_presence; }

    // Volume levels 0 to 10: the mixer's control when there is one, else
    // the scale of our own samples.
    int GetVolume() const;
    void SetVolume(int level);
    bool MixerOk() const { return m_mixerOk; }
    const CMixerVolume& Mixer() const { return *m_mixer; }
    // The player's state, for the window and for tests.
    bool PlayerOpen() const { return m_playerOpen; }

signals:
    // The audio buttons' state changed (marked channel or sound on or off).
    void AudioChanged();

private:
    const std::uint8_t* NextSecond();

    CPanelHost& m_host;
    std::unique_ptr<CMixerVolume> m_mixer;
    bool m_mixerOk = false;
    long m_minimum = 0;
    long m_maximum = 0;
    std::atomic<int> m_softLevel{10};
    int m_audioChannel = -1;
    int m_marked = -1;
    std::uint16_t m_presence = 0;
    bool m_playerOpen = false;
    std::unique_ptr<AudioChunkReader> m_reader;
    WaveOutPlayer m_player;
    std::array<std::uint8_t, WaveOutPlayer::kBufferBytes> m_scaled{};
};

} // namespace orvel
