// The level controls of a PCM device's card (ALSA's simple mixer): volume
// faders, switches and enumerated input selectors. Levels are 0 to 65535.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace pv::audio
{
struct MixerElement
{
    std::string name;
    bool capture = false; // a capture control (else playback)
    unsigned channels = 0;
    bool hasVolume = false;
    bool hasSwitch = false;          // playback: on = sounding; capture: on = recording
    std::vector<std::string> items;  // an enumerated control (an input selector)
};

class MixerDevice
{
public:
    virtual ~MixerDevice() = default;
    virtual std::string Name() = 0;
    virtual const std::vector<MixerElement>& Elements() = 0;
    // `values` holds one level per channel of the element.
    virtual bool GetVolume(int element, std::vector<unsigned>& values) = 0;
    virtual bool SetVolume(int element, const std::vector<unsigned>& values) = 0;
    virtual bool GetSwitch(int element, bool& on) = 0;
    virtual bool SetSwitch(int element, bool on) = 0;
    virtual bool GetItem(int element, unsigned& item) = 0;
    virtual bool SetItem(int element, unsigned item) = 0;
};

// The controls of the card behind a PCM device id; null when it has none.
std::unique_ptr<MixerDevice> OpenMixerDevice(const std::string& pcmId);
// Replaces how devices are opened (null restores ALSA's); for tests.
using MixerDeviceFactory = std::unique_ptr<MixerDevice> (*)(const std::string& pcmId);
void SetMixerDeviceFactory(MixerDeviceFactory factory);
// The control name of the card behind a PCM id ("hw:CARD=x", "hw:0", "default"), empty when none.
std::string MixerNameForPcm(const std::string& pcmId);
} // namespace pv::audio
