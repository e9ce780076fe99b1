// The MIDI track in the project file: the fixed "TrkM" record (2464 bytes,
// version 1.6 written, read from 1.0) and the sub-chunks after it: take lanes
// ("LanI" with their channel), sends ("SenI"), envelopes ("TEnv"), the three
// chains ("EfxL" track effects, "EisL" instruments, "Eifx" instrument
// effects), the clips (LIST "ClpM", last to first) and the automation lanes.
#include "CMIDITrack.h"

#include "FXSendTrackRecord.h"
#include "MidiArmInputs.h"
#include "TrackChunkRecord.h"

#include "AudioTrackServices.h"
#include "CLane.h"
#include "IAutomationLane.h"
#include "TrackServices.h"

#include "CMIDIClip.h"
#include "ClipServices.h"
#include "MidiClipServices.h"
#include "ProjectEffectChain.h"
#include "ProjectFile.h"

#include "text/GuiUtilities.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/tempo/CTrackEnvelope.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
constexpr DWORD kMidiTrackChunkID = MakeChunkID('T', 'r', 'k', 'M');
constexpr DWORD kLaneChunkID = MakeChunkID('L', 'a', 'n', 'I');
constexpr DWORD kTrackEffectsList = MakeChunkID('E', 'f', 'x', 'L');
constexpr DWORD kInstrumentList = MakeChunkID('E', 'i', 's', 'L');
constexpr DWORD kInstrumentEffectsList = MakeChunkID('E', 'i', 'f', 'x');
constexpr std::size_t kRecordSize = 2464;
constexpr std::size_t kLaneSize = 36;
constexpr double kVersion = 1.6;
constexpr int kMaxLanes = 256;
constexpr int kMaxClips = 1000000;
constexpr int kMaxAutomationLanes = 100000;

// Offsets of the "TrkM" record.
enum : std::size_t
{
    oClipCount = 8, oName = 12, oIcon = 268, oVolume = 528, oPan = 536, oMuted = 544, oSoloed = 545,
    oEngineArmed = 546, oEngineDevice = 548, oEngineChannel = 552, oColour = 556, oSelected = 560, oHeight = 564,
    oPresetCategory = 568, oPresetName = 828, oIconAgain = 1088, oPresetSource = 1604, oChooserViewMode = 1612,
    oFrozen = 1624, oFrozenPath = 1625, oInputChannel = 1888, oHasVolumeEnv = 1892, oHasPanEnv = 1893,
    oSendEnvelopeCount = 1896, oLaneKind = 1900, oLaneEffect = 1904, oLaneTarget = 1908, oEffectCount = 1912,
    oLanesShown = 1916, oLanesHeight = 1920, oEqLow = 1928, oEqMid = 1936, oEqHigh = 1944, oWindowOpen = 1952,
    oWindowLeft = 1956, oWindowTop = 1960, oChooserOpen = 1964, oChooserLeft = 1968, oChooserTop = 1972,
    oChooserOpenViewMode = 1976, oSendCount = 1980, oWindowRight = 1984, oWindowBottom = 1988, oChooserRight = 1992,
    oChooserBottom = 1996, oDestinationKind = 2000, oDestinationNumber = 2004, oHasParent = 2008,
    oParentNumber = 2012, oExpanded = 2016, oRecordMode = 2020, oOldLaneCount = 2024, oDrumMapName = 2028,
    oHasMidiSource = 2092, oMidiSource = 2096, oCarried = 2100, oHiddenInMixer = 2104, oLaneCount = 2108,
    oInputDevice = 2112, oNamedByUser = 2116, oIconByUser = 2117, oDeviceName = 2118, oTrackID = 2184,
    oChooserSplit = 2192, oAutomationLaneCount = 2200, oVolumeLocked = 2204, oPanLocked = 2205,
    oPresetLocation = 2208, oParentID = 2212, oHasMuteEnv = 2216, oHasSoloEnv = 2217, oGroup = 2224,
    oEngineTrackID = 2232, oArmedForPerformance = 2236, oRecordQuantize = 2240, oPreamp = 2248, oCompressor = 2256,
    oPeqLowGain = 2272, oPeqLowFrequency = 2280, oPeqLowShelf = 2288, oPeqMid1Gain = 2296, oPeqMid1Frequency = 2304,
    oPeqMid1Q = 2312, oPeqMid2Gain = 2320, oPeqMid2Frequency = 2328, oPeqMid2Q = 2336, oPeqHighGain = 2344,
    oPeqHighFrequency = 2352, oPeqHighShelf = 2360, oCompressorOn = 2361, oPreampOn = 2362, oPeqOn = 2363,
    oGainDb = 2368, oScaleSnap = 2376, oFromEffect = 2377, oEffectID = 2380, oChannelOptions = 2384,
};

// 0 volume, 1 pan, 2 mute, 3 solo.
CTrackEnvelope* EngineEnvelope(CPCMMixer* mixer, CPCMTrack* engine, int which)
{
    switch (which)
    {
    case 0: return mixer->GetVolumeAutomation(engine);
    case 1: return mixer->GetPanAutomation(engine);
    case 2: return mixer->GetMuteAutomation(engine);
    default: return mixer->GetSoloAutomation(engine);
    }
}

bool EnvelopePresent(CTrackEnvelope* envelope)
{
    return envelope != nullptr && envelope->HasBeenEdited();
}

int IndexIn(CPCMTrack* bus, int count, CPCMTrack* (CPCMMixer::*at)(int) const, CPCMMixer* mixer)
{
    for (int i = 0; i < count; ++i)
        if ((mixer->*at)(i) == bus)
            return i;
    return -1;
}

int TotalEffects(CMIDITrack& track)
{
    int n = 0;
    for (int i = 0; i < 3; ++i)
        if (CEffectChain* chain = track.GetChainByIndex(i))
            n += chain->NumEffects();
    return n;
}

bool ReadChain(CRIFF* riff, CEffectChain* chain, DWORD listType, CPCMTrack* engine, int chainKind)
{
    if (chain == nullptr)
        return false;
    EffectChainLoad load;
    load.track = engine;
    load.automation = engine->GetAutomationList();
    load.chainKind = chainKind;
    load.instrument = chainKind == 1;
    std::vector<std::string> errors;
    load.errorLog = &errors;
    if (!LoadEffectChain(riff, chain, listType, load))
        return false;
    for (const std::string& text : errors)
        if (ITrackLoadErrorLog* log = TrackLoadErrorLog())
            log->AddMessage(text);
    return true;
}
} // namespace

// ---- saving ----

bool CMIDITrack::Save(CRIFF* riff)
{
    return SaveAs(riff, false);
}

void CMIDITrack::SwitchEffectsForSave(bool preFreeze)
{
    // A frozen track writes each effect as it was before the freeze.
    auto apply = [preFreeze](CEffectChain* chain, const std::vector<bool>& states) {
        if (chain == nullptr)
            return;
        for (int i = 0; i < chain->NumEffects(); ++i)
            if (CAudioEffect* effect = chain->GetEffect(i))
                effect->setActive(preFreeze && i < static_cast<int>(states.size()) ? states[static_cast<std::size_t>(i)]
                                                                                   : false);
    };
    std::vector<bool> trackStates;
    for (int i = 0; i < frozenEffectStates.NumNodes(); ++i)
        trackStates.push_back(reinterpret_cast<std::intptr_t>(frozenEffectStates.Index(i)) != 0);
    apply(GetEffectChain(), trackStates);
    apply(GetInstrumentChain(), frozenInstrumentStates);
    apply(GetInstrumentEffectsChain(), frozenInstrumentEffectStates);
}

bool CMIDITrack::SaveAs(CRIFF* riff, bool asTemplate)
{
    if (!BeginTrackSave(riff, "CMIDITrack", *this))
        return false;
    CPCMMixer* mixer = GetCurrentMixer();
    if (riff == nullptr || engineTrack == nullptr || mixer == nullptr)
        return false;
    const TMIDITrackState state = CaptureState();
    const TrackSettings& s = state.track;

    std::vector<ITrackClip*> savedClips;
    if (!asTemplate)
        for (ITrackClip* clip : clips)
            if (auto* midi = dynamic_cast<CMIDIClip*>(clip); midi != nullptr && !midi->IsRecording())
                savedClips.push_back(clip);
    bool envelopes[4] = {};
    for (int which = 0; which < 4; ++which)
        envelopes[which] = EnvelopePresent(EngineEnvelope(mixer, engineTrack, which));

    TrackChunkWriter w(kMidiTrackChunkID, kRecordSize, kVersion);
    w.PutI32(oClipCount, static_cast<std::int32_t>(savedClips.size()));
    w.PutText(oName, 256, s.name);
    w.PutText(oIcon, 260, s.imageName);
    w.PutDouble(oVolume, s.volume);
    w.PutDouble(oPan, s.pan);
    w.PutFlag(oMuted, s.muted);
    w.PutFlag(oSoloed, s.soloed);
    w.PutFlag(oEngineArmed, engineTrack->IsArmed() != 0);
    w.PutI32(oEngineDevice, engineTrack->GetInputDevice());
    w.PutI32(oEngineChannel, engineTrack->GetInputChannels());
    w.PutU32(oColour, s.colour);
    w.PutFlag(oSelected, s.selected);
    w.PutI32(oHeight, GetBodyFrameHeight());
    w.PutText(oPresetCategory, 260, presetCategory);
    w.PutText(oPresetName, 260, presetName);
    w.PutText(oIconAgain, 260, s.imageName);
    w.PutI32(oPresetSource, presetSourceKind);
    w.PutU8(oChooserViewMode, chooserViewMode);
    w.PutFlag(oFrozen, !asTemplate && s.frozen);
    w.PutText(oFrozenPath, 260, asTemplate ? "" : frozenFilePath);
    w.PutI32(oInputChannel, midiInputChannel);
    w.PutFlag(oHasVolumeEnv, envelopes[0]);
    w.PutFlag(oHasPanEnv, envelopes[1]);
    const int sendEnvelopes = CountSendEnvelopes(engineTrack);
    w.PutI32(oSendEnvelopeCount, sendEnvelopes);
    if (IAutomationLane* lane = GetAutomationLaneCount() > 0 ? GetAutomationLane(0) : nullptr)
    {
        const TAutomationTarget target = lane->GetTarget();
        w.PutI32(oLaneKind, target.type);
        w.PutI32(oLaneEffect, target.effectIndex);
        std::int32_t targetID = target.parameter;
        if (target.type == kAutoSend)
        {
            auto* sendTrack = dynamic_cast<CPCMAudTrack*>(CTrack::FindByTrackID(static_cast<std::uint32_t>(target.parameter)));
            targetID = sendTrack != nullptr && sendTrack->GetEngineTrack() != nullptr
                           ? static_cast<std::int32_t>(sendTrack->GetEngineTrack()->GetTrackID())
                           : -1;
        }
        w.PutI32(oLaneTarget, targetID);
        w.PutI32(oLanesHeight, lane->GetHeight());
    }
    w.PutI32(oEffectCount, TotalEffects(*this));
    w.PutFlag(oLanesShown, automationShown);
    w.PutDouble(oEqLow, s.eqLow);
    w.PutDouble(oEqMid, s.eqMid);
    w.PutDouble(oEqHigh, s.eqHigh);
    w.PutFlag(oWindowOpen, effectsDialog != nullptr);
    w.PutI32(oWindowLeft, effectsDialogRect.left);
    w.PutI32(oWindowTop, effectsDialogRect.top);
    w.PutI32(oWindowRight, effectsDialogRect.right);
    w.PutI32(oWindowBottom, effectsDialogRect.bottom);
    w.PutFlag(oChooserOpen, chooserOpen);
    w.PutI32(oChooserLeft, chooserRect.left);
    w.PutI32(oChooserTop, chooserRect.top);
    w.PutI32(oChooserRight, chooserRect.right);
    w.PutI32(oChooserBottom, chooserRect.bottom);
    w.PutU8(oChooserOpenViewMode, chooserViewMode);
    const int sendRecords = CountSendRecords(engineTrack);
    w.PutI32(oSendCount, sendRecords);

    std::int32_t destinationKind = 0;
    std::int32_t destinationNumber = 0;
    if (CPCMTrack* destination = engineTrack->GetDestination(); destination != nullptr && destination != mixer->GetOutputPCMTrack())
    {
        if (destination->IsOutputBus())
        {
            destinationKind = 3;
            destinationNumber = IndexIn(destination, mixer->GetNumberOfOutputBusses(), &CPCMMixer::GetOutputBus, mixer);
        }
        else if (destination->IsSubmixTrack())
        {
            destinationKind = 2;
            destinationNumber = IndexIn(destination, mixer->GetNumberOfSubMixTracks(), &CPCMMixer::GetSubMixTrack, mixer);
        }
        if (destinationNumber < 0)
            destinationKind = destinationNumber = 0;
    }
    w.PutI32(oDestinationKind, destinationKind);
    w.PutI32(oDestinationNumber, destinationNumber);
    if (CTrack* parent = GetParentTrack(this))
    {
        w.PutFlag(oHasParent, true);
        w.PutI32(oParentNumber, parent->GetTrackNumber());
        w.PutU32(oParentID, parent->GetTrackID());
    }
    w.PutI32(oExpanded, Tracks().trackList != nullptr && Tracks().trackList->IsFolderExpanded(this) ? 1 : 0);
    w.PutI32(oRecordMode, recordMode);
    w.PutI32(oOldLaneCount, GetLaneCount());
    if (midiInputTrack != nullptr)
    {
        w.PutFlag(oHasMidiSource, true);
        w.PutI32(oMidiSource, midiInputTrack->GetTrackNumber());
    }
    w.PutI32(oCarried, carriedValue);
    w.PutFlag(oHiddenInMixer, s.hiddenInMixer);
    w.PutI32(oLaneCount, GetLaneCount());
    w.PutI32(oInputDevice, midiInputDevice);
    w.PutFlag(oNamedByUser, s.nameChanged);
    w.PutFlag(oIconByUser, s.imageSetByUser);
    if (!inputIsEffect)
    {
        std::string device;
        IMidiArmInputs* inputs = MidiArm().inputs;
        if (midiInputDevice >= 0 && inputs != nullptr && inputs->GetDeviceName(midiInputDevice, device))
            w.PutText(oDeviceName, 64, device.c_str());
        else if (!storedDeviceName.empty())
            // A device of another machine: its name is kept for the next load there.
            w.PutText(oDeviceName, 64, storedDeviceName.c_str());
    }
    w.PutU32(oTrackID, trackID);
    w.PutDouble(oChooserSplit, chooserSplit);
    w.PutI32(oAutomationLaneCount, GetAutomationLaneCount());
    w.PutFlag(oVolumeLocked, s.volumeLocked);
    w.PutFlag(oPanLocked, s.panLocked);
    w.PutI32(oPresetLocation, presetLocationKind);
    w.PutFlag(oHasMuteEnv, envelopes[2]);
    w.PutFlag(oHasSoloEnv, envelopes[3]);
    w.PutU64(oGroup, s.groupID);
    w.PutU32(oEngineTrackID, engineTrack->GetTrackID());
    w.PutFlag(oArmedForPerformance, s.armedForPerformance);
    w.PutI32(oRecordQuantize, recordQuantize);
    w.PutDouble(oPreamp, s.preampDrive);
    w.PutDouble(oCompressor, s.compressorPeakReduction);
    PutStripBlock(w, oPeqLowGain, s);
    w.PutFlag(oScaleSnap, scaleSnap);
    w.PutFlag(oFromEffect, inputIsEffect);
    w.PutI32(oEffectID, inputEffectID);
    w.PutFlag(oChannelOptions + 0, s.channels.swap);
    w.PutFlag(oChannelOptions + 1, s.channels.invertLeft);
    w.PutFlag(oChannelOptions + 2, s.channels.invertRight);
    w.PutFlag(oChannelOptions + 3, s.channels.mono);
    w.PutDouble(oChannelOptions + 8, s.channels.width);

    if (!w.Write(riff))
    {
        Log("CMIDITrack::Save failed on WriteSubChunk(FOURCC_MIDI_TRACK) - returning false!");
        return false;
    }
    IPerformancePanelLanes* panel = Tracks().performancePanel;
    for (int i = 0; i < GetLaneCount(); ++i)
    {
        TrackChunkWriter lane(kLaneChunkID, kLaneSize, 0.0);
        const CLane* l = GetLane(i);
        lane.PutI32(0, l != nullptr ? l->midiChannel : -1);
        lane.PutFlag(4, l != nullptr && panel != nullptr && panel->HasColumnForLane(l->laneID));
        if (!lane.Write(riff))
        {
            Log("CMIDITrack::Save failed on writing take lane - returning false!");
            return false;
        }
    }
    if (!WriteSendRecords(riff, engineTrack))
    {
        Log("CMIDITrack::Save failed on writing send - returning false!");
        return false;
    }
    static const char* const kEnvelopeFailures[4] = {
        "CMIDITrack::Save failed on writing volume automation - returning false!",
        "CMIDITrack::Save failed on writing pan automation - returning false!",
        "CMIDITrack::Save failed on writing mute automation - returning false!",
        "CMIDITrack::Save failed on writing solo automation - returning false!"};
    for (int which = 0; which < 2; ++which)
        if (envelopes[which] && !WriteEnvelope(riff, engineTrack, which))
        {
            Log(kEnvelopeFailures[which]);
            return false;
        }
    if (!WriteSendEnvelopes(riff, engineTrack))
    {
        Log("CMIDITrack::Save failed on writing send automation - returning false!");
        return false;
    }
    for (int which = 2; which < 4; ++which)
        if (envelopes[which] && !WriteEnvelope(riff, engineTrack, which))
        {
            Log(kEnvelopeFailures[which]);
            return false;
        }

    const bool switchForFrozen = frozen && !asTemplate;
    if (switchForFrozen)
        SwitchEffectsForSave(true);
    bool chainsOk = true;
    if (!SaveEffectChain(riff, GetEffectChain(), engineTrack->GetAutomationList(), nullptr, kTrackEffectsList, nullptr))
    {
        Log("CMIDITrack::Save failed on effectChain->Save(riff) -  returning false!");
        chainsOk = false;
    }
    else if (!SaveEffectChain(riff, GetInstrumentChain(), engineTrack->GetAutomationList(), nullptr, kInstrumentList,
                              nullptr))
    {
        Log("CMIDITrack::Save failed on GetInstrumentChain()->Save(riff, FOURCC_INST_LIST) -  returning false!");
        chainsOk = false;
    }
    else if (!SaveEffectChain(riff, GetInstrumentEffectsChain(), engineTrack->GetAutomationList(), nullptr,
                              kInstrumentEffectsList, nullptr))
    {
        Log("CMIDITrack::Save failed on GetInstrumentEffectsChain()->Save(riff, FOURCC_INST_FX_LIST) -  returning false!");
        chainsOk = false;
    }
    if (switchForFrozen)
        SwitchEffectsForSave(false);
    if (!chainsOk)
        return false;

    for (auto it = savedClips.rbegin(); it != savedClips.rend(); ++it)
        if (!dynamic_cast<CMIDIClip*>(*it)->Save(riff))
        {
            Log("CMIDITrack::Save failed on zeClip->Save(riff) -  returning false!");
            return false;
        }
    if (GetAutomationLaneCount() > 0 && !SaveAutomationLanes(GetAutomationLaneCount(), riff))
    {
        Log("CMIDITrack::Save failed on writing automation lanes - returning false!");
        return false;
    }
    return true;
}

// ---- loading ----

bool CMIDITrack::Load(CRIFF* riff)
{
    if (SaveLoad::Load(riff))
        return false;
    CPCMMixer* mixer = GetCurrentMixer();
    if (riff == nullptr || mixer == nullptr || engineTrack == nullptr)
        return false;
    TrackChunkRecord r;
    switch (r.Read(riff, kMidiTrackChunkID, kRecordSize))
    {
    case TrackChunkRecord::ReadResult::Ok:
        break;
    case TrackChunkRecord::ReadResult::NotFound:
        Log("CMIDITrack::Load failed to find FOURCC_MIDI_TRACK -  returning false!");
        return false;
    case TrackChunkRecord::ReadResult::WrongChunk:
        Log("CMIDITrack::Load failed -  returning false!");
        return false;
    case TrackChunkRecord::ReadResult::ShortRead:
        Log("CMIDITrack::Load failed on FOURCC_MIDI_TRACK (readSize != subChunk.chunkSize) -  returning false!");
        return false;
    }
    riff->SeekToNextChunk();
    if (r.Version() < 1.0)
    {
        Log("CMIDITrack::Load failed -  returning false!");
        return false;
    }
    if (r.HasVersion(1.3))
    {
        const std::uint32_t id = r.GetU32(oTrackID);
        // The file's id; the list makes ids unique once every track has loaded.
        if (id != 0)
        {
            trackID = id;
            CTrack::RaiseTrackIDCounter(id);
        }
    }

    TMIDITrackState state = CaptureState();
    TrackSettings& s = state.track;
    std::snprintf(s.name, sizeof s.name, "%s", r.GetText(oName, 256).c_str());
    std::snprintf(s.imageName, sizeof s.imageName, "%s", r.GetText(oIcon, 260).c_str());
    s.nameChanged = r.GetFlag(oNamedByUser);
    s.imageSetByUser = r.GetFlag(oIconByUser);
    s.volume = std::clamp(r.GetDouble(oVolume), 0.0, 2.0);
    s.pan = std::clamp(r.GetDouble(oPan), -1.0, 1.0);
    s.muted = r.GetFlag(oMuted);
    s.soloed = r.GetFlag(oSoloed);
    s.volumeLocked = r.GetFlag(oVolumeLocked);
    s.panLocked = r.GetFlag(oPanLocked);
    std::uint32_t colourRef = r.GetU32(oColour) & 0xFFFFFFu;
    if (!r.HasVersion(1.5))
        colourRef = GetNearestPaletteColour(colourRef) & 0xFFFFFFu;
    s.colour = colourRef;
    s.frozen = r.GetFlag(oFrozen);
    s.selected = r.GetFlag(oSelected);
    s.hiddenInMixer = r.GetFlag(oHiddenInMixer);
    recordMode = std::clamp(r.GetI32(oRecordMode), 0, 2);
    s.groupID = r.GetU64(oGroup);
    s.armedForPerformance = r.GetFlag(oArmedForPerformance);
    state.carriedValue = r.GetI32(oCarried);
    const std::int32_t quantize = r.GetI32(oRecordQuantize);
    state.recordQuantize = QuantizeLevelOfCommand(CommandOfQuantizeLevel(quantize)) == quantize ? quantize : 0;

    std::snprintf(frozenFilePath, sizeof frozenFilePath, "%s", r.GetText(oFrozenPath, 260).c_str());
    frozenFilePresent = s.frozen && frozenFilePath[0] != '\0' && fs::exists(frozenFilePath);
    std::snprintf(presetCategory, sizeof presetCategory, "%s", r.GetText(oPresetCategory, 260).c_str());
    std::snprintf(presetName, sizeof presetName, "%s", r.GetText(oPresetName, 260).c_str());
    presetSourceKind = r.GetI32(oPresetSource);
    presetLocationKind = r.GetI32(oPresetLocation);
    chooserViewMode = r.GetU8(oChooserViewMode);
    chooserRect = TTrackRect{r.GetI32(oChooserLeft), r.GetI32(oChooserTop), r.GetI32(oChooserRight), r.GetI32(oChooserBottom)};
    chooserSplit = r.GetDouble(oChooserSplit);
    if (!(chooserSplit > 0.0 && chooserSplit < 1.0))
        chooserSplit = 0.55;
    IInstrumentChooser* chooser = MidiArm().chooser;
    const bool chooserPlaced = chooserRect.right > chooserRect.left && chooserRect.bottom > chooserRect.top;
    if (chooserPlaced && (chooser == nullptr || !chooser->IsOnOneDisplay(chooserRect.left, chooserRect.top,
                                                                         chooserRect.right, chooserRect.bottom)))
        chooserRect = TTrackRect{};

    // Heights.
    const int trackHeight = r.GetHeight(oHeight);
    int lanesHeight = r.GetHeight(oLanesHeight);
    if (lanesHeight == 0)
        lanesHeight = trackHeight;
    if (trackHeight + lanesHeight > 0)
        s.automationShare = static_cast<double>(lanesHeight) / static_cast<double>(trackHeight + lanesHeight);
    s.automationShown = r.GetFlag(oLanesShown);

    // Input: a device of another machine loads disarmed, its name kept for the next save.
    int channel = r.HasVersion(1.1) ? r.GetI32(oInputChannel) : -1;
    if (channel < -1 || channel > 15)
        channel = -1;
    bool armed = r.GetFlag(oEngineArmed);
    int device = r.HasVersion(1.2) ? r.GetI32(oInputDevice) : r.GetI32(oEngineDevice);
    storedDeviceName.clear();
    IMidiArmInputs* inputs = MidiArm().inputs;
    if (r.HasVersion(1.2))
    {
        const std::string deviceName = r.GetText(oDeviceName, 64);
        if (!deviceName.empty())
        {
            const int found = inputs != nullptr ? inputs->FindDevice(deviceName, device) : -1;
            if (found < 0)
            {
                LogFmtA("MIDI Input Device %s Not Found.  Disarming.", deviceName.c_str());
                storedDeviceName = deviceName;
                if (armed)
                    AddTrackLoadError("ErrorLog_ProjectLoad_CouldNotArm");
                armed = false;
                device = -1;
            }
            else if (MidiArm().IsDeviceDisabled(deviceName))
            {
                LogFmtA("MIDI Input Device %s Disabled.  Disarming.", deviceName.c_str());
                storedDeviceName = deviceName;
                if (armed)
                    AddTrackLoadError("ErrorLog_ProjectLoad_CouldNotArm");
                armed = false;
                device = -1;
            }
            else
                device = found;
        }
    }
    const int deviceCount = inputs != nullptr ? inputs->GetDeviceCount() : 0;
    if (device >= deviceCount)
        device = -1;
    if (device < -1)
        device = -1;
    if (r.HasVersion(1.5))
    {
        s.recordFromEffect = r.GetFlag(oFromEffect);
        s.recordEffectID = r.GetI32(oEffectID);
        state.scaleSnap = r.GetFlag(oScaleSnap);
        s.channels.swap = r.GetFlag(oChannelOptions + 0);
        s.channels.invertLeft = r.GetFlag(oChannelOptions + 1);
        s.channels.invertRight = r.GetFlag(oChannelOptions + 2);
        s.channels.mono = r.GetFlag(oChannelOptions + 3);
        s.channels.width = r.GetDouble(oChannelOptions + 8);
    }
    else
    {
        s.recordFromEffect = false;
        s.recordEffectID = 0;
        state.scaleSnap = false;
        s.channels = ChannelsState{};
    }
    s.armed = armed;
    s.inputDevice = device;
    s.inputChannels = channel;
    // The engine track keeps what the file held until ApplyState compares.
    midiInputDevice = device;
    midiInputChannel = channel;
    inputIsEffect = s.recordFromEffect;
    inputEffectID = s.recordEffectID;
    engineTrack->SetArmed(0, device, channel);

    midiInputTrackIndex = r.GetFlag(oHasMidiSource) ? r.GetI32(oMidiSource) : -1;
    s.eqLow = std::clamp(r.GetDouble(oEqLow), -1.0, 1.0);
    s.eqMid = std::clamp(r.GetDouble(oEqMid), -1.0, 1.0);
    s.eqHigh = std::clamp(r.GetDouble(oEqHigh), -1.0, 1.0);
    s.preampDrive = r.GetDouble(oPreamp);
    s.compressorPeakReduction = r.GetDouble(oCompressor);
    if (r.HasVersion(1.4))
    {
        GetStripBlock(r, oPeqLowGain, s);
    }
    else
    {
        DefaultStripBlock(s);
    }

    // Drum map by name.
    drumMapIndex = -1;
    const std::string drumMap = r.GetText(oDrumMapName, 64);
    if (!drumMap.empty())
        if (IMidiDrumMaps* maps = GetMidiDrumMaps())
            if (const int id = maps->FindIdByName(drumMap); id > 0)
                drumMapIndex = id;

    // Take lanes: "LanI" records (a count past the records present is cut to them).
    IPerformancePanelLanes* panel = Tracks().performancePanel;
    const int storedLanes = BoundedCount(r.GetI32(oLaneCount), kMaxLanes);
    if (storedLanes > 0)
    {
        for (int i = 0; i < storedLanes; ++i)
        {
            // A count past the records present stops at the last record, the reader kept in place.
            BYTE block[kLaneSize] = {};
            if (riff->SeekToChunk(kLaneChunkID, 0, 1) == 0 || !ReadFixedSubChunk(riff, kLaneChunkID, block, kLaneSize))
                break;
            TrackChunkRecord lane;
            lane.ReadBytes(block, kLaneSize, kLaneSize);
            bool created = false;
            if (GetLaneCount() <= i)
            {
                InsertLane(false, false, i, false, -1, false, false);
                created = true;
            }
            int laneChannel = lane.GetI32(0);
            if (laneChannel < -1 || laneChannel > 15)
                laneChannel = -1;
            SetLaneChannel(i, laneChannel, false);
            const bool column = r.HasVersion(1.6) ? lane.GetFlag(4) : MidiArm().performanceSlotsForAllLanes == 0;
            if (created && column && panel != nullptr)
                if (const CLane* l = GetLane(i))
                    panel->GetOrAddTrack(this, l->laneID, false, true, false);
        }
    }
    else
    {
        const int older = BoundedCount(r.GetI32(oOldLaneCount), kMaxLanes);
        for (int i = GetLaneCount(); i < older; ++i)
            InsertLane(false, false, i, false, -1, false, false);
    }

    ReadSendRecords(riff, engineTrack, r.GetI32(oSendCount));
    static const char* const kEnvelopeFailures[4] = {
        "CMIDITrack::Load failed to load volume automation - returning false!",
        "CMIDITrack::Load failed to load pan automation - returning false!",
        "CMIDITrack::Load failed to load mute automation - returning false!",
        "CMIDITrack::Load failed to load solo automation - returning false!"};
    const std::size_t flags[4] = {oHasVolumeEnv, oHasPanEnv, oHasMuteEnv, oHasSoloEnv};
    for (int which = 0; which < 2; ++which)
        if (r.GetFlag(flags[which]) && !ReadEnvelope(riff, engineTrack, which))
        {
            Log(kEnvelopeFailures[which]);
            return false;
        }
    if (!ReadSendEnvelopes(riff, engineTrack, r.GetI32(oSendEnvelopeCount)))
    {
        Log("CMIDITrack::Load failed to load fx send automation - returning false!");
        return false;
    }
    for (int which = 2; which < 4; ++which)
        if (r.GetFlag(flags[which]) && !ReadEnvelope(riff, engineTrack, which))
        {
            Log(kEnvelopeFailures[which]);
            return false;
        }

    // Parent (folder) track.
    if (r.GetFlag(oHasParent))
    {
        CTrack* parent = nullptr;
        if (const std::uint32_t parentID = r.GetU32(oParentID); parentID != 0)
            parent = CTrack::FindByTrackID(parentID);
        else if (r.GetI32(oParentNumber) >= 0 && Tracks().trackList != nullptr)
            parent = Tracks().trackList->GetTrack(r.GetI32(oParentNumber));
        if (parent != nullptr && parent != this && parent->CanAdoptChild(this))
            if (IAudioTrackProject* project = AudioTracks().project)
                project->SetParentTrack(this, parent);
    }
    if (const std::uint32_t engineID = r.GetU32(oEngineTrackID); engineID != 0)
    {
        engineTrack->ForcePCMTrackID(engineID);
        engineTrackID = static_cast<std::int32_t>(engineID);
    }

    // The three chains.
    if (!ReadChain(riff, GetEffectChain(), kTrackEffectsList, engineTrack, 0))
    {
        Log("CMIDITrack::Load failed to load track effects chain -  returning false!");
        return false;
    }
    if (!ReadChain(riff, GetInstrumentChain(), kInstrumentList, engineTrack, 1))
    {
        Log("CMIDITrack::Load failed to load inst chain -  returning false!");
        return false;
    }
    if (CEffectChain* instruments = GetInstrumentChain())
        for (int i = 0; i < instruments->NumEffects(); ++i)
            if (auto* v3 = dynamic_cast<CAudioEffectV3*>(instruments->GetEffect(i));
                v3 != nullptr && v3->GetEffectMajorVersion() > 2)
                v3->SetPCMTrack(engineTrack);
    if (!ReadChain(riff, GetInstrumentEffectsChain(), kInstrumentEffectsList, engineTrack, 2))
    {
        Log("CMIDITrack::Load failed to load inst FX chain -  returning false!");
        return false;
    }
    CEffectChain* fx = GetInstrumentEffectsChain();
    state.instrumentEffectsActive = fx == nullptr || fx->IsActive();
    if (CEffectChain* chain = GetEffectChain())
        s.effectsChainActive = chain->IsActive();
    if (ITrackList* list = Tracks().trackList)
        list->SetFolderExpanded(this, r.GetI32(oExpanded) != 0);

    // Clips.
    const int clipCount = BoundedCount(r.GetI32(oClipCount), kMaxClips);
    for (int i = 0; i < clipCount; ++i)
    {
        const std::int64_t before = riff->GetCurrentSubChunkOffset();
        auto* clip = new CMIDIClip();
        clip->IncrementRefCount();
        SetCurrentLoadTrackIndex(trackNumber);
        const bool ok = clip->Load(riff);
        if (ok && clip->GetTrack() == nullptr)
            AddClip(clip, clip->GetStartTime(false), false, std::max(0, FindLaneIndex(clip->GetLaneID())));
        DeleteMyObject(clip);
        if (!ok)
        {
            ISaveLoadProgress* progress = SaveLoad::GetProgressSink();
            if (progress != nullptr && progress->IsCancelRequested())
            {
                SetCurrentLoadTrackIndex(-1);
                return false;
            }
            // A clip that could not even be found ends the list: nothing more can follow.
            if (riff->GetCurrentSubChunkOffset() == before)
                break;
        }
    }
    SetCurrentLoadTrackIndex(-1);

    // Destination.
    {
        const int kindValue = r.GetI32(oDestinationKind);
        const int number = r.GetI32(oDestinationNumber);
        CPCMTrack* bus = nullptr;
        if (kindValue == 3 && number >= 0 && number < mixer->GetNumberOfOutputBusses())
            bus = mixer->GetOutputBus(number);
        else if (kindValue == 2 && number >= 0 && number < mixer->GetNumberOfSubMixTracks())
            bus = mixer->GetSubMixTrack(number);
        else if (kindValue == 1 && number >= 0 && number < mixer->GetNumberOfFXSends())
            bus = mixer->GetFXSend(number);
        IAudioTrackProject* project = AudioTracks().project;
        CTrack* owner = bus != nullptr && project != nullptr ? project->FindTrackByEngineTrack(bus) : nullptr;
        s.destinationKind = owner != nullptr && kindValue != 1 ? (kindValue == 3 ? kDestinationOutput : kDestinationSubMix)
                                                               : kDestinationMaster;
        s.destinationTrackID = owner != nullptr && kindValue != 1 ? owner->GetTrackID() : 0;
        if (owner != nullptr && kindValue == 1)
        {
            mixer->Lock();
            engineTrack->SetDestination(bus, true);
            mixer->Unlock();
        }
    }
    ApplyState(state);

    // Automation lanes, and the first lane's target.
    const int automationLanes = BoundedCount(r.GetI32(oAutomationLaneCount), kMaxAutomationLanes);
    if (automationLanes > 0)
        LoadAutomationLanes(automationLanes, riff, nullptr);
    if (GetAutomationLaneCount() > 0)
    {
        TAutomationTarget target{r.GetI32(oLaneKind), r.GetI32(oLaneEffect), r.GetI32(oLaneTarget)};
        if (target.type == kAutoSend)
        {
            target.parameter = 0;
            if (IAudioTrackProject* project = AudioTracks().project)
                for (CTrack* sendTrack : project->GetSendTracks())
                    if (auto* send = dynamic_cast<CPCMAudTrack*>(sendTrack);
                        send != nullptr && send->GetEngineTrack() != nullptr &&
                        static_cast<std::int32_t>(send->GetEngineTrack()->GetTrackID()) == r.GetI32(oLaneTarget))
                        target.parameter = static_cast<std::int32_t>(sendTrack->GetTrackID());
        }
        if (target.type > 1 && (target.type < 7 || target.type > 9) && TotalEffects(*this) != r.GetI32(oEffectCount))
            target = GetDefaultAutomationTarget();
        if (target.type >= 0 && target.type <= kAutoNone)
            SetAutomationLaneTarget(0, target, false, true);
    }
    if (ITrackList* list = Tracks().trackList)
        if (trackHeight > 0)
            list->ResizeTrack(trackNumber, trackHeight + (s.automationShown ? lanesHeight : 0), true, false, true, -1);
    engineTrack->SetTailTimeRemaining(kEffectTailMs);
    SaveUndoState();
    return true;
}
