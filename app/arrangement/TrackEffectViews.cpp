#include "TrackEffectViews.h"

#include "TrackViews.h"

#include "CPCMAudTrack.h"
#include "EffectChainViews.h"

void InstallEffectChainViews(CTrackViews& views)
{
    views.SetEffectsViewFactory([](CTrack& track) -> juce::Component* {
        auto* audio = dynamic_cast<CPCMAudTrack*>(&track);
        return audio != nullptr ? new GuiEffectsChain(*audio, 96, 10, 9.0f) : nullptr;
    });
    views.SetEffectsViewRefresher([](juce::Component& view) {
        if (auto* strip = dynamic_cast<GuiEffectsChain*>(&view))
            strip->Refresh();
    });
    views.SetEffectsDialogFactory([](CTrack& track) -> juce::Component* {
        auto* audio = dynamic_cast<CPCMAudTrack*>(&track);
        return audio != nullptr ? new CModelessFXDlg(*audio) : nullptr;
    });
}
