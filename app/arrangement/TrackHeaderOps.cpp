// The operations that change what a track's header shows: number, name,
// selection, indent, the effects and automation buttons, the kids button and
// the effects dialog.
#include "TrackViews.h"

#include "TrackViewsState.h"

#include "TrackBody.h"
#include "TrackHeader.h"
#include "TrackViewServices.h"

#include "CPCMAudTrack.h"
#include "CTrack.h"
#include "IAutomationLane.h"
#include "IAutomationLaneControls.h"
#include "TrackServices.h"

#include "CProject.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiButton.h"
#include "controls/GuiTextPanel.h"
#include "skin/GuiTexturePanel.h"
#include "skin/ToolkitSettings.h"
#include "skin/CSkin.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void CTrackViews::SetTrackNumber(CTrack& track, int number) { SetTrackNumberText(track, number, nullptr); }

void CTrackViews::SetTrackNumberText(CTrack& track, int number, const char* text)
{
    State* state = Find(track);
    if (state == nullptr)
        return;
    if (text != nullptr)
        std::snprintf(track.numberText, sizeof track.numberText, "%s", text);
    else
        std::snprintf(track.numberText, sizeof track.numberText, "%d", number + 1);
    track.trackNumber = number;
    if (track.numberLabel == nullptr || track.nameBox == nullptr)
        return;
    track.numberLabel->SetText(track.numberText);
    const int x = 3 * track.indent + TrackHeaderGeometry::kNumberX;
    track.numberLabel->SetPosition(x, TrackHeaderGeometry::kNumberY);
    track.numberLabel->SetSize(std::max(1, track.numberLabel->GetTextWidth()), track.numberLabel->GetHeight());
    track.nameBox->SetPosition(3 * track.indent + track.numberLabel->GetWidth() + 12, track.nameBox->GetY());
    PlaceNameBox(track, *state);
    track.numberLabel->Invalidate();
}

void CTrackViews::ShowName(CTrack& track)
{
    if (track.nameBox == nullptr)
        return;
    track.nameBox->SetText(track.name);
    const juce::String help = juce::String("Track: ") + juce::String::fromUTF8(track.name);
    track.nameBox->setHelpText(help);
    for (juce::Component* child : track.nameBox->getChildren())
        child->setAccessible(false);
    track.nameBox->Invalidate();
    // Every track refreshes the names of its send lanes.
    if (CProject* project = Tracks().project)
        project->SendNotification(1017, reinterpret_cast<void*>(static_cast<std::intptr_t>(track.GetTrackNumber())));
}

void CTrackViews::ShowSelected(CTrack& track)
{
    State* state = Find(track);
    if (state == nullptr)
        return;
    const bool s = track.IsSelected();
    if (s != state->selectedShown)
    {
        state->selectedShown = s;
        UpdateColors(track, false);
        if (CProject* project = Tracks().project)
        {
            struct
            {
                std::int32_t trackNumber;
                std::int32_t selected;
            } notice{track.GetTrackNumber(), s ? 1 : 0};
            project->SendNotification(1151, &notice);
        }
        // The name is edited on a selected track only.
        if (track.nameBox != nullptr)
            track.nameBox->SetEnabled(s);
        if (auto* audio = dynamic_cast<CPCMAudTrack*>(&track))
        {
            if (CPCMTrack* engine = audio->GetEngineTrack())
                engine->SetSelected(s);
            if (ITrackMixerStrip* strip = audio->GetMixerTrack())
                strip->Refresh();
        }
    }
    if (track.nameBox != nullptr)
        track.nameBox->SetTextColour(s ? state->nameColour : state->disabledNameColour);
}

void CTrackViews::SetIndent(CTrack& track, int depth)
{
    State* state = Find(track);
    juce::Component* headerFrame = track.GetHeaderFrame();
    if (state == nullptr || headerFrame == nullptr)
        return;
    // CTrack stores the depth before calling; the views compare with what they show.
    if (depth == state->indentShown)
        return;
    state->indentShown = depth;
    const int inset = TrackHeaderGeometry::kIndentStep * depth;
    const int frameWidth = headerFrame->getWidth();
    state->header->SetPosition(inset, 0);
    state->header->SetSize(std::max(1, frameWidth - inset), state->header->GetHeight());
    for (int i = 0; i < track.GetAutomationLaneCount(); ++i)
        if (juce::Component* view = track.GetAutomationLane(i)->GetHeaderView())
            view->setBounds(inset, view->getY(), std::max(1, frameWidth - inset), view->getHeight());
    if (depth > 0)
    {
        if (track.indentStrip == nullptr)
        {
            track.indentStrip = new GuiTexturePanel("childIndentTexture", juce::Colour(0xFF2A2A2A), 0, inset,
                                                    headerFrame->getHeight(), gGuiToolkit.imageManager, &GetGlobalSkin());
            track.indentStrip->setName("track indent");
            state->frame->AddChild(track.indentStrip, 0, 0);
            track.indentStrip->Show();
        }
        else
        {
            track.indentStrip->SetSize(inset, headerFrame->getHeight());
        }
    }
    else if (track.indentStrip != nullptr)
    {
        delete track.indentStrip;
        track.indentStrip = nullptr;
    }
    UpdateColors(track, false);
}

void CTrackViews::UpdateEffectsButton(CTrack& track)
{
    GuiButton* button = track.fxButton;
    if (button == nullptr)
        return;
    const bool open = track.IsEffectsDialogOpen();
    const bool master = track.GetKind() == kTrackMaster;
    CEffectChain* chain = track.GetEffectChain();
    if (chain != nullptr && chain->NumEffects() > 0)
    {
        const char* image = master ? (open ? "master-fxbutac-hasfx" : "master-fxbut-hasfx")
                                   : (open ? "fxbutac-hasfx" : "fxbut-hasfx");
        button->LoadSkin(image);
        char tooltip[256] = {};
        chain->GetTooltipText(tooltip, sizeof tooltip);
        button->SetTooltip(tooltip);
    }
    else
    {
        char tooltip[256] = {};
        MyLoadString("T_TT_FX", tooltip, sizeof tooltip);
        button->SetTooltip(tooltip);
        button->LoadSkin(master ? (open ? "master-fxbutac" : "master-fxbut") : (open ? "fxbutac" : "fxbut"));
    }
    button->Invalidate();
}

void CTrackViews::SetEffectCaptions(CTrack& track, const std::vector<std::string>& captions)
{
    State* state = Find(track);
    if (state == nullptr)
        return;
    juce::Component* view = GetEffectsView(track);
    if (view == nullptr)
        return;
    // The effects strip's buttons in effect order; an empty caption keeps the button's own.
    int index = 0;
    for (juce::Component* child : view->getChildren())
    {
        auto* button = dynamic_cast<GuiButton*>(child);
        if (button == nullptr)
            continue;
        if (index < static_cast<int>(captions.size()) && !captions[static_cast<std::size_t>(index)].empty())
            button->SetCaption(captions[static_cast<std::size_t>(index)].c_str());
        ++index;
    }
}

void CTrackViews::UpdateAutomationButton(CTrack& track)
{
    GuiButton* button = track.automationButton;
    if (button == nullptr)
        return;
    const bool has = track.HasAutomation();
    const bool shown = track.automationShown;
    button->LoadSkin(has ? (shown ? "auto-fx-pushed" : "auto-fx") : (shown ? "auto-pushed" : "auto"));
    button->Invalidate();
}

void CTrackViews::ShowKidsButton(CTrack& track, bool show, bool expanded)
{
    GuiButton* button = track.kidsButton;
    if (button == nullptr)
        return;
    if (show)
    {
        char tooltip[256] = {};
        MyLoadString(expanded ? "TBTT_Hide" : "TBTT_Show", tooltip, sizeof tooltip);
        button->SetTooltip(tooltip);
        button->LoadSkin(expanded ? "sub-track-hide" : "sub-track-show");
        button->SetPosition(track.GetKidsButtonX(), track.GetKidsButtonY());
        button->Show();
    }
    else
    {
        button->Hide();
    }
    LayoutLaneControls(track);
}

void CTrackViews::SetArmControlsEnabled(CTrack& track, bool enabled)
{
    for (GuiButton* button : {track.armButton, track.armChooserButton})
        if (button != nullptr)
            button->SetEnabled(enabled);
}

void CTrackViews::ToggleEffectsDialog(CTrack& track)
{
    if (track.effectsDialog != nullptr)
    {
        const juce::Rectangle<int> bounds = track.effectsDialog->getScreenBounds();
        track.effectsDialogRect = {bounds.getX(), bounds.getY(), bounds.getRight(), bounds.getBottom()};
        delete track.effectsDialog;
        track.effectsDialog = nullptr;
        UpdateEffectsButton(track);
        return;
    }
    if (!dialogFactory)
    {
        LogFmtA("ToggleEffectsDialog: no effects dialog in this build");
        UpdateEffectsButton(track);
        return;
    }
    TTrackRect& rect = track.effectsDialogRect;
    // A corner on a display that is gone is forgotten.
    if (!juce::Desktop::getInstance().getDisplays().getTotalBounds(true).contains(rect.left, rect.top))
        rect = {};
    if (rect.right - rect.left < 1 || rect.bottom - rect.top < 1)
    {
        juce::Rectangle<int> header;
        if (CTrackHeader* view = GetHeader(track); view != nullptr && view->isShowing())
            header = view->getScreenBounds();
        rect.left = header.getX() + header.getWidth() + 4;
        rect.top = header.getY();
        rect.right = rect.left;
        rect.bottom = rect.top;
    }
    LogFmtA("Initializing FX Dialog");
    juce::Component* dialog = dialogFactory(track);
    if (dialog == nullptr)
        return;
    track.effectsDialog = dialog;
    dialog->setTopLeftPosition(rect.left, rect.top);
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (w > 0 && h > 0)
        dialog->setSize(w, h);
    dialog->setVisible(true);
    LogFmtA("FX Dialog: initialization complete, default w,h = %d,%d cur w,h = %d,%d", w, h, dialog->getWidth(),
            dialog->getHeight());
    UpdateEffectsButton(track);
}
