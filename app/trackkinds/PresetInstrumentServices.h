// The program's instrument services: presets come from the instrument preset
// store ("InstPresets" under the common and the per-user data folders), the
// instrument output tracks and the preference come through the program's hooks.
#pragma once

#include "MidiArmInputs.h"

#include "tonehub/effects/InstPresetManager.h"

#include <functional>
#include <string>

class CAudioEffectV3;

class PresetInstrumentServices : public IInstrumentServices
{
public:
    struct Hooks
    {
        // Creates the output tracks of an instrument of the track (all its channels, or the first pair).
        std::function<void(CMIDITrack&, CAudioEffectV3*, bool allChannels)> createOutputTracks;
        // "bAddAllChannelsForVSTis".
        std::function<bool()> addAllChannels;
        // Restores the parameter controllers a preset stored for an effect (none: they are not restored).
        InstPresetControllerCallback restoreControllers = nullptr;
    };

    PresetInstrumentServices();
    explicit PresetInstrumentServices(Hooks hooks);

    // The store's folders: "<common>InstPresets/" (shipped presets), "<user>InstPresets/"
    // (the user's) and the folder of the presets' icons. False (logged) when the
    // user's folder cannot be made.
    bool Init(const std::string& commonDataFolder, const std::string& userDataFolder, const std::string& iconFolder);
    bool IsReady() const { return m_ready; }
    InstPresetManager& Store() { return m_store; }

    bool LoadPreset(const std::string& category, const std::string& name, CMIDITrack& track,
                    std::string& iconOut) override;
    void CreateInstrumentOutputTracks(CMIDITrack& track, int instrumentIndex, bool allChannels) override;
    bool AddAllChannelsForInstruments() override;

private:
    Hooks m_hooks;
    InstPresetManager m_store;
    bool m_ready = false;
};
