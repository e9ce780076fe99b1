// What the automation operations of a track ask of the transport, the project's
// selection and views, the plug-in collections and the MIDI-learn mappings:
// parts of the program that later subsystems build. They register an
// implementation; without one the operations that need it do nothing (a track
// then has no current time, the transport does not record, effects show their
// own names and have no mappings).
#pragma once

#include "TrackTypes.h"

#include "platform/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CAudioEffect;
class CPCMMixer;
class CPCMTrack;
class CTrack;

class IAutomationServices
{
public:
    // The project's current time (caret or play position), real time in ms.
    virtual bool GetCurrentTime(double& timeMs) const = 0;
    // The transport bar's recording flag.
    virtual bool IsTransportRecording() const = 0;
    // The project's automation-recording switch.
    virtual bool IsAutomationRecordingOn() const = 0;
    // The second (index 1) of the docked tab pages refreshes itself.
    virtual void RefreshDockPage(int page) = 0;
    // The project selects the automation in its region again (replacing).
    virtual void ReselectAutomationInRegion() = 0;
    virtual void UpdateSelectionOverlays() = 0;
    // The display name the plug-in collections give an effect's id.
    virtual bool GetPluginName(const GUID& id, std::string& name) const = 0;
    // MIDI-learn mappings of effects.
    virtual bool HasEffectMapping(CAudioEffect* effect) const = 0;
    virtual void AddEffectMapping(CAudioEffect* effect, CTrack* track) = 0;
    // The mapped parameters of an effect, in the effect's parameter order.
    virtual std::vector<int> GetMappedParameters(CAudioEffect* effect) const = 0;
    // The project's automation range selection: emptied before an undone point
    // edit; a moved range's span start..end on a target of the track gives way
    // to the span moved to destination.
    virtual void ClearAutomationSelection() = 0;
    virtual void MoveSelectedSpan(CTrack& track, const TAutomationTarget& target, double start, double end,
                                  double destination) = 0;
    // The arrangement's time grid around an edit of the tempo envelope, and the
    // marker of a removed tempo point that belonged to one.
    virtual void BeginTempoEdit() = 0;
    virtual void SyncWithTempoMap() = 0;
    virtual void EndTempoEdit() = 0;
    virtual void UpdateTempoMarker(std::uint32_t markerID) = 0;

protected:
    ~IAutomationServices() = default;
};

IAutomationServices*& AutomationServices();

// The track's controls that show automation: the volume and pan sliders, the
// mute and solo buttons, the mixer strip and the body lane's hide button. The
// track-views subsystem implements it; without it a track has no sliders.
class IAutomationViewControls
{
public:
    virtual bool HasVolumeSlider(const CTrack& track) const = 0;
    virtual bool HasPanSlider(const CTrack& track) const = 0;
    virtual double GetVolumeSliderValue(const CTrack& track) const = 0;
    virtual void ShowVolumeOnSlider(CTrack& track, double volume) = 0;
    virtual void ShowPanOnSlider(CTrack& track, double pan) = 0;
    // The slider's locked and recording marks (volume, else pan), repainted.
    virtual void SetSliderMarks(CTrack& track, bool volume, bool locked, bool recording) = 0;
    // Header and small mute buttons ("mutedac"/"mute", "mini-ms-but-pushed"/"mini-ms-but") and the strip.
    virtual void ShowMuteFromAutomation(CTrack& track, bool muted) = 0;
    virtual void ShowSoloFromAutomation(CTrack& track, bool solo) = 0;
    virtual bool HasMixerStrip(const CTrack& track) const = 0;
    // The strip shows the send to a send track at a level (0..2).
    virtual void ShowStripSend(CTrack& track, std::uint32_t sendTrackID, double level) = 0;
    // The body lane's hide button: enabled with state 0, or disabled with state 3.
    virtual void SetHideLaneButton(CTrack& track, bool enabled) = 0;

protected:
    ~IAutomationViewControls() = default;
};

IAutomationViewControls*& AutomationViewControls();

// The engine track of send bus n, and the bus number of a send's engine track (-1 none).
CPCMTrack* EngineFXSend(CPCMMixer* mixer, int sendNumber);
int EngineFXSendNumber(CPCMMixer* mixer, const CPCMTrack* sendEngineTrack);

// True when a printf format holds exactly the conversions of `expected`
// (one letter each, e.g. "s" or "sd"), "%%" aside.
bool FormatHasConversions(const char* format, const char* expected);
