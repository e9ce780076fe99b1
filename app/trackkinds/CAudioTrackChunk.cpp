// The audio track in the project file: the fixed "TrkA" record (1328 bytes,
// version 1.5 written) and the sub-chunks after it: take lanes ("LanI"),
// sends ("SenI"), envelopes ("TEnv"), the effect chain ("EfxL"), the
// automation lanes and the clips.
#include "CAudioTrack.h"

#include "AudioArmInputs.h"
#include "CAudioTrackClips.h"
#include "ClipServices.h"
#include "TrackChunkRecord.h"

#include "AudioTrackServices.h"
#include "CLane.h"
#include "IAutomationLane.h"
#include "TrackServices.h"

#include "CProject.h"
#include "ProjectEffectChain.h"
#include "ProjectFile.h"

#include "text/GuiUtilities.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/FXSend.h"
#include "tonehub/tempo/CTrackEnvelope.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
constexpr DWORD kAudioTrackChunkID = MakeChunkID('T', 'r', 'k', 'A');
constexpr DWORD kLaneChunkID = MakeChunkID('L', 'a', 'n', 'I');
constexpr DWORD kSendChunkID = MakeChunkID('S', 'e', 'n', 'I');
constexpr DWORD kEffectListType = MakeChunkID('E', 'f', 'x', 'L');
constexpr std::size_t kRecordSize = 1328;
constexpr std::size_t kLaneSize = 36;
constexpr std::size_t kSendSize = 48;
constexpr double kVersion = 1.5;
// Bounds of the counts a record can claim.
constexpr int kMaxLanes = 256;
constexpr int kMaxSends = 1000;
constexpr int kMaxClips = 1000000;
constexpr int kMaxAutomationLanes = 100000;

// Offsets of the "TrkA" record.
enum : std::size_t
{
    oName = 8, oIcon = 264, oVolume = 528, oPan = 536, oMuted = 544, oSoloed = 545, oEngineArmed = 546,
    oEngineDevice = 548, oEngineChannel = 552, oDriverAtSave = 556, oMonitoring = 560, oColour = 564,
    oFrozen = 568, oFrozenPath = 569, oSelected = 829, oHeight = 832, oClipCount = 836, oArmed = 840,
    oInputDriver = 844, oInputDevice = 848, oInputChannel = 852, oHasVolumeEnv = 856, oHasPanEnv = 857,
    oSendAutomationCount = 860, oLaneKind = 864, oLaneEffect = 868, oLaneTarget = 872, oEffectCount = 876,
    oLanesShown = 880, oLaneHeight = 884, oEqLow = 888, oEqMid = 896, oEqHigh = 904, oEffectsWindowOpen = 912,
    oWindowLeft = 916, oWindowTop = 920, oSendCount = 924, oWindowRight = 928, oWindowBottom = 932,
    oTuner = 936, oDestinationKind = 940, oDestinationNumber = 944, oHasParent = 948, oParentNumber = 952,
    oRecordMode = 956, oLaneCount = 960, oHasMidiSource = 964, oMidiSource = 968, oHiddenInMixer = 972,
    oNamedByUser = 973, oIconByUser = 974, oDeviceName = 975, oTrackID = 1104, oAutomationLaneCount = 1108,
    oVolumeLocked = 1112, oPanLocked = 1113, oParentID = 1116, oHasMuteEnv = 1120, oHasSoloEnv = 1121,
    oGroup = 1128, oArmedForPerformance = 1136, oEngineTrackID = 1140, oPreamp = 1144, oCompressor = 1152,
    oPeqLowGain = 1160, oPeqLowFrequency = 1168, oPeqLowShelf = 1176, oPeqMid1Gain = 1184,
    oPeqMid1Frequency = 1192, oPeqMid1Q = 1200, oPeqMid2Gain = 1208, oPeqMid2Frequency = 1216, oPeqMid2Q = 1224,
    oPeqHighGain = 1232, oPeqHighFrequency = 1240, oPeqHighShelf = 1248, oCompressorOn = 1249, oPreampOn = 1250,
    oPeqOn = 1251, oGainDb = 1256, oFromEffect = 1264, oEffectID = 1268, oChannelOptions = 1272,
};

bool EnvelopePresent(CTrackEnvelope* envelope)
{
    return envelope != nullptr && envelope->HasBeenEdited();
}

CEffectChain* ChainOf(CPCMTrack* engine)
{
    CTrackAudioBuffer* buffer = engine != nullptr ? engine->GetTrackBuffer() : nullptr;
    return buffer != nullptr ? buffer->GetEffectsChain() : nullptr;
}

int IndexIn(CPCMTrack* bus, int count, CPCMTrack* (CPCMMixer::*at)(int) const, CPCMMixer* mixer)
{
    for (int i = 0; i < count; ++i)
        if ((mixer->*at)(i) == bus)
            return i;
    return -1;
}

// The channel options record: four switches, four zero bytes, the width.
void PutChannels(TrackChunkWriter& w, const ChannelsState& c)
{
    w.PutFlag(oChannelOptions + 0, c.swap);
    w.PutFlag(oChannelOptions + 1, c.invertLeft);
    w.PutFlag(oChannelOptions + 2, c.invertRight);
    w.PutFlag(oChannelOptions + 3, c.mono);
    w.PutDouble(oChannelOptions + 8, c.width);
}
ChannelsState GetChannels(const TrackChunkRecord& r)
{
    ChannelsState c;
    c.swap = r.GetFlag(oChannelOptions + 0);
    c.invertLeft = r.GetFlag(oChannelOptions + 1);
    c.invertRight = r.GetFlag(oChannelOptions + 2);
    c.mono = r.GetFlag(oChannelOptions + 3);
    c.width = r.GetDouble(oChannelOptions + 8);
    return c;
}
} // namespace

// ---- saving ----

bool CAudioTrack::Save(CRIFF* riff)
{
    return SaveAs(riff, false);
}

bool CAudioTrack::SaveAs(CRIFF* riff, bool asTemplate)
{
    LogFmtA("CAudioTrack::Save track %s (%s)", numberText, name);
    if (SaveLoad::Save(riff))
    {
        Log("Project Save cancelled.");
        return false;
    }
    CPCMMixer* mixer = GetCurrentMixer();
    if (riff == nullptr || engineTrack == nullptr || mixer == nullptr)
        return false;
    const TAudioTrackState state = CaptureState();
    const TrackSettings& s = state.track;

    std::vector<ITrackClip*> savedClips;
    if (!asTemplate)
        for (ITrackClip* clip : clips)
            if (IAudioTrackClip* audio = dynamic_cast<IAudioTrackClip*>(clip); audio != nullptr && !audio->IsRecordingClip())
                savedClips.push_back(clip);
    std::vector<int> sendNumbers;
    for (int n = 0; n < mixer->GetNumberOfFXSends(); ++n)
        if (mixer->GetSendInfo(engineTrack, n) != nullptr)
            sendNumbers.push_back(n);
    std::vector<int> sendAutomations;
    for (int n : sendNumbers)
        if (EnvelopePresent(mixer->GetSendAutomation(engineTrack, n)))
            sendAutomations.push_back(n);
    CTrackEnvelope* volumeEnv = mixer->GetVolumeAutomation(engineTrack);
    CTrackEnvelope* panEnv = mixer->GetPanAutomation(engineTrack);
    CTrackEnvelope* muteEnv = mixer->GetMuteAutomation(engineTrack);
    CTrackEnvelope* soloEnv = mixer->GetSoloAutomation(engineTrack);
    CEffectChain* chain = ChainOf(engineTrack);

    TrackChunkWriter w(kAudioTrackChunkID, kRecordSize, kVersion);
    w.PutText(oName, 256, s.name);
    w.PutText(oIcon, 260, s.imageName);
    w.PutDouble(oVolume, s.volume);
    w.PutDouble(oPan, s.pan);
    w.PutFlag(oMuted, s.muted);
    w.PutFlag(oSoloed, s.soloed);
    w.PutFlag(oEngineArmed, s.armed);
    w.PutI32(oEngineDevice, s.inputDevice);
    w.PutI32(oEngineChannel, s.inputChannels);
    if (IAudioArmInputs* inputs = AudioArm().inputs)
        w.PutI32(oDriverAtSave, inputs->GetDriverType());
    w.PutFlag(oMonitoring, state.monitoring);
    w.PutU32(oColour, s.colour);
    w.PutFlag(oFrozen, !asTemplate && s.frozen);
    w.PutText(oFrozenPath, 260, asTemplate ? "" : frozenFilePath);
    w.PutFlag(oSelected, s.selected);
    const int height = GetBodyFrameHeight();
    w.PutI32(oHeight, height);
    w.PutI32(oClipCount, static_cast<std::int32_t>(savedClips.size()));
    w.PutFlag(oArmed, armedFlag);
    w.PutI32(oInputDriver, inputDriverType);
    w.PutI32(oInputDevice, inputDevice);
    w.PutI32(oInputChannel, inputChannel);
    w.PutFlag(oHasVolumeEnv, EnvelopePresent(volumeEnv));
    w.PutFlag(oHasPanEnv, EnvelopePresent(panEnv));
    w.PutI32(oSendAutomationCount, static_cast<std::int32_t>(sendAutomations.size()));
    if (IAutomationLane* lane = GetAutomationLaneCount() > 0 ? GetAutomationLane(0) : nullptr)
    {
        const TAutomationTarget target = lane->GetTarget();
        w.PutI32(oLaneKind, target.type);
        w.PutI32(oLaneEffect, target.effectIndex);
        std::int32_t targetID = target.parameter;
        if (target.type == kAutoSend)
            if (auto* sendTrack = dynamic_cast<CPCMAudTrack*>(CTrack::FindByTrackID(static_cast<std::uint32_t>(target.parameter))))
                targetID = sendTrack->GetEngineTrack() != nullptr ? static_cast<std::int32_t>(sendTrack->GetEngineTrack()->GetTrackID()) : -1;
        w.PutI32(oLaneTarget, targetID);
        w.PutI32(oLaneHeight, lane->GetHeight());
    }
    w.PutI32(oEffectCount, chain != nullptr ? chain->NumEffects() : 0);
    w.PutFlag(oLanesShown, automationShown);
    w.PutDouble(oEqLow, s.eqLow);
    w.PutDouble(oEqMid, s.eqMid);
    w.PutDouble(oEqHigh, s.eqHigh);
    w.PutFlag(oEffectsWindowOpen, effectsDialog != nullptr);
    w.PutI32(oWindowLeft, effectsDialogRect.left);
    w.PutI32(oWindowTop, effectsDialogRect.top);
    w.PutI32(oWindowRight, effectsDialogRect.right);
    w.PutI32(oWindowBottom, effectsDialogRect.bottom);
    w.PutI32(oSendCount, static_cast<std::int32_t>(sendNumbers.size()));
    w.PutFlag(oTuner, state.tunerShown);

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
    w.PutI32(oRecordMode, recordMode);
    w.PutI32(oLaneCount, GetLaneCount());
    if (midiInputTrack != nullptr)
    {
        w.PutFlag(oHasMidiSource, true);
        w.PutI32(oMidiSource, midiInputTrack->GetTrackNumber());
    }
    w.PutFlag(oHiddenInMixer, s.hiddenInMixer);
    w.PutFlag(oNamedByUser, s.nameChanged);
    w.PutFlag(oIconByUser, s.imageSetByUser);
    if (inputDevice >= 0 && !recordFromEffect)
    {
        std::string deviceName;
        int channels = 0;
        IAudioArmInputs* inputs = AudioArm().inputs;
        if (inputs != nullptr && inputs->GetDeviceInfo(inputDevice, deviceName, channels))
            w.PutText(oDeviceName, 64, deviceName.c_str());
    }
    else if (!recordFromEffect && !storedDeviceName.empty())
    {
        // A device of another machine: its name is kept for the next load there.
        w.PutText(oDeviceName, 64, storedDeviceName.c_str());
    }
    w.PutU32(oTrackID, trackID);
    w.PutI32(oAutomationLaneCount, GetAutomationLaneCount());
    w.PutFlag(oVolumeLocked, s.volumeLocked);
    w.PutFlag(oPanLocked, s.panLocked);
    w.PutFlag(oHasMuteEnv, EnvelopePresent(muteEnv));
    w.PutFlag(oHasSoloEnv, EnvelopePresent(soloEnv));
    w.PutU64(oGroup, s.groupID);
    w.PutFlag(oArmedForPerformance, s.armedForPerformance);
    w.PutU32(oEngineTrackID, engineTrack->GetTrackID());
    w.PutDouble(oPreamp, s.preampDrive);
    w.PutDouble(oCompressor, s.compressorPeakReduction);
    PutStripBlock(w, oPeqLowGain, s);
    w.PutFlag(oFromEffect, recordFromEffect);
    w.PutI32(oEffectID, recordEffectID);
    PutChannels(w, s.channels);

    if (!w.Write(riff))
    {
        Log("CAudioTrack::Save failed on WriteSubChunk(FOURCC_AUDIO_TRACK) - returning false!");
        return false;
    }

    // Take lanes.
    for (int i = 0; i < GetLaneCount(); ++i)
    {
        BYTE lane[kLaneSize] = {};
        const std::int32_t minusOne = -1;
        std::memcpy(lane, &minusOne, 4);
        const CLane* l = GetLane(i);
        lane[4] = l != nullptr && Tracks().performancePanel != nullptr &&
                          Tracks().performancePanel->HasColumnForLane(l->laneID)
                      ? 1
                      : 0;
        if (riff->WriteSubChunk(kLaneChunkID, lane, kLaneSize) == 0)
        {
            Log("CAudioTrack::Save failed on writing take lane - returning false!");
            return false;
        }
    }
    // Sends.
    for (int n : sendNumbers)
    {
        const FXSend* send = mixer->GetSendInfo(engineTrack, n);
        BYTE block[kSendSize] = {};
        const std::int32_t number = n;
        const double level = send->level;
        const std::int32_t mode = static_cast<std::int32_t>(send->type);
        std::memcpy(block + 4, &number, 4);
        std::memcpy(block + 8, &level, 8);
        std::memcpy(block + 16, &mode, 4);
        if (riff->WriteSubChunk(kSendChunkID, block, kSendSize) == 0)
        {
            Log("CAudioTrack::Save failed on writing send - returning false!");
            return false;
        }
    }
    // Envelopes.
    if (EnvelopePresent(volumeEnv) && !volumeEnv->Save(riff, kAutoVolume, FOURCC_ENVELOPE))
    {
        Log("CAudioTrack::Save failed on writing volume automation - returning false!");
        return false;
    }
    if (EnvelopePresent(panEnv) && !panEnv->Save(riff, kAutoPan, FOURCC_ENVELOPE))
    {
        Log("CAudioTrack::Save failed on writing pan automation - returning false!");
        return false;
    }
    for (std::size_t i = 0; i < sendAutomations.size(); ++i)
    {
        const int n = sendAutomations[i];
        const auto reader = static_cast<std::uint32_t>(mixer->GetSendAutomationReaderType(engineTrack, n));
        const std::uint32_t id = (reader << 28) | ((static_cast<std::uint32_t>(n) & 0x7FFFFFFu) * 2u);
        if (!mixer->GetSendAutomation(engineTrack, n)->Save(riff, static_cast<int>(id), FOURCC_ENVELOPE))
        {
            LogFmtA("CAudioTrack::Save failed on writing send automation %d of %d - returning false!",
                    static_cast<int>(i), static_cast<int>(sendAutomations.size()));
            return false;
        }
    }
    if (EnvelopePresent(muteEnv) && !muteEnv->Save(riff, kAutoMute, FOURCC_ENVELOPE))
    {
        Log("CAudioTrack::Save failed on writing mute automation - returning false!");
        return false;
    }
    if (EnvelopePresent(soloEnv) && !soloEnv->Save(riff, kAutoSolo, FOURCC_ENVELOPE))
    {
        Log("CAudioTrack::Save failed on writing solo automation - returning false!");
        return false;
    }
    if (!SaveEffectChain(riff, chain, engineTrack->GetAutomationList(), nullptr, kEffectListType, nullptr))
    {
        Log("CAudioTrack::Save failed on proj->SaveEffectsChain(riff, GetPCMTrack()->trackNumber) -  returning false!");
        return false;
    }
    if (GetAutomationLaneCount() > 0 && !SaveAutomationLanes(GetAutomationLaneCount(), riff))
    {
        Log("CAudioTrack::Save failed on writing automation lanes - returning false!");
        return false;
    }
    for (auto it = savedClips.rbegin(); it != savedClips.rend(); ++it)
        if (!dynamic_cast<IAudioTrackClip*>(*it)->Save(riff))
        {
            Log("CAudioTrack::Save failed on zeClip->Save(riff) -  returning false!");
            return false;
        }
    return true;
}

// ---- loading ----

bool CAudioTrack::Load(CRIFF* riff)
{
    if (SaveLoad::Load(riff))
        return false;
    CPCMMixer* mixer = GetCurrentMixer();
    if (riff == nullptr || mixer == nullptr || engineTrack == nullptr)
        return false;
    TrackChunkRecord r;
    switch (r.Read(riff, kAudioTrackChunkID, kRecordSize))
    {
    case TrackChunkRecord::ReadResult::Ok:
        break;
    case TrackChunkRecord::ReadResult::NotFound:
        Log("CAudioTrack::Load failed to find FOURCC_AUDIO_TRACK -  returning false!");
        return false;
    case TrackChunkRecord::ReadResult::WrongChunk:
        Log("CAudioTrack::Load failed -  returning false!");
        return false;
    case TrackChunkRecord::ReadResult::ShortRead:
        Log("CAudioTrack::Load failed on FOURCC_AUDIO_TRACK (readSize != subChunk.chunkSize) -  returning false!");
        return false;
    }
    riff->SeekToNextChunk();

    if (r.HasVersion(1.1))
    {
        const std::uint32_t id = r.GetU32(oTrackID);
        // The file's id; the list makes ids unique once every track has loaded.
        if (id != 0)
        {
            trackID = id;
            CTrack::RaiseTrackIDCounter(id);
        }
    }

    TAudioTrackState state = CaptureState();
    TrackSettings& s = state.track;
    const std::string storedName = r.GetText(oName, 256);
    std::snprintf(s.name, sizeof s.name, "%s", storedName.c_str());
    std::snprintf(s.imageName, sizeof s.imageName, "%s", r.GetText(oIcon, 260).c_str());
    s.nameChanged = r.GetFlag(oNamedByUser);
    s.imageSetByUser = r.GetFlag(oIconByUser);
    s.volume = std::clamp(r.GetDouble(oVolume), 0.0, 2.0);
    s.pan = std::clamp(r.GetDouble(oPan), -1.0, 1.0);
    s.muted = r.GetFlag(oMuted);
    s.soloed = r.GetFlag(oSoloed);
    state.monitoring = r.GetFlag(oMonitoring);
    state.tunerShown = r.GetFlag(oTuner);
    std::uint32_t colourRef = r.GetU32(oColour) & 0xFFFFFFu;
    if (!r.HasVersion(1.4))
    {
        colourRef = GetNearestPaletteColour(colourRef) & 0xFFFFFFu;
    }
    s.colour = colourRef;
    s.frozen = r.GetFlag(oFrozen);
    s.selected = r.GetFlag(oSelected);
    s.volumeLocked = r.GetFlag(oVolumeLocked);
    s.panLocked = r.GetFlag(oPanLocked);
    s.channels = ChannelsState{};

    midiInputTrackIndex = r.GetFlag(oHasMidiSource) ? r.GetI32(oMidiSource) : -1;
    std::snprintf(frozenFilePath, sizeof frozenFilePath, "%s", r.GetText(oFrozenPath, 260).c_str());
    frozenFilePresent = s.frozen && frozenFilePath[0] != '\0' && fs::exists(frozenFilePath);

    const int trackHeight = r.GetHeight(oHeight);
    int laneHeight = r.GetHeight(oLaneHeight);
    if (laneHeight == 0)
        laneHeight = trackHeight;
    if (trackHeight + laneHeight > 0)
        s.automationShare = static_cast<double>(laneHeight) / static_cast<double>(trackHeight + laneHeight);
    s.automationShown = r.GetFlag(oLanesShown);

    armedFlag = r.GetFlag(oArmed);
    inputDriverType = r.GetI32(oInputDriver);
    inputDevice = r.GetI32(oInputDevice);
    inputChannel = inputDevice < 0 ? 2 : std::clamp(r.GetI32(oInputChannel), 0, 2);
    if (r.HasVersion(1.4))
    {
        s.channels = GetChannels(r);
        s.recordFromEffect = r.GetFlag(oFromEffect);
        s.recordEffectID = r.GetI32(oEffectID);
    }
    else
    {
        s.recordFromEffect = false;
        s.recordEffectID = 0;
    }

    // The input device: Windows device names and indices rarely match here.
    IAudioArmInputs* inputs = AudioArm().inputs;
    const int currentDriver = inputs != nullptr ? inputs->GetDriverType() : 0;
    storedDeviceName = r.GetText(oDeviceName, 64);
    int deviceToUse = inputDevice;
    bool devicePasses = true;
    if (inputDevice >= 0 || !storedDeviceName.empty())
    {
        if (inputDriverType == 1 && currentDriver != 1)
        {
            LogFmtA("CAudioTrack::Load for track %s. Project was saved as ASIO but driver type is not ASIO.  "
                    "Updating to default driver type.", numberText);
            devicePasses = false;
        }
        else if (!storedDeviceName.empty())
        {
            deviceToUse = inputs != nullptr ? inputs->FindDevice(inputDriverType, storedDeviceName, r.GetI32(oEngineDevice)) : -1;
            if (deviceToUse < 0)
            {
                LogFmtA("CAudioTrack::Load for track %s. Audio Input Device %s Not Found. Updating to default.",
                        numberText, storedDeviceName.c_str());
                devicePasses = false;
            }
        }
        else if (inputs == nullptr || inputDevice >= inputs->QueryDeviceCount(currentDriver))
        {
            LogFmtA("CAudioTrack::Load for track %s. Audio Input Device id %d greater than number of devices.",
                    numberText, inputDevice);
            devicePasses = false;
        }
    }
    const bool savedArmed = r.GetFlag(oEngineArmed);
    if (devicePasses)
    {
        s.inputDevice = deviceToUse >= 0 ? deviceToUse : r.GetI32(oEngineDevice);
        s.inputChannels = std::clamp(r.GetI32(oEngineChannel), 0, 2);
        s.armed = savedArmed;
        inputDevice = deviceToUse;
    }
    else
    {
        if ((savedArmed || armedFlag) && !s.recordFromEffect)
            AddTrackLoadError("ErrorLog_ProjectLoad_CouldNotArm");
        s.armed = false;
        armedFlag = false;
        s.inputDevice = -1;
        inputDevice = -1;
        s.inputChannels = inputChannel;
        inputDriverType = currentDriver;
    }
    if (s.recordFromEffect)
        s.armed = savedArmed;
    state.inputDevice = inputDevice;
    state.inputChannel = inputChannel;
    state.driverType = s.armed ? currentDriver : 0;

    s.eqLow = std::clamp(r.GetDouble(oEqLow), -1.0, 1.0);
    s.eqMid = std::clamp(r.GetDouble(oEqMid), -1.0, 1.0);
    s.eqHigh = std::clamp(r.GetDouble(oEqHigh), -1.0, 1.0);
    recordMode = std::clamp(r.GetI32(oRecordMode), 0, 2);
    s.preampDrive = r.GetDouble(oPreamp);
    s.compressorPeakReduction = r.GetDouble(oCompressor);
    if (r.HasVersion(1.3))
    {
        GetStripBlock(r, oPeqLowGain, s);
    }
    else
    {
        DefaultStripBlock(s);
    }
    s.hiddenInMixer = r.GetFlag(oHiddenInMixer);

    // Take lanes: from 1.5 one "LanI" record each (a count past the records
    // present is cut to them), before 1.5 the count alone.
    int laneCount = BoundedCount(r.GetI32(oLaneCount), kMaxLanes);
    std::vector<bool> laneColumns;
    if (r.HasVersion(1.5))
    {
        for (int i = 0; i < laneCount; ++i)
        {
            BYTE block[kLaneSize] = {};
            if (!ReadFixedSubChunk(riff, kLaneChunkID, block, kLaneSize))
                break;
            laneColumns.push_back(block[4] != 0);
        }
        laneCount = std::max<int>(1, static_cast<int>(laneColumns.size()));
    }
    IPerformancePanelLanes* panel = Tracks().performancePanel;
    for (int i = GetLaneCount(); i < laneCount; ++i)
        InsertLane(false, false, i, false, -1, false, false);
    // The single lane's record carries nothing to read.
    if (laneCount > 1 && panel != nullptr)
        for (int i = 1; i < laneCount; ++i)
        {
            const CLane* lane = GetLane(i);
            const bool column = r.HasVersion(1.5) ? laneColumns[static_cast<std::size_t>(i)] : false;
            if (column && lane != nullptr)
                panel->GetOrAddTrack(this, lane->laneID, false, true, false);
        }

    // Sends.
    const int sendCount = BoundedCount(r.GetI32(oSendCount), kMaxSends);
    for (int i = 0; i < sendCount; ++i)
    {
        BYTE block[kSendSize] = {};
        if (!ReadFixedSubChunk(riff, kSendChunkID, block, kSendSize))
            break;
        std::int32_t number = 0;
        double level = 1.0;
        std::int32_t mode = 0;
        std::memcpy(&number, block + 4, 4);
        std::memcpy(&level, block + 8, 8);
        std::memcpy(&mode, block + 16, 4);
        if (mode == 0)
            mode = block[0] != 0 ? 2 : 3;
        if (number < 0 || number >= mixer->GetNumberOfFXSends())
            continue;
        if (FXSend* send = mixer->CreateSendInfo(engineTrack, number, static_cast<TAudioReaderType>(mode)))
            send->level = send->currentLevel = std::clamp(level, 0.0, 2.0);
    }

    // Envelopes in file order.
    auto loadEnvelope = [&](CTrackEnvelope* envelope, const char* failure) {
        unsigned value = 0;
        if (envelope == nullptr || !envelope->Load(riff, value, FOURCC_ENVELOPE, 1))
        {
            Log(failure);
            return false;
        }
        return true;
    };
    if (r.GetFlag(oHasVolumeEnv))
    {
        CTrackEnvelope* e = mixer->GetVolumeAutomation(engineTrack);
        if (!loadEnvelope(e != nullptr ? e : mixer->CreateVolumeAutomation(engineTrack),
                          "CAudioTrack::Load failed to load volume automation - returning false!"))
            return false;
    }
    if (r.GetFlag(oHasPanEnv))
    {
        CTrackEnvelope* e = mixer->GetPanAutomation(engineTrack);
        if (!loadEnvelope(e != nullptr ? e : mixer->CreatePanAutomation(engineTrack),
                          "CAudioTrack::Load failed to load pan automation - returning false!"))
            return false;
    }
    const int sendAutomationCount = BoundedCount(r.GetI32(oSendAutomationCount), kMaxSends);
    for (int i = 0; i < sendAutomationCount; ++i)
    {
        CTrackEnvelope scratch;
        unsigned id = 0;
        if (!scratch.Load(riff, id, FOURCC_ENVELOPE, 1))
        {
            Log("CAudioTrack::Load failed to load fx send automation - returning false!");
            return false;
        }
        const int number = static_cast<int>((id >> 1) & 0x7FFFFFFu);
        if (number >= mixer->GetNumberOfFXSends())
        {
            LogFmtA("WARNING: FX Send automation number %d is not a valid fx send, skipping.", number);
            continue;
        }
        if (mixer->GetSendInfo(engineTrack, number) == nullptr)
        {
            const int mode = id > 0xFFFFFFFu ? static_cast<int>(id >> 28) : 2 + (1 - static_cast<int>(id & 1u));
            if (FXSend* send = mixer->CreateSendInfo(engineTrack, number, static_cast<TAudioReaderType>(mode)))
                send->level = send->currentLevel = 1.0;
        }
        CTrackEnvelope* target = mixer->GetSendAutomation(engineTrack, number);
        if (target == nullptr)
            target = mixer->CreateSendAutomation(engineTrack, number);
        if (target == nullptr)
        {
            Log("CAudioTrack::Load failed to load fx send automation - returning false!");
            return false;
        }
        target->CopyEnvelope(&scratch);
    }
    if (r.GetFlag(oHasMuteEnv))
    {
        CTrackEnvelope* e = mixer->GetMuteAutomation(engineTrack);
        if (!loadEnvelope(e != nullptr ? e : mixer->CreateMuteAutomation(engineTrack),
                          "CAudioTrack::Load failed to load mute automation - returning false!"))
            return false;
    }
    if (r.GetFlag(oHasSoloEnv))
    {
        CTrackEnvelope* e = mixer->GetSoloAutomation(engineTrack);
        if (!loadEnvelope(e != nullptr ? e : mixer->CreateSoloAutomation(engineTrack),
                          "CAudioTrack::Load failed to load solo automation - returning false!"))
            return false;
    }

    // Parent (folder) track.
    if (r.GetFlag(oHasParent))
    {
        CTrack* parent = nullptr;
        if (r.HasVersion(1.2))
            parent = CTrack::FindByTrackID(r.GetU32(oParentID));
        else if (r.GetI32(oParentNumber) >= 0 && Tracks().trackList != nullptr)
            parent = Tracks().trackList->GetTrack(r.GetI32(oParentNumber));
        if (parent != nullptr && parent != this && parent->CanAdoptChild(this))
            if (IAudioTrackProject* project = AudioTracks().project)
                project->SetParentTrack(this, parent);
    }

    const std::uint32_t engineID = r.GetU32(oEngineTrackID);
    if (engineID != 0)
    {
        engineTrack->ForcePCMTrackID(engineID);
        engineTrackID = static_cast<std::int32_t>(engineID);
    }

    // The effect chain.
    if (CEffectChain* chain = ChainOf(engineTrack))
    {
        EffectChainLoad load;
        load.track = engineTrack;
        load.automation = engineTrack->GetAutomationList();
        std::vector<std::string> errors;
        load.errorLog = &errors;
        if (!LoadEffectChain(riff, chain, kEffectListType, load))
        {
            Log("CAudioTrack::Load failed to load track effects chain -  returning false!");
            return false;
        }
        for (const std::string& text : errors)
            if (ITrackLoadErrorLog* log = TrackLoadErrorLog())
                log->AddMessage(text);
        for (int i = 0; i < chain->NumEffects(); ++i)
            if (auto* v3 = dynamic_cast<CAudioEffectV3*>(chain->GetEffect(i)))
                v3->SetPCMTrack(engineTrack);
        s.effectsChainActive = chain->IsActive();
    }

    const int automationLanes = BoundedCount(r.GetI32(oAutomationLaneCount), kMaxAutomationLanes);
    if (automationLanes > 0)
        LoadAutomationLanes(automationLanes, riff, nullptr);
    if (GetAutomationLaneCount() > 0)
    {
        TAutomationTarget target{r.GetI32(oLaneKind), r.GetI32(oLaneEffect), r.GetI32(oLaneTarget)};
        if (target.type == kAutoSend)
        {
            // Stored as the send track's engine id; lanes keep the send track's trackID.
            target.parameter = 0;
            if (IAudioTrackProject* project = AudioTracks().project)
                for (CTrack* sendTrack : project->GetSendTracks())
                    if (auto* send = dynamic_cast<CPCMAudTrack*>(sendTrack);
                        send != nullptr && send->GetEngineTrack() != nullptr &&
                        static_cast<std::int32_t>(send->GetEngineTrack()->GetTrackID()) == r.GetI32(oLaneTarget))
                        target.parameter = static_cast<std::int32_t>(sendTrack->GetTrackID());
        }
        const int effects = ChainOf(engineTrack) != nullptr ? ChainOf(engineTrack)->NumEffects() : 0;
        if (target.type > 1 && (target.type < 7 || target.type > 9) && effects != r.GetI32(oEffectCount))
            target = GetDefaultAutomationTarget();
        if (target.type >= 0 && target.type <= kAutoNone)
            SetAutomationLaneTarget(0, target, false, true);
    }

    // Clips.
    const int clipCount = BoundedCount(r.GetI32(oClipCount), kMaxClips);
    IAudioClipFactory* factory = AudioClipFactory();
    for (int i = 0; i < clipCount && factory != nullptr; ++i)
    {
        IAudioTrackClip* clip = factory->CreateForLoad();
        if (clip == nullptr)
            break;
        SetCurrentLoadTrackIndex(trackNumber);
        clip->AddReference();
        const bool ok = clip->Load(riff);
        if (ok && clip->AsTrackClip()->GetTrack() == nullptr)
            AddClip(clip->AsTrackClip(), clip->AsTrackClip()->GetStartTime(false), false, 0);
        clip->ReleaseReference();
        if (!ok)
        {
            ISaveLoadProgress* progress = SaveLoad::GetProgressSink();
            if (progress != nullptr && progress->IsCancelRequested())
                return false;
        }
    }
    SetCurrentLoadTrackIndex(-1);

    s.armedForPerformance = r.GetFlag(oArmedForPerformance);
    s.groupID = r.GetU64(oGroup);
    {
        // Destination: the engine's bus of that kind and number.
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
        s.destinationKind = owner != nullptr ? (kindValue == 3 ? kDestinationOutput : kDestinationSubMix) : kDestinationMaster;
        s.destinationTrackID = owner != nullptr ? owner->GetTrackID() : 0;
        if (owner != nullptr && kindValue == 1)
        {
            mixer->Lock();
            engineTrack->SetDestination(bus, true);
            mixer->Unlock();
            s.destinationKind = kDestinationMaster;
            s.destinationTrackID = 0;
        }
    }
    if (!frozenFilePresent && s.frozen)
        LogFmtA("Frozen file of track %s is missing; it is rendered again.", numberText);
    ApplyState(state);
    if (ITrackList* list = Tracks().trackList)
        if (trackHeight > 0)
            list->ResizeTrack(trackNumber, trackHeight + (s.automationShown ? laneHeight : 0), true, false, true, -1);
    SaveUndoState();
    return true;
}
