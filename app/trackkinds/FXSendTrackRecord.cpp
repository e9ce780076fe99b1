// The mix record shared by the send, sub-mix, ReWire, output and
// instrument-output chunks, and the sub-chunks that follow it.
#include "FXSendTrackRecord.h"

#include "CPCMAudTrack.h"
#include "IAutomationLane.h"
#include "TrackServices.h"

#include "CProject.h"
#include "ProjectEffectChain.h"
#include "SaveLoad.h"
#include "ProjectFile.h"
#include "text/GuiUtilities.h"

#include "valuecontrols/CSlidevil.h"

#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CAutomation.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/FXSend.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CMyList.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cstring>

namespace
{
TMixRecordLayout MakeFXSend()
{
    TMixRecordLayout l;
    l.size = 856;
    l.volume = 528, l.pan = 536, l.muted = 544, l.soloed = 545, l.colour = 548, l.selected = 552, l.height = 556;
    l.volumeEnvelope = 564, l.panEnvelope = 565, l.muteEnvelope = 662, l.soloEnvelope = 663;
    l.laneKind = 568, l.effectCount = 580, l.simpleEQ = 584, l.dialogOpen = 608, l.dialogBounds = 612;
    l.midiSourceFlag = 636, l.midiSourceIndex = 640, l.hiddenInMixer = 644, l.trackID = 648;
    l.laneCount = 652, l.lanesHeight = 656, l.volumeLock = 660, l.panLock = 661, l.groupID = 664;
    l.engineTrackID = 672, l.preampDrive = 680, l.compressor = 688, l.parametricEQ = 696, l.channels = 800;
    return l;
}

TMixRecordLayout MakeInstrumentOutput()
{
    TMixRecordLayout l;
    l.size = 904;
    l.volume = 528, l.pan = 536, l.muted = 544, l.soloed = 545, l.colour = 548, l.selected = 552, l.height = 556;
    l.volumeEnvelope = 560, l.panEnvelope = 561, l.muteEnvelope = 704, l.soloEnvelope = 705;
    l.sendEnvelopeCount = 564, l.laneKind = 568, l.effectCount = 580, l.simpleEQ = 584, l.dialogOpen = 608;
    l.dialogBounds = 612, l.sendRecordCount = 636, l.midiSourceFlag = 672, l.midiSourceIndex = 676;
    l.hiddenInMixer = 680, l.trackID = 684, l.laneCount = 688, l.lanesHeight = 692, l.volumeLock = 696;
    l.panLock = 697, l.groupID = 712, l.engineTrackID = 720, l.preampDrive = 728, l.compressor = 736;
    l.parametricEQ = 744;
    return l;
}

TMixRecordLayout MakeMaster()
{
    TMixRecordLayout l;
    l.size = 672;
    l.colour = 524, l.selected = 528, l.height = 532, l.laneKind = 536, l.effectCount = 548;
    l.dialogOpen = 552, l.dialogBounds = 556, l.midiSourceFlag = 572, l.midiSourceIndex = 576, l.trackID = 580;
    l.laneCount = 584, l.lanesHeight = 588, l.volumeLock = 592, l.groupID = 600, l.engineTrackID = 608;
    l.hiddenInMixer = 612;
    return l;
}

TMixRecordLayout MakeOutput()
{
    TMixRecordLayout l;
    l.size = 1008;
    l.volume = 528, l.colour = 536, l.selected = 540, l.height = 544, l.laneKind = 548, l.effectCount = 560;
    l.dialogOpen = 564, l.dialogBounds = 568, l.midiSourceFlag = 596, l.midiSourceIndex = 600, l.simpleEQ = 608;
    l.hiddenInMixer = 632, l.pan = 640, l.volumeEnvelope = 648, l.panEnvelope = 649, l.trackID = 652;
    l.laneCount = 656, l.lanesHeight = 660, l.volumeLock = 664, l.groupID = 672, l.engineTrackID = 680;
    l.preampDrive = 688, l.compressor = 696, l.parametricEQ = 704, l.channels = 808;
    return l;
}

TMixRecordLayout MakeSubMix()
{
    TMixRecordLayout l;
    l.size = 912;
    l.volume = 528, l.pan = 536, l.muted = 544, l.soloed = 545, l.colour = 548, l.selected = 552, l.height = 556;
    l.volumeEnvelope = 564, l.panEnvelope = 565, l.sendEnvelopeCount = 568, l.laneKind = 572, l.effectCount = 584;
    l.simpleEQ = 592, l.dialogOpen = 616, l.dialogBounds = 620, l.boundsAreSize = false, l.sendRecordCount = 644;
    l.midiSourceFlag = 652, l.midiSourceIndex = 656, l.hiddenInMixer = 660, l.trackID = 664, l.laneCount = 668;
    l.lanesHeight = 672, l.volumeLock = 676, l.panLock = 677, l.muteEnvelope = 678, l.soloEnvelope = 679;
    l.groupID = 680, l.engineTrackID = 688, l.preampDrive = 704, l.compressor = 712, l.parametricEQ = 728;
    l.channels = 832;
    return l;
}

TMixRecordLayout MakeReWire()
{
    TMixRecordLayout l;
    l.size = 928;
    l.volume = 528, l.pan = 536, l.muted = 544, l.soloed = 545, l.colour = 548, l.selected = 552, l.height = 556;
    l.volumeEnvelope = 564, l.panEnvelope = 565, l.laneKind = 568, l.effectCount = 580, l.simpleEQ = 584;
    l.dialogOpen = 608, l.dialogBounds = 612, l.boundsAreSize = false, l.midiSourceFlag = 708;
    l.midiSourceIndex = 712, l.hiddenInMixer = 716, l.sendEnvelopeCount = 720, l.sendRecordCount = 724;
    l.trackID = 728, l.laneCount = 732, l.lanesHeight = 736, l.volumeLock = 740, l.panLock = 741;
    l.muteEnvelope = 748, l.soloEnvelope = 749, l.groupID = 752, l.engineTrackID = 760, l.preampDrive = 768;
    l.compressor = 776, l.parametricEQ = 784;
    return l;
}

// Offsets of the parametric block: ten knobs, then the switches and the gain.
constexpr int kPeqKnob[10] = {0, 8, 24, 32, 40, 48, 56, 64, 72, 80};
constexpr int kPeqLowShelf = 16, kPeqHighShelf = 88, kPeqCompressorOn = 89, kPeqPreampOn = 90, kPeqOn = 91,
              kPeqGain = 96;
} // namespace

const TMixRecordLayout kFXSendLayout = MakeFXSend();
const TMixRecordLayout kInstrumentOutputLayout = MakeInstrumentOutput();
const TMixRecordLayout kMasterLayout = MakeMaster();
const TMixRecordLayout kOutputLayout = MakeOutput();
const TMixRecordLayout kSubMixLayout = MakeSubMix();
const TMixRecordLayout kReWireLayout = MakeReWire();

void EncodeMixRecord(const TMixRecordLayout& l, const TMixRecord& r, TrackChunkWriter& b)
{
    b.PutText(8, 256, r.name.c_str());
    b.PutText(264, 260, r.icon.c_str());
    auto putByte = [&](int at, bool v) {
        if (at >= 0)
            b.PutFlag(static_cast<std::size_t>(at), v);
    };
    auto putInt = [&](int at, std::int32_t v) {
        if (at >= 0)
            b.PutI32(static_cast<std::size_t>(at), v);
    };
    auto putDouble = [&](int at, double v) {
        if (at >= 0)
            b.PutDouble(static_cast<std::size_t>(at), v);
    };
    putDouble(l.volume, r.volume);
    putDouble(l.pan, r.pan);
    putByte(l.muted, r.muted);
    putByte(l.soloed, r.soloed);
    if (l.colour >= 0)
        b.PutU32(static_cast<std::size_t>(l.colour), r.colour & 0xFFFFFFu);
    putByte(l.selected, r.selected);
    putInt(l.height, r.height);
    putByte(l.volumeEnvelope, r.volumeEnvelope);
    putByte(l.panEnvelope, r.panEnvelope);
    putByte(l.muteEnvelope, r.muteEnvelope);
    putByte(l.soloEnvelope, r.soloEnvelope);
    if (l.laneKind >= 0)
    {
        putInt(l.laneKind, r.laneKind);
        putInt(l.laneKind + 4, r.laneEffect);
        putInt(l.laneKind + 8, r.laneTarget);
    }
    putInt(l.effectCount, r.effectCount);
    if (l.simpleEQ >= 0)
    {
        putDouble(l.simpleEQ, r.eqLow);
        putDouble(l.simpleEQ + 8, r.eqMid);
        putDouble(l.simpleEQ + 16, r.eqHigh);
    }
    putByte(l.dialogOpen, r.dialogOpen);
    if (l.dialogBounds >= 0)
        for (int i = 0; i < 4; ++i)
            putInt(l.dialogBounds + 4 * i, r.bounds[i]);
    putByte(l.midiSourceFlag, r.midiSource);
    putInt(l.midiSourceIndex, r.midiSourceIndex);
    putByte(l.hiddenInMixer, r.hiddenInMixer);
    putInt(l.trackID, r.trackID);
    putInt(l.laneCount, r.laneCount);
    putInt(l.lanesHeight, r.lanesHeight);
    putByte(l.volumeLock, r.volumeLock);
    putByte(l.panLock, r.panLock);
    if (l.groupID >= 0)
        b.PutU64(static_cast<std::size_t>(l.groupID), r.groupID);
    putInt(l.engineTrackID, r.engineTrackID);
    putDouble(l.preampDrive, r.preampDrive);
    putDouble(l.compressor, r.compressor);
    if (l.parametricEQ >= 0)
    {
        for (int i = 0; i < 10; ++i)
            putDouble(l.parametricEQ + kPeqKnob[i], r.peq[i]);
        putByte(l.parametricEQ + kPeqLowShelf, r.lowShelf);
        putByte(l.parametricEQ + kPeqHighShelf, r.highShelf);
        putByte(l.parametricEQ + kPeqCompressorOn, r.compressorOn);
        putByte(l.parametricEQ + kPeqPreampOn, r.preampOn);
        putByte(l.parametricEQ + kPeqOn, r.eqOn);
        putDouble(l.parametricEQ + kPeqGain, r.gainDb);
    }
    if (l.channels >= 0)
    {
        putByte(l.channels, r.swap);
        putByte(l.channels + 1, r.invertLeft);
        putByte(l.channels + 2, r.invertRight);
        putByte(l.channels + 3, r.mono);
        putDouble(l.channels + 8, r.width);
    }
    putInt(l.sendEnvelopeCount, r.sendEnvelopeCount);
    putInt(l.sendRecordCount, r.sendRecordCount);
}

TMixRecord DecodeMixRecord(const TMixRecordLayout& l, const TrackChunkRecord& b)
{
    TMixRecord r;
    auto at = [](int offset) { return static_cast<std::size_t>(offset); };
    auto byte = [&](int offset) { return offset >= 0 && b.GetFlag(at(offset)); };
    auto integer = [&](int offset) { return offset >= 0 ? b.GetI32(at(offset)) : 0; };
    auto real = [&](int offset, double otherwise) { return offset >= 0 ? b.GetDouble(at(offset)) : otherwise; };
    r.version = b.Version();
    r.name = b.GetText(8, 256);
    r.icon = b.GetText(264, 260);
    r.volume = real(l.volume, 1.0);
    r.pan = real(l.pan, 0.0);
    r.muted = byte(l.muted);
    r.soloed = byte(l.soloed);
    r.colour = l.colour >= 0 ? b.GetU32(at(l.colour)) & 0xFFFFFFu : 0;
    r.selected = byte(l.selected);
    r.height = l.height >= 0 ? b.GetHeight(at(l.height)) : 0;
    r.volumeEnvelope = byte(l.volumeEnvelope);
    r.panEnvelope = byte(l.panEnvelope);
    r.muteEnvelope = byte(l.muteEnvelope);
    r.soloEnvelope = byte(l.soloEnvelope);
    if (l.laneKind >= 0)
    {
        r.laneKind = integer(l.laneKind);
        r.laneEffect = integer(l.laneKind + 4);
        r.laneTarget = integer(l.laneKind + 8);
    }
    r.effectCount = integer(l.effectCount);
    if (l.simpleEQ >= 0)
    {
        r.eqLow = real(l.simpleEQ, 0.0);
        r.eqMid = real(l.simpleEQ + 8, 0.0);
        r.eqHigh = real(l.simpleEQ + 16, 0.0);
    }
    r.dialogOpen = byte(l.dialogOpen);
    if (l.dialogBounds >= 0)
        for (int i = 0; i < 4; ++i)
            r.bounds[i] = integer(l.dialogBounds + 4 * i);
    r.midiSource = byte(l.midiSourceFlag);
    r.midiSourceIndex = integer(l.midiSourceIndex);
    r.hiddenInMixer = byte(l.hiddenInMixer);
    r.trackID = integer(l.trackID);
    r.laneCount = integer(l.laneCount);
    r.lanesHeight = l.lanesHeight >= 0 ? b.GetHeight(at(l.lanesHeight)) : 0;
    r.volumeLock = byte(l.volumeLock);
    r.panLock = byte(l.panLock);
    r.groupID = l.groupID >= 0 ? b.GetU64(at(l.groupID)) : 0;
    r.engineTrackID = integer(l.engineTrackID);
    r.preampDrive = real(l.preampDrive, 0.0);
    r.compressor = real(l.compressor, 0.0);
    if (l.parametricEQ >= 0)
    {
        for (int i = 0; i < 10; ++i)
            r.peq[i] = real(l.parametricEQ + kPeqKnob[i], 0.0);
        r.lowShelf = byte(l.parametricEQ + kPeqLowShelf);
        r.highShelf = byte(l.parametricEQ + kPeqHighShelf);
        r.compressorOn = byte(l.parametricEQ + kPeqCompressorOn);
        r.preampOn = byte(l.parametricEQ + kPeqPreampOn);
        r.eqOn = byte(l.parametricEQ + kPeqOn);
        r.gainDb = real(l.parametricEQ + kPeqGain, 0.0);
    }
    if (l.channels >= 0)
    {
        r.swap = byte(l.channels);
        r.invertLeft = byte(l.channels + 1);
        r.invertRight = byte(l.channels + 2);
        r.mono = byte(l.channels + 3);
        r.width = real(l.channels + 8, 1.0);
    }
    r.sendEnvelopeCount = integer(l.sendEnvelopeCount);
    r.sendRecordCount = integer(l.sendRecordCount);
    return r;
}

bool ReadMixRecord(CRIFF* riff, DWORD id, const TMixRecordLayout& layout, TrackChunkRecord& out, const char* owner,
                   const char* chunkName)
{
    switch (out.Read(riff, id, static_cast<std::size_t>(layout.size)))
    {
    case TrackChunkRecord::ReadResult::Ok:
        riff->SeekToNextChunk();
        return true;
    case TrackChunkRecord::ReadResult::NotFound:
        LogFmtA("%s::Load failed to find %s -  returning false!", owner, chunkName);
        return false;
    case TrackChunkRecord::ReadResult::WrongChunk:
        LogFmtA("%s::Load failed -  returning false!", owner);
        return false;
    default:
        LogFmtA("%s::Load failed on %s (readSize != subChunk.chunkSize) -  returning false!", owner, chunkName);
        return false;
    }
}

// ---- the mix part of a track ----

namespace
{
CPCMMixer* Mixer()
{
    return GetCurrentMixer();
}

CTrackEnvelope* EnvelopeOf(CPCMTrack* engine, int which, bool create)
{
    CPCMMixer* mixer = Mixer();
    if (mixer == nullptr || engine == nullptr)
        return nullptr;
    CTrackEnvelope* e = nullptr;
    switch (which)
    {
    case 0:
        e = mixer->GetVolumeAutomation(engine);
        if (e == nullptr && create)
            e = mixer->CreateVolumeAutomation(engine);
        break;
    case 1:
        e = mixer->GetPanAutomation(engine);
        if (e == nullptr && create)
            e = mixer->CreatePanAutomation(engine);
        break;
    case 2:
        e = mixer->GetMuteAutomation(engine);
        if (e == nullptr && create)
            e = mixer->CreateMuteAutomation(engine);
        break;
    default:
        e = mixer->GetSoloAutomation(engine);
        if (e == nullptr && create)
            e = mixer->CreateSoloAutomation(engine);
        break;
    }
    return e;
}

bool EnvelopeFlag(CPCMTrack* engine, int which)
{
    CTrackEnvelope* e = EnvelopeOf(engine, which, false);
    return e != nullptr && e->HasBeenEdited();
}

std::uint32_t SnapColour(std::uint32_t colourRef)
{
    return static_cast<std::uint32_t>(GetNearestPaletteColour(static_cast<COLORREF>(colourRef))) & 0xFFFFFFu;
}
} // namespace

void CaptureMixRecord(CPCMAudTrack& track, TMixRecord& r)
{
    TrackSettings s;
    track.CaptureSettings(s);
    CPCMTrack* engine = track.GetEngineTrack();
    r.name = track.name;
    r.icon = track.imageName;
    r.volume = engine != nullptr ? s.volume : track.GetVolume();
    r.pan = engine != nullptr ? s.pan : track.GetPan();
    r.muted = s.muted;
    r.soloed = s.soloed;
    r.colour = engine != nullptr ? s.colour
                                 : ((track.colour.getARGB() & 0xFFu) << 16) | (track.colour.getARGB() & 0xFF00u) |
                                       ((track.colour.getARGB() >> 16) & 0xFFu);
    r.selected = track.selected;
    r.height = track.GetHeaderFrame() != nullptr ? track.GetHeaderFrame()->getHeight() : 0;
    r.volumeEnvelope = EnvelopeFlag(engine, 0);
    r.panEnvelope = EnvelopeFlag(engine, 1);
    r.muteEnvelope = EnvelopeFlag(engine, 2);
    r.soloEnvelope = EnvelopeFlag(engine, 3);
    if (IAutomationLane* lane = track.GetAutomationLaneCount() > 0 ? track.GetAutomationLane(0) : nullptr)
    {
        const TAutomationTarget target = track.CurrentTargetOf(lane);
        r.laneKind = target.type;
        r.laneEffect = target.effectIndex;
        r.laneTarget = target.parameter;
        if (target.type == kAutoSend)
            r.laneTarget = track.SendNumberOfTrackID(static_cast<std::uint32_t>(target.parameter));
    }
    CEffectChain* chain = track.GetEffectChain();
    r.effectCount = chain != nullptr ? chain->NumEffects() : 0;
    r.eqLow = s.eqLow;
    r.eqMid = s.eqMid;
    r.eqHigh = s.eqHigh;
    r.dialogOpen = track.IsEffectsDialogOpen();
    const TTrackRect& rect = track.effectsDialogRect;
    r.bounds[0] = rect.left;
    r.bounds[1] = rect.top;
    r.bounds[2] = rect.right;
    r.bounds[3] = rect.bottom;
    r.midiSource = track.midiInputTrack != nullptr;
    r.midiSourceIndex = track.midiInputTrack != nullptr ? track.midiInputTrack->GetTrackNumber() : 0;
    r.hiddenInMixer = track.hiddenInMixer;
    r.trackID = static_cast<std::int32_t>(track.GetTrackID());
    r.laneCount = track.GetAutomationLaneCount();
    r.lanesHeight = track.GetAutomationLanesHeight();
    r.volumeLock = track.volumeLocked;
    r.panLock = track.panLocked;
    r.groupID = track.GetGroupID();
    r.engineTrackID = engine != nullptr ? static_cast<std::int32_t>(engine->GetTrackID()) : track.engineTrackID;
    r.preampDrive = s.preampDrive;
    r.compressor = s.compressorPeakReduction;
    const double knobs[10] = {s.peqLowGain,      s.peqLowFrequency, s.peqMid1Gain, s.peqMid1Frequency,
                              s.peqMid1Q,        s.peqMid2Gain,     s.peqMid2Frequency, s.peqMid2Q,
                              s.peqHighGain,     s.peqHighFrequency};
    std::copy(std::begin(knobs), std::end(knobs), r.peq);
    r.lowShelf = s.peqLowShelf;
    r.highShelf = s.peqHighShelf;
    r.compressorOn = s.compressorActive;
    r.preampOn = s.preampActive;
    r.eqOn = s.peqActive;
    r.gainDb = (s.gain - 0.5) * 30.0;
    r.swap = s.channels.swap;
    r.invertLeft = s.channels.invertLeft;
    r.invertRight = s.channels.invertRight;
    r.mono = s.channels.mono;
    r.width = s.channels.width;
    r.sendEnvelopeCount = CountSendEnvelopes(engine);
    r.sendRecordCount = CountSendRecords(engine);
}

void ApplyMixRecord(CPCMAudTrack& track, const TMixRecord& r, double stripVersion, double channelsVersion,
                    double exactColourVersion)
{
    TrackSettings s;
    track.CaptureSettings(s);
    std::snprintf(s.name, sizeof s.name, "%s", r.name.c_str());
    std::snprintf(s.imageName, sizeof s.imageName, "%s", r.icon.c_str());
    std::snprintf(track.imageName, sizeof track.imageName, "%s", r.icon.c_str());
    s.volume = r.volume;
    s.pan = r.pan;
    s.muted = r.muted;
    s.soloed = r.soloed;
    s.colour = r.version < exactColourVersion ? SnapColour(r.colour) : r.colour;
    s.selected = r.selected;
    s.eqLow = r.eqLow;
    s.eqMid = r.eqMid;
    s.eqHigh = r.eqHigh;
    if (r.version >= stripVersion)
    {
        s.peqLowGain = r.peq[0];
        s.peqLowFrequency = r.peq[1];
        s.peqMid1Gain = r.peq[2];
        s.peqMid1Frequency = r.peq[3];
        s.peqMid1Q = r.peq[4];
        s.peqMid2Gain = r.peq[5];
        s.peqMid2Frequency = r.peq[6];
        s.peqMid2Q = r.peq[7];
        s.peqHighGain = r.peq[8];
        s.peqHighFrequency = r.peq[9];
        s.peqLowShelf = r.lowShelf;
        s.peqHighShelf = r.highShelf;
        s.compressorActive = r.compressorOn;
        s.preampActive = r.preampOn;
        s.peqActive = r.eqOn;
        s.gain = r.gainDb / 30.0 + 0.5;
    }
    else
    {
        s.peqLowGain = s.peqLowFrequency = s.peqMid1Gain = s.peqMid1Frequency = s.peqMid1Q = 0.5;
        s.peqMid2Gain = s.peqMid2Frequency = s.peqMid2Q = s.peqHighGain = s.peqHighFrequency = 0.5;
        s.peqLowShelf = s.peqHighShelf = true;
        s.compressorActive = s.preampActive = s.peqActive = false;
        s.gain = 0.5;
    }
    s.channels = ChannelsState{};
    if (r.version >= channelsVersion)
        s.channels = ChannelsState{r.swap, r.invertLeft, r.invertRight, r.mono, r.width};
    s.preampDrive = r.preampDrive;
    s.compressorPeakReduction = r.compressor;
    s.hiddenInMixer = r.hiddenInMixer;
    s.volumeLocked = r.volumeLock;
    s.panLocked = r.panLock;
    s.groupID = r.groupID;
    CPCMTrack* engine = track.GetEngineTrack();
    CTrackAudioBuffer* buffer = engine != nullptr ? engine->GetTrackBuffer() : nullptr;
    CEffectChain* chain = buffer != nullptr ? buffer->GetEffectsChain() : nullptr;
    s.effectsChainActive = chain == nullptr || chain->IsActive();
    track.ApplySettings(s);
    track.volumeLocked = r.volumeLock;
    track.panLocked = r.panLock;
    track.hiddenInMixer = r.hiddenInMixer;
    track.selected = r.selected;
    track.SetGroupID(r.groupID);
    track.midiInputTrackIndex = r.midiSource ? r.midiSourceIndex : -1;
    track.effectsDialogRect = {r.bounds[0], r.bounds[1], r.bounds[2], r.bounds[3]};
    if (r.height > 0)
        if (ITrackList* list = Tracks().trackList; list != nullptr && track.GetTrackNumber() >= 0)
            list->ResizeTrack(track.GetTrackNumber(), r.height, true, false, true, -1);
    if (r.engineTrackID != 0 && engine != nullptr)
    {
        engine->ForcePCMTrackID(static_cast<std::uint32_t>(r.engineTrackID));
        track.engineTrackID = r.engineTrackID;
    }
}

void ApplyFirstLane(CPCMAudTrack& track, const TMixRecord& r)
{
    if (track.GetAutomationLaneCount() == 0)
        return;
    TAutomationTarget target{r.laneKind, r.laneEffect, r.laneTarget};
    if (r.laneKind == kAutoSend)
    {
        CTrack* sendTrack = track.FindSendTrackByNumber(r.laneTarget);
        target.parameter = sendTrack != nullptr ? static_cast<std::int32_t>(sendTrack->GetTrackID()) : 0;
    }
    track.SetAutomationLaneTarget(0, target, false, true);
}

// ---- sub-chunks ----

namespace
{
std::vector<FXSend*> SendsOf(CPCMTrack* engine)
{
    std::vector<FXSend*> out;
    if (engine == nullptr)
        return out;
    CMyList* list = engine->GetSendsOut();
    for (int i = 0; i < list->NumNodes(); ++i)
        if (auto* send = static_cast<FXSend*>(list->Index(i)))
            out.push_back(send);
    return out;
}

int SendNumberOf(CPCMTrack* bus)
{
    CPCMMixer* mixer = Mixer();
    if (mixer == nullptr || bus == nullptr)
        return -1;
    for (int i = 0; i < mixer->GetNumberOfFXSends(); ++i)
        if (mixer->GetFXSend(i) == bus)
            return i;
    return -1;
}

TAudioReaderType StoredReaderType(std::int32_t stored, std::uint8_t firstByte)
{
    if (stored == 0)
        return static_cast<TAudioReaderType>(firstByte != 0 ? 2 : 3);
    return static_cast<TAudioReaderType>(stored);
}

constexpr int kSendRecordSize = 48;
// More sends than the engine can have are never stored.
constexpr int kMaxSendChunks = 4096;
} // namespace

int CountSendRecords(CPCMTrack* engine)
{
    return static_cast<int>(SendsOf(engine).size());
}

bool WriteSendRecords(CRIFF* riff, CPCMTrack* engine)
{
    bool ok = true;
    for (FXSend* send : SendsOf(engine))
    {
        TrackChunkWriter b(FOURCC_SEND_INFO, kSendRecordSize, 0.0);
        b.PutI32(4, SendNumberOf(send->destination));
        b.PutDouble(8, send->level);
        b.PutI32(16, static_cast<std::int32_t>(send->type));
        ok = b.Write(riff) && ok;
    }
    return ok;
}

void ReadSendRecords(CRIFF* riff, CPCMTrack* engine, int count)
{
    CPCMMixer* mixer = Mixer();
    // Each record is a chunk of its own: the count can never pass the chunks that follow.
    const int n = BoundedCount(count, kMaxSendChunks);
    for (int i = 0; i < n; ++i)
    {
        if (riff->SeekToChunk(FOURCC_SEND_INFO, 0, 1) == 0)
            return;
        // A record of another size is skipped.
        BYTE bytes[kSendRecordSize] = {};
        if (!ReadFixedSubChunk(riff, FOURCC_SEND_INFO, bytes, kSendRecordSize))
            continue;
        TrackChunkRecord b;
        b.ReadBytes(bytes, kSendRecordSize, kSendRecordSize);
        const int number = b.GetI32(4);
        CPCMTrack* bus = mixer != nullptr && number >= 0 && number < mixer->GetNumberOfFXSends()
                             ? mixer->GetFXSend(number)
                             : nullptr;
        if (bus == nullptr || engine == nullptr)
            continue;
        mixer->Lock();
        FXSend* send = mixer->GetSendInfo(engine, bus);
        if (send == nullptr)
            send = mixer->CreateSendInfo(engine, bus, StoredReaderType(b.GetI32(16), b.GetU8(0)));
        if (send != nullptr)
        {
            send->level = b.GetDouble(8);
            send->currentLevel = send->level;
        }
        mixer->Unlock();
    }
}

bool WriteEnvelope(CRIFF* riff, CPCMTrack* engine, int which)
{
    CTrackEnvelope* e = EnvelopeOf(engine, which, false);
    return e != nullptr && e->Save(riff, 0, FOURCC_TRACK_ENVELOPE);
}

bool ReadEnvelope(CRIFF* riff, CPCMTrack* engine, int which)
{
    CTrackEnvelope* e = EnvelopeOf(engine, which, true);
    unsigned int value = 0;
    return e != nullptr && e->Load(riff, value, FOURCC_TRACK_ENVELOPE, 1);
}

int CountSendEnvelopes(CPCMTrack* engine)
{
    CPCMMixer* mixer = Mixer();
    if (mixer == nullptr || engine == nullptr)
        return 0;
    int n = 0;
    for (int i = 0; i < mixer->GetNumberOfFXSends(); ++i)
        n += mixer->GetSendAutomation(engine, i) != nullptr;
    return n;
}

bool WriteSendEnvelopes(CRIFF* riff, CPCMTrack* engine)
{
    CPCMMixer* mixer = Mixer();
    if (mixer == nullptr || engine == nullptr)
        return true;
    for (int i = 0; i < mixer->GetNumberOfFXSends(); ++i)
        if (CTrackEnvelope* e = mixer->GetSendAutomation(engine, i))
        {
            const auto reader = static_cast<std::uint32_t>(mixer->GetSendAutomationReaderType(engine, i));
            const std::uint32_t id = (reader << 28) | ((static_cast<std::uint32_t>(i) & 0x7FFFFFFu) * 2u);
            if (!e->Save(riff, static_cast<int>(id), FOURCC_TRACK_ENVELOPE))
                return false;
        }
    return true;
}

bool ReadSendEnvelopes(CRIFF* riff, CPCMTrack* engine, int count)
{
    CPCMMixer* mixer = Mixer();
    if (mixer == nullptr || engine == nullptr)
        return count <= 0;
    const int n = BoundedCount(count, kMaxSendChunks);
    for (int i = 0; i < n; ++i)
    {
        // A temporary envelope reads the chunk; it moves into place when its send exists.
        CTrackEnvelope scratch;
        unsigned int id = 0;
        if (!scratch.Load(riff, id, FOURCC_TRACK_ENVELOPE, 1))
            return false;
        const int number = static_cast<int>((id >> 1) & 0x7FFFFFFu);
        if (number >= mixer->GetNumberOfFXSends())
        {
            LogFmtA("WARNING: FX Send automation number %d is not a valid fx send, skipping.", number);
            continue;
        }
        TAudioReaderType type = static_cast<TAudioReaderType>((id & 1u) != 0 ? 2 : 3);
        if (id > 0x0FFFFFFFu)
            type = static_cast<TAudioReaderType>(static_cast<std::int32_t>(id) >> 28);
        mixer->Lock();
        if (mixer->GetSendInfo(engine, number) == nullptr)
            if (FXSend* send = mixer->CreateSendInfo(engine, number, type))
                send->level = send->currentLevel = 1.0;
        mixer->Unlock();
        if (CTrackEnvelope* target = mixer->GetSendAutomation(engine, number) != nullptr
                                         ? mixer->GetSendAutomation(engine, number)
                                         : mixer->CreateSendAutomation(engine, number))
            target->CopyEnvelope(&scratch);
    }
    return true;
}

bool WriteTrackEffects(CRIFF* riff, CPCMTrack* engine)
{
    CTrackAudioBuffer* buffer = engine != nullptr ? engine->GetTrackBuffer() : nullptr;
    CEffectChain* chain = buffer != nullptr ? buffer->GetEffectsChain() : nullptr;
    if (chain == nullptr)
        return true;
    return SaveEffectChain(riff, chain, engine->GetAutomationList(), nullptr, FOURCC_EFFECT_LIST, nullptr);
}

bool ReadTrackEffects(CRIFF* riff, CPCMTrack* engine)
{
    CTrackAudioBuffer* buffer = engine != nullptr ? engine->GetTrackBuffer() : nullptr;
    CEffectChain* chain = buffer != nullptr ? buffer->GetEffectsChain() : nullptr;
    if (chain == nullptr)
        return true;
    EffectChainLoad load;
    load.track = engine;
    load.automation = engine->GetAutomationList();
    return LoadEffectChain(riff, chain, FOURCC_EFFECT_LIST, load);
}

// ---- kept chunk runs ----

namespace
{
// A kept run never grows past this (a record and its envelopes, chain and lanes).
constexpr std::int64_t kMaxKeptBytes = 64 * 1024 * 1024;
}

bool ReadChunkRun(CRIFF* riff, DWORD id, std::vector<TKeptChunk>& run)
{
    run.clear();
    if (riff == nullptr || riff->SeekToChunk(id, 0, 0) == 0)
        return false;
    CRefObj* stream = riff->GetRefObj();
    std::int64_t total = 0;
    bool first = true;
    do
    {
        _subChunk current{};
        riff->GetCurrentChunkInfo(nullptr, &current);
        if (!first && TrackCountFieldOfChunk(current.chunkID) >= 0)
            break;
        const std::int64_t end = riff->GetCurrentSubChunkOffset() + 8 + static_cast<std::int64_t>(current.chunkSize);
        total += current.chunkSize;
        if (stream == nullptr || end > stream->Size() || total > kMaxKeptBytes ||
            (first && (current.chunkID != id || current.chunkSize < 8)))
        {
            run.clear();
            return false;
        }
        TKeptChunk chunk;
        chunk.id = current.chunkID;
        chunk.data.resize(current.chunkSize);
        if (current.chunkSize > 0 && riff->ReadCurrentSubChunk(chunk.data.data(), static_cast<int>(chunk.data.size())) !=
                                         static_cast<int>(chunk.data.size()))
        {
            run.clear();
            return false;
        }
        run.push_back(std::move(chunk));
        first = false;
    } while (riff->SeekToNextChunk() != 0);
    return true;
}

bool WriteChunkRun(CRIFF* riff, const std::vector<TKeptChunk>& run)
{
    if (riff == nullptr || run.empty())
        return false;
    for (const TKeptChunk& chunk : run)
        if (riff->WriteSubChunk(chunk.id, chunk.data.data(), static_cast<DWORD>(chunk.data.size())) == 0)
            return false;
    return true;
}

// ---- steps every kind here shares ----

void ObserveProject(CTrack& track, bool observe)
{
    CProject* project = Tracks().project;
    if (project == nullptr)
        return;
    if (observe)
        project->AddObserver(&track);
    else
        project->RemoveObserver(&track);
}

void BindEngineBus(CPCMAudTrack& track, CPCMTrack* bus)
{
    track.AttachEngineTrack(bus);
    if (bus != nullptr && track.volumeSlider != nullptr)
        bus->AddObserver(track.volumeSlider);
}

void DeleteEngineBus(CPCMAudTrack& track, const std::function<void()>& notifyUnderLock)
{
    CPCMMixer* mixer = Mixer();
    if (mixer == nullptr)
        return;
    mixer->Lock();
    if (notifyUnderLock)
        notifyUnderLock();
    for (IAutomationLane* lane : track.automationLanes)
        if (lane != nullptr)
            lane->AttachEnvelope(nullptr);
    if (track.engineTrack != nullptr)
    {
        if (track.volumeSlider != nullptr)
            track.engineTrack->RemoveObserver(track.volumeSlider);
        mixer->DeleteTrack(track.engineTrack);
        track.engineTrack = nullptr;
    }
    mixer->Unlock();
}

bool RebindEngineBus(CPCMAudTrack& track, CPCMTrack* fresh)
{
    const std::int32_t keptID = track.engineTrackID;
    BindEngineBus(track, fresh);
    if (fresh == nullptr)
        return false;
    if (keptID != 0)
    {
        fresh->ForcePCMTrackID(static_cast<std::uint32_t>(keptID));
        track.engineTrackID = keptID;
    }
    return true;
}

bool BeginTrackSave(CRIFF* riff, const char* owner, const CTrack& track)
{
    LogFmtA("%s::Save track %s (%s)", owner, track.numberText, track.name);
    SaveLoad cancelTest;
    if (cancelTest.Save(riff))
    {
        Log("Project Save cancelled.");
        return false;
    }
    return true;
}

void TakeTrackID(CTrack& track, const TMixRecord& r, double fromVersion)
{
    if (r.version >= fromVersion && r.trackID > 0)
    {
        track.trackID = static_cast<std::uint32_t>(r.trackID);
        CTrack::RaiseTrackIDCounter(track.trackID);
    }
}

namespace
{
const char* const kEnvelopeNames[4] = {"volume", "pan", "mute", "solo"};

bool EnvelopeFlagOf(const TMixRecord& r, int which)
{
    const bool flags[4] = {r.volumeEnvelope, r.panEnvelope, r.muteEnvelope, r.soloEnvelope};
    return which >= 0 && which < 4 && flags[which];
}
} // namespace

bool WriteFlaggedEnvelopes(CRIFF* riff, CPCMTrack* engine, const TMixRecord& r, int from, int to, const char* owner)
{
    for (int i = from; i < to; ++i)
        if (EnvelopeFlagOf(r, i) && !WriteEnvelope(riff, engine, i))
        {
            LogFmtA("%s::Save failed on writing %s automation - returning false!", owner, kEnvelopeNames[i]);
            return false;
        }
    return true;
}

bool ReadFlaggedEnvelopes(CRIFF* riff, CPCMTrack* engine, const TMixRecord& r, int from, int to, const char* owner)
{
    for (int i = from; i < to; ++i)
        if (EnvelopeFlagOf(r, i) && !ReadEnvelope(riff, engine, i))
        {
            LogFmtA("%s::Load failed to load %s automation - returning false!", owner, kEnvelopeNames[i]);
            return false;
        }
    return true;
}

bool WriteChainAndLanes(CPCMAudTrack& track, CRIFF* riff, const char* owner)
{
    if (!WriteTrackEffects(riff, track.engineTrack))
    {
        LogFmtA("%s::Save failed on proj->SaveEffectsChain(riff, GetPCMTrack()->trackNumber) -  returning false!",
                owner);
        return false;
    }
    return track.GetAutomationLaneCount() == 0 || track.SaveAutomationLanes(track.GetAutomationLaneCount(), riff);
}

void FinishTrackLoad(CPCMAudTrack& track, CRIFF* riff, const TMixRecord& r)
{
    if (r.laneCount > 0)
        track.LoadAutomationLanesAndLayout(r.laneCount, riff, r.height + r.lanesHeight, r.lanesHeight, nullptr);
    CEffectChain* chain = track.GetEffectChain();
    const int effects = chain != nullptr ? chain->NumEffects() : 0;
    if (track.GetAutomationLaneCount() > 0 && effects != r.effectCount)
    {
        const int laneKind = track.GetAutomationLane(0)->GetTarget().type;
        if (laneKind > kAutoPan && laneKind != kAutoMute && laneKind != kAutoSolo && laneKind != kAutoTempo)
            track.SetAutomationLaneTarget(0, track.GetDefaultAutomationTarget(), false, true);
    }
    track.SnapshotState();
}

void SetUpBusTrack(CPCMAudTrack& track, const char* iconKey, CPCMTrack* bus, int height)
{
    std::fill(std::begin(track.imageName), std::end(track.imageName), 0);
    MyLoadString(iconKey, track.imageName, sizeof track.imageName);
    track.colour = track.GetDefaultColour();
    track.CreateTrackGui();
    BindEngineBus(track, bus);
    if (bus != nullptr)
        track.RetargetAutomationLanes();
    track.SetHeight(height, true);
    ObserveProject(track, true);
    track.midiInputTrackIndex = -1;
    if (bus != nullptr)
        track.SnapshotState();
}

void SetUpBusTrackCopy(CPCMAudTrack& track, const CPCMAudTrack& source, CPCMTrack* bus)
{
    track.kind = source.kind;
    track.CreateTrackGui();
    BindEngineBus(track, bus);
    track.CopyEngineStateFrom(source, true);
    track.volumeLocked = source.volumeLocked;
    track.panLocked = source.panLocked;
    track.RetargetAutomationLanes();
    ObserveProject(track, true);
    track.midiInputTrackIndex = -1;
}
