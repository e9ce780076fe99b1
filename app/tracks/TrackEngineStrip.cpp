#include "TrackEngineStrip.h"

#include "CPCMAudTrack.h"

#include "tonehub/effects/CAudioEffectV2.h"

void TrackEngineStrip::Set(int processor, int parameter, double value)
{
    track.SetStripParameterUnderLock(processor, parameter, value);
}

double TrackEngineStrip::Get(int processor, int parameter) const
{
    CAudioEffectV2* effect = track.GetStripProcessor(processor);
    return effect != nullptr ? effect->GetAutoParameterValue(parameter) : 0.0;
}

void TrackEngineStrip::SetEQBand(int band, double value) { Set(CPCMAudTrack::kStripThreeBandEQ, band, value); }
double TrackEngineStrip::GetEQBand(int band) const { return Get(CPCMAudTrack::kStripThreeBandEQ, band); }
void TrackEngineStrip::SetParametricEQValue(int index, double value) { Set(CPCMAudTrack::kStripParametricEQ, index, value); }
double TrackEngineStrip::GetParametricEQValue(int index) const { return Get(CPCMAudTrack::kStripParametricEQ, index); }
double TrackEngineStrip::GetGain() const { return Get(CPCMAudTrack::kStripGain, 0); }
void TrackEngineStrip::SetGain(double gain) { Set(CPCMAudTrack::kStripGain, 0, gain); }
double TrackEngineStrip::GetPreampDrive() const { return Get(CPCMAudTrack::kStripPreamp, 0); }
void TrackEngineStrip::SetPreampDrive(double drive) { Set(CPCMAudTrack::kStripPreamp, 0, drive); }
double TrackEngineStrip::GetCompressorPeakReduction() const { return Get(CPCMAudTrack::kStripCompressor, 0); }
void TrackEngineStrip::SetCompressorPeakReduction(double amount) { Set(CPCMAudTrack::kStripCompressor, 0, amount); }

void CopyStripSwitches(const ITrackMixerStrip& from, ITrackMixerStrip& to)
{
    to.SetParametricEQActive(from.IsParametricEQActive());
    to.SetPreampActive(from.IsPreampActive());
    to.SetCompressorActive(from.IsCompressorActive());
}
