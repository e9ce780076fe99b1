// How a MIDI track gets its instrument: the preset change with its undo
// record, the chooser's opening and closing with its placement, the
// instruments' editors, and removing an instrument with undo.
#include "CMIDITrack.h"

#include "MidiArmInputs.h"
#include "TrackEffectEdits.h"

#include "AudioTrackServices.h"
#include "ITrackMixerStrip.h"
#include "TrackServices.h"

#include "CProject.h"
#include "UndoSets.h"

#include "controls/GuiButton.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kChooserWidth = 750;
constexpr int kChooserHeight = 340;
constexpr int kDisplayMargin = 16;

// Every effect of a chain goes; with undo each is kept by its record, so undo
// brings back the very effects with their settings.
void EmptyChain(CMIDITrack& track, CEffectChain* chain, int chainKind, bool withUndo)
{
    if (chain == nullptr)
        return;
    for (int i = chain->NumEffects() - 1; i >= 0; --i)
    {
        if (auto* v2 = dynamic_cast<CAudioEffectV2*>(chain->GetEffect(i)))
            track.OnEffectDelete(v2, withUndo);
        if (!withUndo || !TakeOutEffectWithUndo(track, chainKind, i))
            chain->Remove(i, true, true);
    }
}
} // namespace

TInstrumentPresetBlock CMIDITrack::GetPresetBlock() const
{
    TInstrumentPresetBlock block;
    block.category = presetCategory;
    block.name = presetName;
    block.iconName = imageName;
    block.trackName = name;
    block.sourceKind = presetSourceKind;
    block.locationKind = presetLocationKind;
    return block;
}

bool CMIDITrack::ChangeSynthPreset(const char* category, const char* newPreset, int locationKind, int sourceKind,
                                   const char* icon, const char* newTrackName, bool withUndo, bool startUndoSet,
                                   bool dontLoad)
{
    const std::string cat = category != nullptr ? category : "";
    const std::string preset = newPreset != nullptr ? newPreset : "";
    const std::string givenIcon = icon != nullptr ? icon : "";
    LogFmtA("ChangeSynthPreset - %s:%s", cat.c_str(), preset.c_str());
    const TInstrumentPresetBlock before = GetPresetBlock();

    std::snprintf(presetCategory, sizeof presetCategory, "%s", cat.c_str());
    std::snprintf(presetName, sizeof presetName, "%s", preset.c_str());
    presetSourceKind = sourceKind;
    presetLocationKind = locationKind;
    if (startUndoSet)
    {
        if (!preset.empty())
            NewUndoSetNamedFor("UNDO_ChangeInstTrackPreset", preset.c_str());
        else
            NewUndoSet(TrackUndoManager(), "UNDO_ClearInstTrackPreset");
    }
    if (!dontLoad)
    {
        EmptyChain(*this, GetInstrumentChain(), kChainInstruments, withUndo);
        EmptyChain(*this, GetInstrumentEffectsChain(), kChainInstrumentEffects, withUndo);
    }

    if (nameSetByUser && name[0] == '\0')
        nameSetByUser = false;
    if (sourceKind != 5 && !nameSetByUser)
    {
        const std::string wanted = newTrackName != nullptr && newTrackName[0] != '\0' ? std::string(newTrackName)
                                   : !preset.empty()                                  ? preset
                                                                                      : LoadKeyText("DEF_MIDI_Name");
        SetName(wanted.c_str(), false);
    }

    bool result = true;
    bool loaded = false;
    std::string iconNow = givenIcon;
    IInstrumentChooser* chooser = MidiArm().chooser;
    if (sourceKind != 0 || preset.empty())
    {
        if (chooserOpen && chooser != nullptr && (locationKind == 3 || locationKind == 4 || locationKind == 6 || locationKind == 7))
            chooser->ShowPreset(*this, cat, preset, givenIcon, locationKind);
    }
    else if (!dontLoad)
    {
        IInstrumentServices* services = MidiArm().instruments;
        std::string loadedIcon;
        result = services != nullptr && services->LoadPreset(cat, preset, *this, loadedIcon);
        if (result)
        {
            loaded = true;
            if (iconNow.empty())
                iconNow = loadedIcon;
            if (chooserOpen && chooser != nullptr)
                chooser->ShowPreset(*this, cat, preset, iconNow, locationKind);
        }
        else
        {
            // A preset that did not load leaves the track's identity as it was.
            LogFmtA("ChangeSynthPreset - the preset %s:%s could not be loaded.", cat.c_str(), preset.c_str());
            std::snprintf(presetCategory, sizeof presetCategory, "%s", before.category.c_str());
            std::snprintf(presetName, sizeof presetName, "%s", before.name.c_str());
            presetSourceKind = before.sourceKind;
            presetLocationKind = before.locationKind;
            if (before.trackName != name)
                SetName(before.trackName.c_str(), false);
            iconNow = before.iconName;
        }
    }
    if (!iconNow.empty() && iconNow != imageName)
        SetIcon(iconNow.c_str(), false);

    if (withUndo)
    {
        TInstrumentPresetBlock after = GetPresetBlock();
        after.iconName = iconNow.empty() ? std::string(imageName) : iconNow;
        if (TrackUndoManager().AddUndoNode(new CPresetChangeUndo(trackID, before, after, dontLoad)) < 0)
            Log("ChangeSynthPreset - the undo record could not be added.");
    }
    if (result && loaded)
        if (IInstrumentServices* services = MidiArm().instruments)
            if (CEffectChain* chain = GetInstrumentChain())
                for (int i = 0; i < chain->NumEffects(); ++i)
                    services->CreateInstrumentOutputTracks(*this, i, services->AddAllChannelsForInstruments());
    if (IAudioTrackProject* project = AudioTracks().project)
        project->RefreshMixerPage();
    return result;
}

void CPresetChangeUndo::Apply(bool redo)
{
    auto* track = dynamic_cast<CMIDITrack*>(CTrack::FindByTrackID(m_trackID));
    if (track == nullptr)
        return;
    const TInstrumentPresetBlock& block = redo ? m_after : m_before;
    if (!redo)
    {
        // The instruments come back through their own records of the same set.
        for (CEffectChain* chain : {track->GetInstrumentChain(), track->GetInstrumentEffectsChain()})
            if (chain != nullptr)
                chain->RemoveAllEffects(true, true);
    }
    track->ChangeSynthPreset(block.category.c_str(), block.name.c_str(), block.locationKind, block.sourceKind,
                             block.iconName.c_str(), block.trackName.c_str(), false, false, redo ? m_dontLoad : true);
}

bool CMIDITrack::RemoveInstrumentWithUndo(int index)
{
    CEffectChain* chain = GetInstrumentChain();
    if (chain == nullptr || index < 0 || index >= chain->NumEffects())
        return false;
    if (auto* v2 = dynamic_cast<CAudioEffectV2*>(chain->GetEffect(index)))
        OnEffectDelete(v2, true);
    // The record keeps the instrument itself (taken out under the engine lock).
    return TakeOutEffectWithUndo(*this, kChainInstruments, index);
}

// ---- editors ----

namespace
{
void OpenEditors(CMIDITrack& track, CEffectChain* chain)
{
    IEffectEditorWindows* editors = AudioTracks().editors;
    if (editors == nullptr || chain == nullptr)
        return;
    for (int i = 0; i < chain->NumEffects(); ++i)
        if (CAudioEffect* effect = chain->GetEffect(i); effect != nullptr && effect->HasGUI())
            editors->OpenEditor(effect, &track, chain);
}

void CloseEditors(CEffectChain* chain)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || chain == nullptr)
        return;
    for (int i = 0; i < chain->NumEffects(); ++i)
        if (CAudioEffect* effect = chain->GetEffect(i); effect != nullptr && effect->HasGUI())
            mixer->SendNotification(23, effect);
}
} // namespace

void CMIDITrack::ShowInstrumentEditors() { OpenEditors(*this, GetInstrumentChain()); }
void CMIDITrack::CloseInstrumentEditors() { CloseEditors(GetInstrumentChain()); }
void CMIDITrack::ShowInstrumentEffectEditors() { OpenEditors(*this, GetInstrumentEffectsChain()); }
void CMIDITrack::CloseInstrumentEffectEditors() { CloseEditors(GetInstrumentEffectsChain()); }

// ---- the chooser ----

TTrackRect CMIDITrack::PlaceChooser(int headerLeft, int headerTop, int headerWidth, bool& newlyPlaced)
{
    newlyPlaced = false;
    TTrackRect r = chooserRect;
    if (r.left > r.right || r.top > r.bottom)
        r = TTrackRect{};
    if (r.right - r.left > 0 && r.bottom - r.top > 0)
        return r;
    const MidiArmEnvironment& env = MidiArm();
    const int left = headerLeft + headerWidth + 4;
    r = TTrackRect{left, headerTop, left + kChooserWidth, headerTop + kChooserHeight};
    chooserViewMode = 0;
    newlyPlaced = true;
    if (env.chooserHeight >= 1 && env.chooserSplit > 0.0 && env.chooserSplit < 1.0)
    {
        const int width = std::max(1, env.chooserWidth);
        const int height = env.chooserHeight;
        int x = std::clamp(r.left, env.displayLeft + kDisplayMargin,
                           std::max(env.displayLeft + kDisplayMargin, env.displayRight - kDisplayMargin - width));
        int y = std::clamp(r.top, env.displayTop + kDisplayMargin,
                           std::max(env.displayTop + kDisplayMargin, env.displayBottom - kDisplayMargin - height));
        r = TTrackRect{x, y, x + width, y + height};
        chooserViewMode = static_cast<std::uint8_t>(env.chooserShowDetails != 0 ? 1 : 0);
        chooserSplit = env.chooserSplit;
        newlyPlaced = false;
    }
    return r;
}

void CMIDITrack::ShowChangeInstrumentDialog(bool useViewMode, int viewMode)
{
    const juce::ScopedLock hold(lock);
    IInstrumentChooser* chooser = MidiArm().chooser;
    if (chooserOpen)
    {
        if (chooser != nullptr)
        {
            int left = chooserRect.left, top = chooserRect.top, right = chooserRect.right, bottom = chooserRect.bottom;
            int mode = chooserViewMode;
            std::string category = presetCategory;
            chooser->Close(*this, left, top, right, bottom, chooserSplit, mode, chooserSearch, category);
            chooserRect = TTrackRect{left, top, right, bottom};
            chooserViewMode = static_cast<std::uint8_t>(mode);
            if (chooserSearch.size() > 511)
                chooserSearch.resize(511);
            std::snprintf(presetCategory, sizeof presetCategory, "%s", category.c_str());
        }
        chooserStateKept = true;
        chooserOpen = false;
        if (instrumentButton != nullptr)
            instrumentButton->LoadSkin("instbut");
        if (mixerStrip != nullptr)
            mixerStrip->Refresh();
        return;
    }
    if (chooser == nullptr)
        return;
    int headerLeft = 0, headerTop = 0, headerWidth = 0;
    if (header != nullptr && header->isShowing())
    {
        const juce::Rectangle<int> bounds = header->getScreenBounds();
        headerLeft = bounds.getX();
        headerTop = bounds.getY();
        headerWidth = bounds.getWidth();
    }
    bool newlyPlaced = false;
    chooserRect = PlaceChooser(headerLeft, headerTop, headerWidth, newlyPlaced);
    const int mode = useViewMode ? viewMode : chooserViewMode;
    const std::string category = chooserStateKept ? std::string(presetCategory) : LoadKeyText("CSLVSP_AllPresetsCat");
    if (!chooser->Open(*this, mode, chooserRect.left, chooserRect.top, chooserRect.right, chooserRect.bottom,
                       chooserSplit, category, chooserSearch, newlyPlaced))
        return;
    chooserOpen = true;
    if (ITrackProjectServices* services = Tracks().projectServices)
        services->SelectTrack(trackNumber);
    if (instrumentButton != nullptr)
        instrumentButton->LoadSkin("instbutac");
    if (mixerStrip != nullptr)
        mixerStrip->Refresh();
}
