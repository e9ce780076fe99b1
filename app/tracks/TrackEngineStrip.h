// The strip of a track that no mixer view shows: its values are the engine
// track's strip processors, its on/off switches are held here. A track has
// this strip until the mixer view gives it one of its own, so edits and the
// project file keep the strip's values either way.
#pragma once

#include "ITrackMixerStrip.h"

class CAudioEffectV2;
class CPCMAudTrack;

class TrackEngineStrip : public ITrackMixerStrip
{
public:
    explicit TrackEngineStrip(CPCMAudTrack& owner) : track(owner) {}

    void Refresh() override {}
    void BeginUpdate() override { ++updateCount; }
    void EndUpdate() override { --updateCount; }
    int GetUpdateCount() const override { return updateCount; }
    void ShowFrozen(bool) override {}
    void ShowPan(double) override {}
    void ShowVolume(double) override {}
    void ShowMute(bool) override {}
    void ShowSolo(bool) override {}
    void ShowArmed(bool) override {}
    void UpdateEffectsButton() override {}
    void ShowSendLevel(double, CTrack*) override {}
    void SetEQBand(int band, double value) override;
    double GetEQBand(int band) const override;
    void SetParametricEQValue(int index, double value) override;
    double GetParametricEQValue(int index) const override;
    bool IsParametricEQActive() const override { return parametricActive; }
    void SetParametricEQActive(bool active) override { parametricActive = active; }
    void ShowChannels(const ChannelsState&) override {}
    double GetGain() const override;
    void SetGain(double gain) override;
    bool IsPreampActive() const override { return preampActive; }
    void SetPreampActive(bool active) override { preampActive = active; }
    double GetPreampDrive() const override;
    void SetPreampDrive(double drive) override;
    bool IsCompressorActive() const override { return compressorActive; }
    void SetCompressorActive(bool active) override { compressorActive = active; }
    double GetCompressorPeakReduction() const override;
    void SetCompressorPeakReduction(double amount) override;
    bool IsInMixerView() const override { return false; }
    void RemoveFromMixerView() override {}

    // One parameter of one of the track's strip processors (0 without it).
    void Set(int processor, int parameter, double value);
    double Get(int processor, int parameter) const;

protected:
    CPCMAudTrack& track;
    int updateCount = 0;
    bool parametricActive = false;
    bool preampActive = false;
    bool compressorActive = false;
};

// The on/off switches of one strip given to another that takes over from it.
void CopyStripSwitches(const ITrackMixerStrip& from, ITrackMixerStrip& to);
