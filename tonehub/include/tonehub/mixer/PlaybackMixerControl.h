// The level controls of a playback device's card: its sources with their
// volume faders and mute switches. Levels are 0 to 65535.
#pragma once

#include "tonehub/mixer/RecordMixerControl.h"

#include <cstdint>
#include <memory>

struct PlaybackFaderInformation
{
    std::uint32_t faderControlID;
    std::uint32_t muteControlID;
    char name[64];
    std::uint32_t channels;
    std::uint32_t componentType;
    std::uint32_t lineID;
};

class PlaybackMixerControl
{
public:
    PlaybackMixerControl(int waveOutDevice, HWND__* window);
    virtual ~PlaybackMixerControl();
    PlaybackMixerControl(const PlaybackMixerControl&) = delete;
    PlaybackMixerControl& operator=(const PlaybackMixerControl&) = delete;

    bool GetVolumes(int faderControlID, int* left, int* right);
    bool SetVolumes(int faderControlID, int left, int right);
    bool GetMute(int muteControlID, bool* muted);
    bool SetMute(int muteControlID, bool muted);
    // There is no selector among playback sources: nothing happens.
    void SetActiveInput(int faderControlID);

    int NumRecords() const { return mNumRecords; }
    const PlaybackFaderInformation* Record(int index) const
    {
        return index >= 0 && index < mNumRecords ? &mRecords[index] : nullptr;
    }

private:
    void PopulateMixerData();
    PlaybackFaderInformation* FindFader(int faderControlID);

    std::unique_ptr<PlaybackFaderInformation[]> mRecords;
    int mNumRecords = 0;
    std::unique_ptr<pv::audio::MixerDevice> mMixer;
    std::uint32_t mSelectorID = 0;
    int mSelectorItems = 0;
};
