#include "MixTrackHeaders.h"

#include "CTrack.h"

#include "controls/GuiButton.h"
#include "controls/CEditTextPanel.h"
#include "object/KYRGuiObject.h"
#include "valuecontrols/CPanSlider.h"
#include "valuecontrols/CSlidevil.h"

#include <initializer_list>

namespace mixheader
{
namespace
{
void HideControl(KYRGuiObject* control)
{
    if (control != nullptr)
        control->Hide();
}

// The link indicator's place: gap pixels left of the control, centred on it.
void LinkLeftOf(CTrack& track, const KYRGuiObject& control, int gap)
{
    if (track.linkButton == nullptr)
        return;
    track.linkButton->SetPosition(control.GetX() - gap - track.linkButton->GetWidth(),
                                  control.GetY() + control.GetHeight() / 2 - track.linkButton->GetHeight() / 2);
}
} // namespace

void HideRecordingControls(CTrack& track, bool hideBody)
{
    if (hideBody)
        HideControl(track.body);
    for (KYRGuiObject* control : {static_cast<KYRGuiObject*>(track.automationButton),
                                  static_cast<KYRGuiObject*>(track.armButton),
                                  static_cast<KYRGuiObject*>(track.armChooserButton)})
        HideControl(control);
}

void HidePanMuteSolo(CTrack& track)
{
    HideControl(track.panSlider);
    HideControl(track.muteButton);
    HideControl(track.soloButton);
    HideControl(track.miniMuteButton);
    HideControl(track.miniSoloButton);
}

void RightAlignEffectsRow(CTrack& track)
{
    int right = kRowRight;
    KYRGuiObject* last = nullptr;
    for (KYRGuiObject* control : {static_cast<KYRGuiObject*>(track.fxButton),
                                  static_cast<KYRGuiObject*>(track.soloButton),
                                  static_cast<KYRGuiObject*>(track.muteButton)})
    {
        if (control == nullptr)
            continue;
        control->SetPosition(right - control->GetWidth(), control->GetY());
        right = control->GetX();
        last = control;
    }
    if (track.muteButton != nullptr)
        LinkLeftOf(track, *track.muteButton, 2);
    else if (last != nullptr)
        LinkLeftOf(track, *last, 2);
}

void EffectsBesideFader(CTrack& track)
{
    KYRGuiObject* fader = track.volumeSlider;
    if (track.fxButton == nullptr || fader == nullptr)
        return;
    track.fxButton->SetPosition(fader->GetX() - 3 - track.fxButton->GetWidth(), fader->GetY());
    LinkLeftOf(track, *track.fxButton, 2);
}

void LockName(CTrack& track)
{
    if (KYRGuiObject* name = track.nameBox)
        name->setInterceptsMouseClicks(false, false);
}

void RefreshHeader(CTrack& track)
{
    track.UpdateEffectsButton();
    if (track.header != nullptr)
        track.header->repaint();
}
} // namespace mixheader
