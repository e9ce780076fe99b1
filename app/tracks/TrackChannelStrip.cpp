// The channel strip of an audio-path track: three-band and parametric EQ,
// channels, gain, preamp and compressor. Plain setters and slider drags go
// through the mixer strip (a drag is one undo step); controller gestures set
// the engine's strip processor under the engine track's lock and make their
// undo step at the end of the gesture.
#include "CPCMAudTrack.h"

#include "AudioTrackServices.h"
#include "TrackServices.h"

#include "UndoSets.h"

#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CUndoMgr.h"

namespace
{
const char* const kEqKeys[3] = {"UNDO_EditEQLow", "UNDO_EditEQMid", "UNDO_EditEQHigh"};
const char* const kParametricKeys[13] = {
    "UNDO_EditEQLow",   "UNDO_EditEQLowFrequency",  "UNDO_EditEQLowShelf",  "UNDO_EditEQMid1",
    "UNDO_EditEQMid1Frequency", "UNDO_EditEQMid1Q", "UNDO_EditEQMid2",      "UNDO_EditEQMid2Frequency",
    "UNDO_EditEQMid2Q", "UNDO_EditEQHigh",          "UNDO_EditEQHighFrequency", "UNDO_EditEQHighShelf",
    "UNDO_EditEQActive"};
const char* const kChannelKeys[5] = {"UNDO_MixerChannelsSwap", "UNDO_MixerChannelsPhaseInvert",
                                     "UNDO_MixerChannelsPhaseInvert", "UNDO_MixerChannelsMono",
                                     "UNDO_ChannelsStereoWidth"};

} // namespace

void CPCMAudTrack::SetStripParameterUnderLock(int processor, int parameter, double value)
{
    if (engineTrack == nullptr)
        return;
    engineTrack->Lock();
    if (CAudioEffectV2* effect = GetStripProcessor(processor))
        effect->SetAutoParameter(parameter, static_cast<float>(value));
    engineTrack->Unlock();
}

void CPCMAudTrack::StripSetFromSlider(const char* undoKey, TrackEditMerge& merge, std::int32_t index, double current,
                                      double& startField, double value, const std::function<void(double)>& set,
                                      const std::function<void(double, int)>& linked)
{
    // The processors keep single precision: compare as they store.
    if (static_cast<float>(value) == static_cast<float>(current))
        return;
    CUndoMgr& undo = TrackUndoManager();
    const bool first = !merge.Continues(undo.CurrentUndoID(), GestureStamp(), index);
    if (first)
    {
        SnapshotState();
        startField = current;
    }
    set(value);
    if (first)
        AddMergedStateUndo(undoKey, merge, index);
    else
        UpdateTrackUndo(merge.undoSet, merge.recordID);
    if (selected)
        linked(value - startField, first ? 1 : 2);
}

// ---- three-band EQ ----

double CPCMAudTrack::GetEQBand(int band) const
{
    return mixerStrip != nullptr && band >= 0 && band < 3 ? mixerStrip->GetEQBand(band) : 0.0;
}

void CPCMAudTrack::SetEQBand(int band, double value, bool withUndo)
{
    if (band < 0 || band > 2)
        return;
    if (withUndo)
        SnapshotState();
    if (mixerStrip != nullptr)
        mixerStrip->SetEQBand(band, value);
    if (withUndo)
        AddStateUndo(true, kEqKeys[band], 0);
}

void CPCMAudTrack::SetEQBandFromSlider(int band, double value)
{
    if (band < 0 || band > 2)
        return;
    StripSetFromSlider(
        kEqKeys[band], eqEditMerge, band, GetEQBand(band), eqBandValues[band], value,
        [this, band](double v) { SetEQBand(band, v, false); },
        [this, band](double offset, int phase) { ApplyLinkedEqBand(band, offset, phase, true); });
}

void CPCMAudTrack::SetEQBandFromController(int band, double engineValue, double stripValue, int phase)
{
    if (band < 0 || band > 2 || engineTrack == nullptr)
        return;
    engineTrack->Lock();
    CAudioEffectV2* eq = GetStripProcessor(kStripThreeBandEQ);
    if (eq == nullptr)
    {
        engineTrack->Unlock();
        return;
    }
    if (phase == 1)
    {
        SnapshotState();
        eqBandValues[band] = GetEQBand(band);
    }
    eq->SetAutoParameter(band, static_cast<float>(engineValue));
    engineTrack->Unlock();
    const double offset = stripValue - eqBandValues[band];
    if (phase == 3)
        AddStateUndo(true, kEqKeys[band], 0);
    ApplyLinkedEqBand(band, offset, phase, false);
}

// ---- parametric EQ ----

double CPCMAudTrack::GetParametricEQValue(int index) const
{
    if (mixerStrip == nullptr || index < 0 || index > kParametricEQSwitch)
        return 0.0;
    if (index == kParametricEQSwitch)
        return mixerStrip->IsParametricEQActive() ? 1.0 : 0.0;
    return mixerStrip->GetParametricEQValue(index);
}

void CPCMAudTrack::SetParametricEQValue(int index, double value, bool withUndo)
{
    if (index < 0 || index > kParametricEQSwitch)
        return;
    if (withUndo)
        SnapshotState();
    if (mixerStrip != nullptr)
    {
        if (index == kParametricEQSwitch)
            mixerStrip->SetParametricEQActive(value > 0.5);
        else if (index == 2 || index == 11)
            mixerStrip->SetParametricEQValue(index, value >= 0.5 ? 1.0 : 0.0);
        else
            mixerStrip->SetParametricEQValue(index, value);
    }
    if (withUndo)
        AddStateUndo(true, kParametricKeys[index], 0);
}

void CPCMAudTrack::SetParametricEQValueFromSlider(int index, double value)
{
    if (index < 0 || index > kParametricEQSwitch)
        return;
    StripSetFromSlider(
        kParametricKeys[index], peqEditMerge, index, GetParametricEQValue(index), parametricEQValues[index], value,
        [this, index](double v) { SetParametricEQValue(index, v, false); },
        [this, index](double offset, int phase) { ApplyLinkedParametricEq(index, offset, phase, true); });
}

void CPCMAudTrack::SetParametricEQFromController(int index, double engineValue, double stripValue, int phase)
{
    if (index < 0 || index > kParametricEQSwitch || engineTrack == nullptr)
        return;
    if (index == kParametricEQSwitch)
    {
        if (phase == 1)
        {
            SnapshotState();
            parametricEQValues[index] = GetParametricEQValue(index);
        }
        SetParametricEQValue(index, engineValue, false);
    }
    else
    {
        engineTrack->Lock();
        CAudioEffectV2* eq = GetStripProcessor(kStripParametricEQ);
        if (eq == nullptr)
        {
            engineTrack->Unlock();
            return;
        }
        if (phase == 1)
        {
            SnapshotState();
            parametricEQValues[index] = GetParametricEQValue(index);
        }
        eq->SetAutoParameter(index, static_cast<float>(engineValue));
        engineTrack->Unlock();
    }
    if (phase == 3)
        AddStateUndo(true, kParametricKeys[index], 0);
    ApplyLinkedParametricEq(index, stripValue - parametricEQValues[index], phase, false);
}

// ---- channels ----

ChannelsState CPCMAudTrack::GetChannelsState() const
{
    ChannelsState state;
    CAudioEffectV2* channels = GetStripProcessor(kStripChannels);
    if (channels == nullptr)
        return state;
    state.swap = channels->GetAutoParameterValue(0) > 0.0f;
    state.invertLeft = channels->GetAutoParameterValue(1) > 0.0f;
    state.invertRight = channels->GetAutoParameterValue(2) > 0.0f;
    state.mono = channels->GetAutoParameterValue(3) > 0.0f;
    state.width = channels->GetAutoParameterValue(4);
    return state;
}

void CPCMAudTrack::SetChannelsValue(int index, double value, int phase)
{
    if (engineTrack == nullptr)
        return;
    engineTrack->Lock();
    if (phase == 1)
        SnapshotState();
    if (index >= 0 && index <= 4)
        if (CAudioEffectV2* channels = GetStripProcessor(kStripChannels))
            channels->SetAutoParameter(index, static_cast<float>(value));
    engineTrack->Unlock();
    if (phase == 3)
        AddStateUndo(true, index >= 0 && index <= 4 ? kChannelKeys[index] : nullptr, 0);
}

void CPCMAudTrack::SetChannelsState(const ChannelsState& state)
{
    SetStripParameterUnderLock(kStripChannels, 0, state.swap ? 1.0 : 0.0);
    SetStripParameterUnderLock(kStripChannels, 1, state.invertLeft ? 1.0 : 0.0);
    SetStripParameterUnderLock(kStripChannels, 2, state.invertRight ? 1.0 : 0.0);
    SetStripParameterUnderLock(kStripChannels, 3, state.mono ? 1.0 : 0.0);
    SetStripParameterUnderLock(kStripChannels, 4, state.width);
    if (mixerStrip != nullptr)
        mixerStrip->ShowChannels(state);
}

// ---- gain ----

double CPCMAudTrack::GetGain() const
{
    return mixerStrip != nullptr ? mixerStrip->GetGain() : 0.0;
}

void CPCMAudTrack::SetGain(double value, bool withUndo)
{
    if (withUndo)
        SnapshotState();
    if (mixerStrip != nullptr)
        mixerStrip->SetGain(value);
    if (withUndo)
        AddStateUndo(true, "UNDO_GainAmount", 0);
}

void CPCMAudTrack::SetGainFromSlider(double value)
{
    StripSetFromSlider(
        "UNDO_GainAmount", gainEditMerge, 0, GetGain(), gainAtGestureStart, value,
        [this](double v) { SetGain(v, false); },
        [this](double offset, int phase) { ApplyLinkedGain(offset, phase, true); });
}

void CPCMAudTrack::SetGainFromController(double value, int phase)
{
    if (engineTrack == nullptr)
        return;
    engineTrack->Lock();
    CAudioEffectV2* gain = GetStripProcessor(kStripGain);
    if (gain == nullptr)
    {
        engineTrack->Unlock();
        return;
    }
    if (phase == 1)
    {
        SnapshotState();
        gainAtGestureStart = GetGain();
    }
    gain->SetAutoParameter(0, static_cast<float>(value));
    engineTrack->Unlock();
    if (phase == 3)
        AddStateUndo(true, "UNDO_GainAmount", 0);
    ApplyLinkedGain(value - gainAtGestureStart, phase, false);
}

// ---- preamp ----

bool CPCMAudTrack::IsPreampActive() const
{
    return mixerStrip != nullptr && mixerStrip->IsPreampActive();
}

double CPCMAudTrack::GetPreampDrive() const
{
    return mixerStrip != nullptr ? mixerStrip->GetPreampDrive() : 0.0;
}

void CPCMAudTrack::SetPreampActive(bool active, bool withUndo)
{
    if (withUndo)
        SnapshotState();
    if (mixerStrip != nullptr)
        mixerStrip->SetPreampActive(active);
    if (withUndo)
        AddStateUndo(true, "UNDO_PreampActive", 0);
}

void CPCMAudTrack::SetPreampDrive(double value, bool withUndo)
{
    if (withUndo)
        SnapshotState();
    if (mixerStrip != nullptr)
        mixerStrip->SetPreampDrive(value);
    if (withUndo)
        AddStateUndo(true, "UNDO_PreampDrive", 0);
}

void CPCMAudTrack::SetPreampDriveFromSlider(double value)
{
    StripSetFromSlider(
        "UNDO_PreampDrive", preampEditMerge, 0, GetPreampDrive(), preampDriveAtGestureStart, value,
        [this](double v) { SetPreampDrive(v, false); },
        [this](double offset, int phase) { ApplyLinkedPreampDrive(offset, phase, true, 0); });
}

void CPCMAudTrack::SetPreampFromController(int selector, double value, int phase)
{
    if (engineTrack == nullptr)
        return;
    engineTrack->Lock();
    CAudioEffectV2* preamp = GetStripProcessor(kStripPreamp);
    if (preamp == nullptr)
    {
        engineTrack->Unlock();
        return;
    }
    if (phase == 1)
    {
        SnapshotState();
        if (selector == 0)
            preampDriveAtGestureStart = GetPreampDrive();
        else
            preampActiveAtGestureStart = IsPreampActive() ? 1.0 : 0.0;
    }
    if (selector == 0)
        preamp->SetAutoParameter(0, static_cast<float>(value));
    engineTrack->Unlock();
    if (selector != 0)
        SetPreampActive(value > 0.5, false);
    if (phase == 3)
        AddStateUndo(true, selector == 0 ? "UNDO_PreampDrive" : "UNDO_PreampActive", 0);
    ApplyLinkedPreampDrive(value - (selector == 0 ? preampDriveAtGestureStart : preampActiveAtGestureStart), phase,
                           false, selector);
}

// ---- compressor ----

bool CPCMAudTrack::IsCompressorActive() const
{
    return mixerStrip != nullptr && mixerStrip->IsCompressorActive();
}

double CPCMAudTrack::GetCompressorPeakReduction() const
{
    return mixerStrip != nullptr ? mixerStrip->GetCompressorPeakReduction() : 0.0;
}

void CPCMAudTrack::SetCompressorActive(bool active, bool withUndo)
{
    if (withUndo)
        SnapshotState();
    if (mixerStrip != nullptr)
        mixerStrip->SetCompressorActive(active);
    if (withUndo)
        AddStateUndo(true, "UNDO_CompressorActive", 0);
}

void CPCMAudTrack::SetCompressorPeakReduction(double value, bool withUndo)
{
    if (withUndo)
        SnapshotState();
    if (mixerStrip != nullptr)
        mixerStrip->SetCompressorPeakReduction(value);
    if (withUndo)
        AddStateUndo(true, "UNDO_CompressorPeakReduction", 0);
}

void CPCMAudTrack::SetCompressorPeakReductionFromSlider(double value)
{
    StripSetFromSlider(
        "UNDO_CompressorPeakReduction", compressorEditMerge, 0, GetCompressorPeakReduction(),
        compressorPeakReductionAtGestureStart, value, [this](double v) { SetCompressorPeakReduction(v, false); },
        [this](double offset, int phase) { ApplyLinkedCompressor(offset, phase, true, 0); });
}

void CPCMAudTrack::SetCompressorFromController(int selector, double value, int phase)
{
    if (engineTrack == nullptr)
        return;
    engineTrack->Lock();
    CAudioEffectV2* compressor = GetStripProcessor(kStripCompressor);
    if (compressor == nullptr)
    {
        engineTrack->Unlock();
        return;
    }
    if (phase == 1)
    {
        SnapshotState();
        if (selector == 0)
            compressorPeakReductionAtGestureStart = GetCompressorPeakReduction();
        else
            compressorActiveAtGestureStart = IsCompressorActive() ? 1.0 : 0.0;
    }
    if (selector == 0)
        compressor->SetAutoParameter(0, static_cast<float>(value));
    engineTrack->Unlock();
    if (selector != 0)
        SetCompressorActive(value > 0.5, false);
    if (phase == 3)
        AddStateUndo(true, selector == 0 ? "UNDO_CompressorPeakReduction" : "UNDO_CompressorActive", 0);
    ApplyLinkedCompressor(
        value - (selector == 0 ? compressorPeakReductionAtGestureStart : compressorActiveAtGestureStart), phase, false,
        selector);
}
