#include "TrackViewAutomation.h"

#include "CPCMAudTrack.h"
#include "CTrack.h"
#include "ITrackMixerStrip.h"

#include "controls/GuiButton.h"
#include "valuecontrols/CPanSlider.h"
#include "valuecontrols/CSlidevil.h"

namespace
{
ITrackMixerStrip* StripOf(const CTrack& track)
{
    auto* audio = dynamic_cast<const CPCMAudTrack*>(&track);
    return audio != nullptr ? audio->GetMixerTrack() : nullptr;
}

// A header switch and its mini twin show on or off.
void ShowSwitch(GuiButton* button, GuiButton* mini, bool on, const char* onSkin, const char* offSkin)
{
    if (button != nullptr)
        button->LoadSkin(on ? onSkin : offSkin);
    if (mini != nullptr)
        mini->LoadSkin(on ? "mini-ms-but-pushed" : "mini-ms-but");
}
}

bool TrackViewAutomationControls::HasVolumeSlider(const CTrack& track) const { return track.volumeSlider != nullptr; }

bool TrackViewAutomationControls::HasPanSlider(const CTrack& track) const { return track.panSlider != nullptr; }

double TrackViewAutomationControls::GetVolumeSliderValue(const CTrack& track) const
{
    return track.volumeSlider != nullptr ? track.volumeSlider->GetGain() : 1.0;
}

void TrackViewAutomationControls::ShowVolumeOnSlider(CTrack& track, double volume)
{
    if (track.volumeSlider != nullptr)
        track.volumeSlider->SetValue(volume);
}

void TrackViewAutomationControls::ShowPanOnSlider(CTrack& track, double pan)
{
    if (track.panSlider == nullptr)
        return;
    track.panSlider->Values().pan = pan;
    track.panSlider->Invalidate();
}

void TrackViewAutomationControls::SetSliderMarks(CTrack& track, bool volume, bool locked, bool /*recording*/)
{
    if (volume && track.volumeSlider != nullptr)
    {
        track.volumeSlider->locked = locked;
        track.volumeSlider->Invalidate();
    }
    else if (!volume && track.panSlider != nullptr)
    {
        track.panSlider->locked = locked;
        track.panSlider->Invalidate();
    }
}

void TrackViewAutomationControls::ShowMuteFromAutomation(CTrack& track, bool muted)
{
    ShowSwitch(track.muteButton, track.miniMuteButton, muted, "mutedac", "mute");
    if (ITrackMixerStrip* strip = StripOf(track))
        strip->ShowMute(muted);
}

void TrackViewAutomationControls::ShowSoloFromAutomation(CTrack& track, bool solo)
{
    ShowSwitch(track.soloButton, track.miniSoloButton, solo, "soloac", "solo");
    if (ITrackMixerStrip* strip = StripOf(track))
        strip->ShowSolo(solo);
}

bool TrackViewAutomationControls::HasMixerStrip(const CTrack& track) const { return StripOf(track) != nullptr; }

void TrackViewAutomationControls::ShowStripSend(CTrack& track, std::uint32_t sendTrackID, double level)
{
    if (ITrackMixerStrip* strip = StripOf(track))
        strip->ShowSendLevel(level, CTrack::FindByTrackID(sendTrackID));
}

void TrackViewAutomationControls::SetHideLaneButton(CTrack& track, bool enabled)
{
    if (track.hideLaneButton == nullptr)
        return;
    track.hideLaneButton->SetEnabled(enabled);
    track.hideLaneButton->SetState(enabled ? 0 : 3);
}
