#include "platform/audio/mixerdevice.h"

#include "platform/audio/pcm.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>

namespace pv::audio
{
namespace
{
std::atomic<MixerDeviceFactory> gFactory{nullptr};

class AlsaMixerDevice : public MixerDevice
{
public:
    ~AlsaMixerDevice() override
    {
        if (mMixer)
            snd_mixer_close(mMixer);
    }

    bool Open(const std::string& name)
    {
        mName = name;
        if (snd_mixer_open(&mMixer, 0) < 0)
        {
            mMixer = nullptr;
            return false;
        }
        if (snd_mixer_attach(mMixer, name.c_str()) < 0 || snd_mixer_selem_register(mMixer, nullptr, nullptr) < 0 ||
            snd_mixer_load(mMixer) < 0)
            return false;
        snd_ctl_t* ctl = nullptr;
        if (snd_ctl_open(&ctl, name.c_str(), 0) >= 0)
        {
            snd_ctl_card_info_t* info = nullptr;
            snd_ctl_card_info_alloca(&info);
            if (snd_ctl_card_info(ctl, info) >= 0)
                mName = snd_ctl_card_info_get_name(info);
            snd_ctl_close(ctl);
        }
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(mMixer); e != nullptr; e = snd_mixer_elem_next(e))
        {
            if (!snd_mixer_selem_is_active(e))
                continue;
            const std::string elementName = snd_mixer_selem_get_name(e);
            if (snd_mixer_selem_is_enumerated(e))
            {
                MixerElement m;
                m.name = elementName;
                m.capture = snd_mixer_selem_is_enum_capture(e) != 0 || elementName.find("Capture") != std::string::npos ||
                            elementName.find("Input") != std::string::npos;
                m.channels = 1;
                const int count = snd_mixer_selem_get_enum_items(e);
                for (int i = 0; i < count; ++i)
                {
                    char text[64] = {};
                    snd_mixer_selem_get_enum_item_name(e, static_cast<unsigned>(i), sizeof(text) - 1, text);
                    m.items.emplace_back(text);
                }
                Add(m, e);
                continue;
            }
            if (snd_mixer_selem_has_playback_volume(e) || snd_mixer_selem_has_playback_switch(e))
            {
                MixerElement m;
                m.name = elementName;
                m.capture = false;
                m.hasVolume = snd_mixer_selem_has_playback_volume(e) != 0;
                m.hasSwitch = snd_mixer_selem_has_playback_switch(e) != 0;
                m.channels = snd_mixer_selem_is_playback_mono(e) ? 1 : 2;
                Add(m, e);
            }
            if (snd_mixer_selem_has_capture_volume(e) || snd_mixer_selem_has_capture_switch(e))
            {
                MixerElement m;
                m.name = elementName;
                m.capture = true;
                m.hasVolume = snd_mixer_selem_has_capture_volume(e) != 0;
                m.hasSwitch = snd_mixer_selem_has_capture_switch(e) != 0;
                m.channels = snd_mixer_selem_is_capture_mono(e) ? 1 : 2;
                Add(m, e);
            }
        }
        return !mElements.empty();
    }

    std::string Name() override { return mName; }
    const std::vector<MixerElement>& Elements() override { return mElements; }

    bool GetVolume(int element, std::vector<unsigned>& values) override
    {
        snd_mixer_elem_t* e = Handle(element);
        if (e == nullptr || !mElements[static_cast<size_t>(element)].hasVolume)
            return false;
        const bool capture = mElements[static_cast<size_t>(element)].capture;
        long low = 0;
        long high = 0;
        (capture ? snd_mixer_selem_get_capture_volume_range : snd_mixer_selem_get_playback_volume_range)(e, &low, &high);
        values.assign(mElements[static_cast<size_t>(element)].channels, 0);
        for (size_t c = 0; c < values.size(); ++c)
        {
            long v = 0;
            const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
            if ((capture ? snd_mixer_selem_get_capture_volume : snd_mixer_selem_get_playback_volume)(e, channel, &v) < 0)
                return false;
            values[c] = high > low ? static_cast<unsigned>((v - low) * 65535 / (high - low)) : 0;
        }
        return true;
    }

    bool SetVolume(int element, const std::vector<unsigned>& values) override
    {
        snd_mixer_elem_t* e = Handle(element);
        if (e == nullptr || !mElements[static_cast<size_t>(element)].hasVolume || values.empty())
            return false;
        const bool capture = mElements[static_cast<size_t>(element)].capture;
        long low = 0;
        long high = 0;
        (capture ? snd_mixer_selem_get_capture_volume_range : snd_mixer_selem_get_playback_volume_range)(e, &low, &high);
        for (size_t c = 0; c < values.size() && c < mElements[static_cast<size_t>(element)].channels; ++c)
        {
            const long v = low + static_cast<long>(std::min(values[c], 65535u)) * (high - low) / 65535;
            const auto channel = static_cast<snd_mixer_selem_channel_id_t>(c);
            if ((capture ? snd_mixer_selem_set_capture_volume : snd_mixer_selem_set_playback_volume)(e, channel, v) < 0)
                return false;
        }
        return true;
    }

    bool GetSwitch(int element, bool& on) override
    {
        snd_mixer_elem_t* e = Handle(element);
        if (e == nullptr || !mElements[static_cast<size_t>(element)].hasSwitch)
            return false;
        int value = 0;
        const bool capture = mElements[static_cast<size_t>(element)].capture;
        if ((capture ? snd_mixer_selem_get_capture_switch : snd_mixer_selem_get_playback_switch)(
                e, SND_MIXER_SCHN_FRONT_LEFT, &value) < 0)
            return false;
        on = value != 0;
        return true;
    }

    bool SetSwitch(int element, bool on) override
    {
        snd_mixer_elem_t* e = Handle(element);
        if (e == nullptr || !mElements[static_cast<size_t>(element)].hasSwitch)
            return false;
        const bool capture = mElements[static_cast<size_t>(element)].capture;
        return (capture ? snd_mixer_selem_set_capture_switch_all : snd_mixer_selem_set_playback_switch_all)(e, on ? 1 : 0) >=
               0;
    }

    bool GetItem(int element, unsigned& item) override
    {
        snd_mixer_elem_t* e = Handle(element);
        if (e == nullptr || mElements[static_cast<size_t>(element)].items.empty())
            return false;
        return snd_mixer_selem_get_enum_item(e, SND_MIXER_SCHN_FRONT_LEFT, &item) >= 0;
    }

    bool SetItem(int element, unsigned item) override
    {
        snd_mixer_elem_t* e = Handle(element);
        if (e == nullptr || item >= mElements[static_cast<size_t>(element)].items.size())
            return false;
        return snd_mixer_selem_set_enum_item(e, SND_MIXER_SCHN_FRONT_LEFT, item) >= 0;
    }

private:
    void Add(const MixerElement& element, snd_mixer_elem_t* handle)
    {
        mElements.push_back(element);
        mHandles.push_back(handle);
    }

    snd_mixer_elem_t* Handle(int element)
    {
        if (element < 0 || static_cast<size_t>(element) >= mHandles.size())
            return nullptr;
        snd_mixer_handle_events(mMixer);
        return mHandles[static_cast<size_t>(element)];
    }

    snd_mixer_t* mMixer = nullptr;
    std::string mName;
    std::vector<MixerElement> mElements;
    std::vector<snd_mixer_elem_t*> mHandles;
};
} // namespace

std::string MixerNameForPcm(const std::string& pcmId)
{
    if (pcmId.empty() || pcmId == kNullPcmId)
        return {};
    const size_t card = pcmId.find("CARD=");
    if (card != std::string::npos)
    {
        const size_t end = pcmId.find(',', card);
        return "hw:" + pcmId.substr(card, end == std::string::npos ? std::string::npos : end - card);
    }
    const size_t colon = pcmId.find(':');
    if (colon != std::string::npos && colon + 1 < pcmId.size() &&
        std::isdigit(static_cast<unsigned char>(pcmId[colon + 1])))
    {
        size_t end = colon + 1;
        while (end < pcmId.size() && std::isdigit(static_cast<unsigned char>(pcmId[end])))
            ++end;
        return "hw:" + pcmId.substr(colon + 1, end - colon - 1);
    }
    if (pcmId == "default" || pcmId == "sysdefault")
        return "default";
    return {};
}

std::unique_ptr<MixerDevice> OpenMixerDevice(const std::string& pcmId)
{
    if (MixerDeviceFactory factory = gFactory.load())
        return factory(pcmId);
    const std::string name = MixerNameForPcm(pcmId);
    if (name.empty())
        return nullptr;
    auto device = std::make_unique<AlsaMixerDevice>();
    if (!device->Open(name))
        return nullptr;
    return device;
}

void SetMixerDeviceFactory(MixerDeviceFactory factory)
{
    gFactory.store(factory);
}
} // namespace pv::audio
