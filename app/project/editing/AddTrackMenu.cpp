#include "AddTrackMenu.h"

#include "EditTrackList.h"
#include "EditUndo.h"
#include "ProjectEditor.h"

#include "CPCMAudTrack.h"
#include "CTrack.h"
#include "TrackTypes.h"

#include "menus/CButtonRowComponent.h"
#include "menus/VyoPopupMenu.h"
#include "text/GuiMenuBuilders.h"
#include "text/GuiTextHelpers.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/CUndoAtom.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/KeyText.h"

#include <cstdlib>

namespace
{
const TAddTrackButton kRow1[] = {
    {14000, "NEW_TRACK_TYPE_AUDIO", "menu button: small", "menu icon: track audio"},
    {14001, "NEW_TRACK_TYPE_MIDI", "menu button: med", "menu icon: track instrument"},
    {14003, "NEW_TRACK_TYPE_VIDEO", "menu button: small", "menu icon: track video"},
};
const TAddTrackButton kRow2[] = {
    {14004, "NEW_TRACK_TYPE_FXSEND", "menu button: small", "menu icon: track send"},
    {14005, "NEW_TRACK_TYPE_SUBMIX", "menu button: small", "menu icon: track submix"},
    {14006, "NEW_TRACK_Output", "menu button: small", "menu icon: track output"},
};
const TAddTrackButton kRow3[] = {
    {14002, "NEW_TRACK_TYPE_VOCODER", "menu button: small", "menu icon: track vocoder"},
};
const TAddTrackHelp kHelp[] = {
    {40018, "help.addTracks", "adding-a-new-track"},
    {40019, "help.audioTracks", "audio-track"},
    {40020, "help.instTracks", "virtual-instrument-midi-track"},
    {40021, "help.videoTracks", "video-and-video-text-tracks"},
    {40022, "help.sendTracks", "send-tracks"},
    {40023, "help.submixTracks", "submix-track"},
    {40024, "help.outputTracks", "output-bus-track"},
    {40025, "help.vocoderTracks", "vocoder-track"},
};

constexpr const char* kVocoderEffect = "Orvendale Vocoder";
constexpr const char* kForcedCategory = "Synth - Brass";
constexpr const char* kForcedPreset = "Vocoder Saw";

// An effect inserted into a chain: undo takes it out (the record keeps it), redo puts it back.
class CChainInsertUndo : public CUndoAtom
{
public:
    CChainInsertUndo(CEffectChain* chain, CAudioEffect* effect, int position, CPCMMixer* mixer)
        : chain(chain), effect(effect), position(position), mixer(mixer)
    {
    }
    CUndoAtom* Clone() override { return new CChainInsertUndo(chain, effect, position, mixer); }
    void Apply(bool redo) override
    {
        if (mixer != nullptr)
            mixer->Lock();
        const int at = chain->GetEffectsIndex(effect);
        if (redo && at < 0)
            chain->Insert(effect, position);
        else if (!redo && at >= 0)
            chain->Detach(at);
        if (mixer != nullptr)
            mixer->Unlock();
    }

private:
    CEffectChain* chain;
    CAudioEffect* effect;
    int position;
    CPCMMixer* mixer;
};
} // namespace

int AddTrackMenuRowCount() { return 3; }

int AddTrackMenuRowSize(int row)
{
    switch (row)
    {
    case 0:
        return static_cast<int>(std::size(kRow1));
    case 1:
        return static_cast<int>(std::size(kRow2));
    case 2:
        return static_cast<int>(std::size(kRow3));
    default:
        return 0;
    }
}

const TAddTrackButton& AddTrackMenuButton(int row, int index)
{
    const TAddTrackButton* rows[] = {kRow1, kRow2, kRow3};
    return rows[row][index];
}

int AddTrackHelpCount() { return static_cast<int>(std::size(kHelp)); }

const TAddTrackHelp& AddTrackHelpItem(int index) { return kHelp[index]; }

const char* HelpTopicForMenuResult(int result)
{
    if (result < 40000 || result > 40999)
        return nullptr;
    for (const TAddTrackHelp& help : kHelp)
        if (help.item == result)
            return help.topic;
    return kHelp[0].topic;
}

CAddTrackMenu::CAddTrackMenu(CProjectEditor& editor) : m_editor(editor) {}

std::unique_ptr<VyoPopupMenu> CAddTrackMenu::BuildMenu() const
{
    auto menu = std::make_unique<VyoPopupMenu>("header_add_track");
    menu->SetStayOpenButton(true, m_bPinned, "menu pin switch");
    menu->AddSectionHeader(LoadLocalStringNoMnemonic("TrackMenu:AddZeTrack"));
    for (int r = 0; r < AddTrackMenuRowCount(); ++r)
    {
        auto* row = new CButtonRowComponent(r + 1);
        for (int b = 0; b < AddTrackMenuRowSize(r); ++b)
        {
            const TAddTrackButton& button = AddTrackMenuButton(r, b);
            const juce::String label = LoadLocalStringNoMnemonic(button.labelKey);
            if (!row->AddCommandButton(button.command, button.style, label, false, {}, {}, 0, button.icon, false, 0,
                                       nullptr))
                row->AddImageButton(button.command, button.style, label, true, false, {}, {}, 0, button.icon, false,
                                    0, nullptr);
        }
        menu->AddCustomComponent(row);
    }
    menu->AddSeparator();
    menu->AddCommandItem(14064, LoadLocalStringNoMnemonic("SHOW_FX_ON_TRACK"), {});
    menu->AddCommandItem(17028, LoadLocalStringNoMnemonic("ViewMenu:Performance"), {});
    menu->AddSeparator();
    menu->AddCommandItem(14015, LoadLocalStringNoMnemonic("TrackMenu:ShowMasterTrack"), {});
    menu->AddSeparator();
    VyoPopupMenu help("header_add_track_help");
    for (const TAddTrackHelp& item : kHelp)
    {
        help.AddItem(item.item, LoadLocalStringNoMnemonic(item.textKey), {}, true, false);
        if (item.item == kHelp[0].item)
            help.AddSeparator();
    }
    menu->AddSubMenu(LoadLocalStringNoMnemonic("Help"), &help, {}, true, false, true, juce::Uuid::null());
    return menu;
}

void CAddTrackMenu::ShowAddTrackMenu(bool atMouse)
{
    std::unique_ptr<VyoPopupMenu> menu = BuildMenu();
    const int result = m_hooks.showMenu ? m_hooks.showMenu(*menu, atMouse) : 0;
    m_bPinned = menu->GetStayOpen();
    HandleMenuResult(result);
}

void CAddTrackMenu::HandleMenuResult(int result)
{
    if (const char* topic = HelpTopicForMenuResult(result))
    {
        if (m_hooks.openHelpTopic)
            m_hooks.openHelpTopic(topic);
        return;
    }
    if (result > 0 && m_hooks.executeCommand)
        m_hooks.executeCommand(result);
}

CTrack* CAddTrackMenu::InsertVocoderTrack(int trackIndex, bool undoable)
{
    CUndoSetFreezer freezer(&m_editor.UndoManager(), LoadKeyText("UNDO_InsertVocoderTrack").c_str());
    CTrack* submix = m_editor.AddSubMixTrack(trackIndex, undoable);
    if (submix != nullptr && m_hooks.getPreference)
    {
        const std::string colour = m_hooks.getPreference("defVocoderTrackColor");
        if (!colour.empty())
            submix->SetColour(juce::Colour(static_cast<juce::uint32>(std::strtoul(colour.c_str(), nullptr, 0))),
                              true, false, true);
    }
    CTrack* carrier = m_editor.AddMIDITrack(-1, undoable);
    CTrack* modulator = m_editor.AddAudioTrack(-1, undoable);
    if (submix != nullptr)
    {
        if (modulator != nullptr)
            m_editor.MoveTrackIntoFolder(modulator, submix);
        if (carrier != nullptr)
            m_editor.MoveTrackIntoFolder(carrier, submix);
    }
    if (carrier != nullptr)
    {
        std::string category = m_hooks.getPreference ? m_hooks.getPreference("defaultVocoderPreset-Category") : "";
        std::string name = m_hooks.getPreference ? m_hooks.getPreference("defaultVocoderPreset-Name") : "";
        const bool loaded = !category.empty() && !name.empty() && m_hooks.loadInstrumentPreset &&
                            m_hooks.loadInstrumentPreset(carrier, category, name);
        if (!loaded)
        {
            LogFmtA("Vocoder Preset Didn't Load.");
            LogFmtA("Vocoder category is %s", category.c_str());
            LogFmtA("Vocoder preset name is %s", name.c_str());
            if (m_hooks.loadInstrumentPreset && m_hooks.loadInstrumentPreset(carrier, kForcedCategory, kForcedPreset))
            {
                if (m_hooks.setPreference)
                {
                    m_hooks.setPreference("defaultVocoderPreset-Category", kForcedCategory);
                    m_hooks.setPreference("defaultVocoderPreset-Name", kForcedPreset);
                }
            }
            else
                LogFmtA("Failed to force-load instrument preset Vocoder Saw");
        }
    }
    if (submix != nullptr)
        submix->SetName(LoadKeyText("Vocoder_Submix").substr(0, 127).c_str(), undoable);
    if (carrier != nullptr)
        carrier->SetName(LoadKeyText("Vocoder_Carrier").substr(0, 127).c_str(), undoable);
    if (modulator != nullptr)
    {
        modulator->SetName(LoadKeyText("Vocoder_Modulator").substr(0, 127).c_str(), undoable);
        modulator->SetVolume(0.0, undoable);
        modulator->SetMonitoring(true, undoable);
    }
    CEffectChain* chain = carrier != nullptr ? carrier->GetEffectChain() : nullptr;
    CAudioEffect* effect = chain != nullptr && m_hooks.loadEffect ? m_hooks.loadEffect(kVocoderEffect) : nullptr;
    if (effect != nullptr)
    {
        if (m_mixer != nullptr)
            m_mixer->Lock();
        const int position = chain->NumEffects();
        chain->Insert(effect, position);
        if (undoable)
            m_editor.UndoManager().AddUndoNode(new CChainInsertUndo(chain, effect, position, m_mixer));
        if (modulator != nullptr && m_hooks.setEffectSidechain)
            m_hooks.setEffectSidechain(effect, carrier, modulator);
        if (m_mixer != nullptr)
            m_mixer->Unlock();
        if (m_hooks.queueTrackRefresh)
            m_hooks.queueTrackRefresh(carrier);
    }
    if (submix != nullptr)
    {
        m_editor.SelectTrack(m_editor.TrackList().IndexOfTrack(submix), true, -1, true, false);
        if (undoable)
            m_editor.UndoManager().AddUndoNode(new CTrackSelectionUndo(m_editor, m_editor.GetSelectedTrackIDs(),
                                                                      m_editor.GetCurrentTrackID(), true));
    }
    return submix;
}

void CAddTrackMenu::CreateInstrumentOutputTracks(CTrack* instrumentTrack, CAudioEffectV3* instrument, bool create,
                                                 bool undoable)
{
    if (instrumentTrack == nullptr || instrument == nullptr)
        return;
    const int buses = instrument->GetNumOutputBussesAvailable();
    if (buses <= 0)
        return;
    if (m_hooks.waitCursor)
        m_hooks.waitCursor(true);
    if (m_hooks.expandTrack)
        m_hooks.expandTrack(instrumentTrack, true, undoable);
    if (create)
    {
        for (int i = 0; i < buses; ++i)
        {
            char name[256] = {};
            bool stereo = false, inUse = false;
            const bool queried = instrument->QueryOutputBus(i, name, stereo, inUse);
            if (!queried && instrument->GetSubTrack(i) == nullptr)
                continue; // no such bus
            CTrack* output =
                m_hooks.addInstrumentOutputTrack ? m_hooks.addInstrumentOutputTrack(instrumentTrack, instrument, i) : nullptr;
            if (output == nullptr)
                continue;
            m_editor.MoveTrackIntoFolder(output, instrumentTrack);
            std::string text = queried ? std::string(name) : std::string();
            if (!queried)
            {
                char fallback[300] = {};
                std::snprintf(fallback, sizeof fallback, "%s %i", instrument->GetEffectName(), i + 1);
                text = fallback;
            }
            output->SetName(text.substr(0, 127).c_str(), undoable);
        }
    }
    else
    {
        // Downward: a deletion does not move the buses still to visit.
        for (int i = buses - 1; i >= 0; --i)
        {
            if (m_mixer != nullptr)
                m_mixer->Lock();
            if (!instrument->GetDisabledOutput(i))
                instrument->DeleteOutputBus(i, true);
            if (m_mixer != nullptr)
                m_mixer->Unlock();
        }
    }
    if (m_hooks.waitCursor)
        m_hooks.waitCursor(false);
    m_editor.ScrollTrackIntoView(instrumentTrack);
}
