/*
 * Opens ALSA's simple mixer on one device and keeps a single control: the first of "Master" and
 * "PCM" that has a playback volume, with its range read once at construction. If opening,
 * attaching, registering or loading fails, or neither control fits, no control is kept. IsOpen is
 * then false, the bounds read -1, GetVolume returns nothing and SetVolume does nothing.
 */
#include "playback/CMixerVolume.h"

#include <alsa/asoundlib.h>

namespace orvel {

namespace {

class CAlsaMixer : public CMixerVolume {
public:
    explicit CAlsaMixer(const std::string& device)
    {
        if (snd_mixer_open(&m_mixer, 0) < 0)
            return;
        if (snd_mixer_attach(m_mixer, device.c_str()) < 0 || snd_mixer_selem_register(m_mixer, nullptr, nullptr) < 0 ||
            snd_mixer_load(m_mixer) < 0)
            return;
        // Master is tried before PCM. A found element without a playback volume is dropped so the
        // next name is tried, which leaves m_element null when neither fits.
        for (const char* name : {"Master", "PCM"}) {
            snd_mixer_selem_id_t* id = nullptr;
            snd_mixer_selem_id_alloca(&id);
            snd_mixer_selem_id_set_name(id, name);
            m_element = snd_mixer_find_selem(m_mixer, id);
            if (m_element && snd_mixer_selem_has_playback_volume(m_element))
                break;
            m_element = nullptr;
        }
        if (m_element)
            snd_mixer_selem_get_playback_volume_range(m_element, &m_minimum, &m_maximum);
    }
    ~CAlsaMixer() override
    {
        // The handle is also closed when attach, register or load failed, since opening had
        // already set it.
        if (m_mixer)
            snd_mixer_close(m_mixer);
    }
    CAlsaMixer(const CAlsaMixer&) = delete;
    CAlsaMixer& operator=(const CAlsaMixer&) = delete;

    // A control whose range has no width also counts as unopened, so SetVolume cannot write to it.
    bool IsOpen() const override { return m_element != nullptr && m_maximum > m_minimum; }
    long Minimum() const override { return IsOpen() ? m_minimum : -1; }
    long Maximum() const override { return IsOpen() ? m_maximum : -1; }
    std::optional<long> GetVolume() const override
    {
        long value = 0;
        // Only the front-left channel is read.
        if (!IsOpen() || snd_mixer_selem_get_playback_volume(m_element, SND_MIXER_SCHN_FRONT_LEFT, &value) < 0)
            return std::nullopt;
        return value;
    }
    void SetVolume(long value) override
    {
        if (IsOpen() && value >= m_minimum && value <= m_maximum)
            snd_mixer_selem_set_playback_volume_all(m_element, value);
    }

private:
    snd_mixer_t* m_mixer = nullptr;
    snd_mixer_elem_t* m_element = nullptr;
    long m_minimum = -1;
    long m_maximum = -1;
};

} // namespace

std::unique_ptr<CMixerVolume> OpenAlsaMixer(const std::string& device) { return std::make_unique<CAlsaMixer>(device); }

} // namespace orvel
