// Presets of the instrument preset store loaded into a MIDI track's two
// instrument chains, and the program's hooks for output tracks.
#include "PresetInstrumentServices.h"

#include "CMIDITrack.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <utility>
#include <vector>

namespace
{
// A folder as the store wants it: its path with a separator at the end.
std::vector<char> FolderPrefix(const std::string& folder)
{
    std::string text = juce::File(juce::String::fromUTF8(folder.c_str())).getFullPathName().toStdString();
    if (text.empty() || text.back() != '/')
        text += '/';
    return std::vector<char>(text.begin(), text.end() + 1);
}

std::vector<char> Writable(const std::string& text) { return std::vector<char>(text.begin(), text.end() + 1); }
} // namespace

PresetInstrumentServices::PresetInstrumentServices() = default;

PresetInstrumentServices::PresetInstrumentServices(Hooks hooks) : m_hooks(std::move(hooks)) {}

bool PresetInstrumentServices::Init(const std::string& commonDataFolder, const std::string& userDataFolder,
                                    const std::string& iconFolder)
{
    const auto join = [](const std::string& folder) {
        return juce::File(juce::String::fromUTF8(folder.c_str())).getChildFile("InstPresets").getFullPathName().toStdString();
    };
    std::vector<char> system = FolderPrefix(join(commonDataFolder));
    std::vector<char> user = FolderPrefix(join(userDataFolder));
    std::vector<char> icons = FolderPrefix(iconFolder);
    m_ready = m_store.Init(system.data(), user.data(), icons.data());
    if (!m_ready)
        LogFmtA("Globals - unable to initialize Inst Preset Manager @ %s", system.data());
    return m_ready;
}

bool PresetInstrumentServices::LoadPreset(const std::string& category, const std::string& name, CMIDITrack& track,
                                          std::string& iconOut)
{
    CEffectChain* instruments = track.GetInstrumentChain();
    CEffectChain* effects = track.GetInstrumentEffectsChain();
    if (!m_ready || instruments == nullptr || effects == nullptr)
        return false;
    std::vector<char> cat = Writable(category);
    std::vector<char> preset = Writable(name);
    char icon[260] = {};
    const bool loaded =
        m_store.LoadPreset(cat.data(), preset.data(), instruments, effects, icon, track.GetEngineTrack(),
                           m_hooks.restoreControllers);
    if (loaded)
        iconOut.assign(icon, strnlen(icon, sizeof icon));
    return loaded;
}

void PresetInstrumentServices::CreateInstrumentOutputTracks(CMIDITrack& track, int instrumentIndex, bool allChannels)
{
    CEffectChain* instruments = track.GetInstrumentChain();
    if (!m_hooks.createOutputTracks || instruments == nullptr || instrumentIndex < 0 ||
        instrumentIndex >= instruments->NumEffects())
        return;
    // Only instruments with output buses have output tracks.
    if (auto* instrument = dynamic_cast<CAudioEffectV3*>(instruments->GetEffect(instrumentIndex)))
        m_hooks.createOutputTracks(track, instrument, allChannels);
}

bool PresetInstrumentServices::AddAllChannelsForInstruments()
{
    return m_hooks.addAllChannels && m_hooks.addAllChannels();
}
