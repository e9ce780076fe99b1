// The header controls that show a track's automation (sliders, mute and solo
// buttons, the body lane's hide button), for the tracks' automation
// operations; installed with the track views.
#pragma once

#include "AutomationServices.h"

class TrackViewAutomationControls : public IAutomationViewControls
{
public:
    bool HasVolumeSlider(const CTrack& track) const override;
    bool HasPanSlider(const CTrack& track) const override;
    double GetVolumeSliderValue(const CTrack& track) const override;
    void ShowVolumeOnSlider(CTrack& track, double volume) override;
    void ShowPanOnSlider(CTrack& track, double pan) override;
    void SetSliderMarks(CTrack& track, bool volume, bool locked, bool recording) override;
    void ShowMuteFromAutomation(CTrack& track, bool muted) override;
    void ShowSoloFromAutomation(CTrack& track, bool solo) override;
    bool HasMixerStrip(const CTrack& track) const override;
    void ShowStripSend(CTrack& track, std::uint32_t sendTrackID, double level) override;
    void SetHideLaneButton(CTrack& track, bool enabled) override;
};
