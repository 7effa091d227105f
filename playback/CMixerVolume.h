#pragma once
// The sound card's output volume: ALSA's simple mixer on the configured
// device, its "Master" control, else its "PCM" control. Without either (or
// without a card) it stays unopened and every call does nothing.

#include <memory>
#include <optional>
#include <string>

namespace orvel {

class CMixerVolume {
public:
    virtual ~CMixerVolume() = default;
    virtual bool IsOpen() const = 0;
    virtual long Minimum() const = 0;
    virtual long Maximum() const = 0;
    // The value of the control's first channel; none without a control.
    virtual std::optional<long> GetVolume() const = 0;
    // Every channel of the control; a value outside the bounds changes nothing.
    virtual void SetVolume(long value) = 0;
};

// The ALSA mixer of an ALSA PCM name ("default", "hw:1", ...).
std::unique_ptr<CMixerVolume> OpenAlsaMixer(const std::string& device);

} // namespace orvel
