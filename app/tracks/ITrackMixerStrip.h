// A track's strip in the mixer view, as the track drives it. The mixer view
// implements it; the strip forwards its values to the engine track's strip
// chain and keeps the on/off switches of its preamp, compressor and
// parametric EQ. The track owns its strip.
#pragma once

#include "TrackSettings.h"

class CTrack;

class ITrackMixerStrip
{
public:
    virtual ~ITrackMixerStrip() = default;

    // Redraws from the engine; skipped while the update counter is above zero.
    virtual void Refresh() = 0;
    // The update counter: a strip refreshes itself fully when it drops to zero.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual int GetUpdateCount() const = 0;

    virtual void ShowFrozen(bool frozen) = 0;
    virtual void ShowPan(double pan) = 0;
    virtual void ShowVolume(double volume) = 0;
    virtual void ShowMute(bool muted) = 0;
    virtual void ShowSolo(bool soloed) = 0;
    virtual void ShowArmed(bool armed) = 0;
    virtual void UpdateEffectsButton() = 0;
    virtual void ShowSendLevel(double level, CTrack* sendTrack) = 0;

    // Three-band EQ, 0..1 (0.5 flat).
    virtual void SetEQBand(int band, double value) = 0;
    virtual double GetEQBand(int band) const = 0;
    // Parametric EQ values 0..11 (see ParametricEQValue) and its switch.
    virtual void SetParametricEQValue(int index, double value) = 0;
    virtual double GetParametricEQValue(int index) const = 0;
    virtual bool IsParametricEQActive() const = 0;
    virtual void SetParametricEQActive(bool active) = 0;
    virtual void ShowChannels(const ChannelsState& state) = 0;
    virtual double GetGain() const = 0;
    virtual void SetGain(double gain) = 0;
    virtual bool IsPreampActive() const = 0;
    virtual void SetPreampActive(bool active) = 0;
    virtual double GetPreampDrive() const = 0;
    virtual void SetPreampDrive(double drive) = 0;
    virtual bool IsCompressorActive() const = 0;
    virtual void SetCompressorActive(bool active) = 0;
    virtual double GetCompressorPeakReduction() const = 0;
    virtual void SetCompressorPeakReduction(double amount) = 0;

    // Whether the strip is placed in the mixer view, and taking it out.
    virtual bool IsInMixerView() const = 0;
    virtual void RemoveFromMixerView() = 0;
};

// The mixer view, as a track asks it to show its strip. The mixer view
// implements it and sets itself with TrackMixerView() while it lives.
class ITrackMixerView
{
public:
    virtual ~ITrackMixerView() = default;
    // Scrolls the strip into view and puts it in front of the others; false
    // when the view does not hold the strip.
    virtual bool BringStripForward(ITrackMixerStrip& strip) = 0;
};

// None: no mixer view is open.
ITrackMixerView*& TrackMixerView();
