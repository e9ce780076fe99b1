#include "tonehub/mixer/PlaybackMixerControl.h"

#include "fileutil/Log.h"
#include "platform/audio/mixerdevice.h"
#include "platform/audio/pcm.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

PlaybackMixerControl::PlaybackMixerControl(int waveOutDevice, HWND__*)
{
    const auto devices = pv::audio::ListPcmDevices(false);
    if (waveOutDevice >= 0 && static_cast<size_t>(waveOutDevice) < devices.size())
        mMixer = pv::audio::OpenMixerDevice(devices[static_cast<size_t>(waveOutDevice)].id);
    if (!mMixer)
    {
        LogFmtA("ERROR : mixerOpen result = %x", 2u);
        return;
    }
    Log("mixerOpen result = success");
    PopulateMixerData();
}

PlaybackMixerControl::~PlaybackMixerControl() = default;

void PlaybackMixerControl::PopulateMixerData()
{
    Log("PlaybackMixerControl::PopulateMixerData() - enter");
    const std::vector<pv::audio::MixerElement>& elements = mMixer->Elements();
    std::vector<int> sources;
    for (size_t e = 0; e < elements.size(); ++e)
        if (!elements[e].capture && elements[e].items.empty() && (elements[e].hasVolume || elements[e].hasSwitch))
            sources.push_back(static_cast<int>(e));
    bool hasFader = false;
    for (int e : sources)
        hasFader = hasFader || elements[static_cast<size_t>(e)].hasVolume;
    if (!hasFader)
        return;
    mRecords = std::make_unique<PlaybackFaderInformation[]>(sources.size());
    mNumRecords = 0;
    LogFmtA("Number of playback sources found: %i", static_cast<int>(sources.size()));
    for (int e : sources)
    {
        const pv::audio::MixerElement& m = elements[static_cast<size_t>(e)];
        const int controls = (m.hasVolume ? 1 : 0) + (m.hasSwitch ? 1 : 0);
        const std::uint32_t type = strncasecmp(m.name.c_str(), "PCM", 3) == 0 ? mixerids::kSourceWaveOut
                                                                              : mixerids::kSourceUndefined;
        LogFmtA("Mixer Line %i: name: %s, ID: %i, componentType: %i, cControls: %i", e, m.name.c_str(),
                static_cast<int>(mixerids::Line(e)), static_cast<int>(type), controls);
        LogFmtA("PlaybackMixerControl::PopulateMixerData() - mixerControls.cControls == %d ", controls);
        if (!m.hasVolume)
        {
            LogFmtA("Volume line %i: Volume control %i {%s} is a switch, control type = %i.  Adding to list.", e, 0,
                    m.name.c_str(), 0x20010002);
            continue;
        }
        PlaybackFaderInformation& r = mRecords[static_cast<size_t>(mNumRecords++)];
        r = PlaybackFaderInformation{};
        r.faderControlID = mixerids::Volume(e);
        r.lineID = mixerids::Line(e);
        r.channels = m.channels;
        r.componentType = type;
        std::strncpy(r.name, m.name.c_str(), sizeof(r.name) - 1);
        LogFmtA("Volume line %i: Volume control %i {%s} is a fader, control type = %i.  Adding to list.", e, 0,
                m.name.c_str(), static_cast<int>(mixerids::kVolumeControlType));
        if (m.hasSwitch)
        {
            r.muteControlID = mixerids::Switch(e);
            LogFmtA("Volume line %i: Volume control %i {%s} is a switch, control type = %i.  Adding to list.", e, 1,
                    m.name.c_str(), 0x20010002);
        }
    }
    Log("PlaybackMixerControl::PopulateMixerData() - exit");
}

PlaybackFaderInformation* PlaybackMixerControl::FindFader(int faderControlID)
{
    for (int i = 0; i < mNumRecords; ++i)
        if (mRecords[static_cast<size_t>(i)].faderControlID == static_cast<std::uint32_t>(faderControlID))
            return &mRecords[static_cast<size_t>(i)];
    return nullptr;
}

bool PlaybackMixerControl::GetVolumes(int faderControlID, int* left, int* right)
{
    const PlaybackFaderInformation* record = FindFader(faderControlID);
    std::vector<unsigned> values;
    if (record == nullptr || !mMixer || !mMixer->GetVolume(mixerids::ElementOf(record->faderControlID), values) ||
        values.empty())
        return false;
    if (left)
        *left = static_cast<int>(values[0]);
    if (right)
        *right = static_cast<int>(record->channels == 1 || values.size() < 2 ? values[0] : values[1]);
    return true;
}

bool PlaybackMixerControl::SetVolumes(int faderControlID, int left, int right)
{
    const PlaybackFaderInformation* record = FindFader(faderControlID);
    if (record == nullptr || !mMixer)
        return false;
    std::vector<unsigned> values{static_cast<unsigned>(std::max(0, left))};
    if (record->channels > 1)
        values.push_back(static_cast<unsigned>(std::max(0, right)));
    return mMixer->SetVolume(mixerids::ElementOf(record->faderControlID), values);
}

bool PlaybackMixerControl::GetMute(int muteControlID, bool* muted)
{
    if (muteControlID <= 0 || !mMixer || muted == nullptr)
        return false;
    for (int i = 0; i < mNumRecords; ++i)
        if (mRecords[static_cast<size_t>(i)].muteControlID == static_cast<std::uint32_t>(muteControlID))
        {
            bool sounding = false;
            if (!mMixer->GetSwitch(mixerids::ElementOf(static_cast<std::uint32_t>(muteControlID)), sounding))
                return false;
            *muted = !sounding;
            return true;
        }
    return false;
}

bool PlaybackMixerControl::SetMute(int muteControlID, bool muted)
{
    if (muteControlID <= 0 || !mMixer)
        return false;
    for (int i = 0; i < mNumRecords; ++i)
        if (mRecords[static_cast<size_t>(i)].muteControlID == static_cast<std::uint32_t>(muteControlID))
            return mMixer->SetSwitch(mixerids::ElementOf(static_cast<std::uint32_t>(muteControlID)), !muted);
    return false;
}

void PlaybackMixerControl::SetActiveInput(int faderControlID)
{
    if (FindFader(faderControlID) == nullptr || mSelectorID == 0 || mSelectorItems == 0)
        return;
}
