// Building the track's views and laying them out for a height, width and
// automation share.
#include "TrackViews.h"

#include "TrackViewsState.h"

#include "CAllTracks.h"
#include "TrackBody.h"
#include "TrackHeader.h"
#include "TrackViewAutomation.h"
#include "TrackViewControls.h"
#include "TrackViewServices.h"

#include "CAutomationLane.h"

#include "CLane.h"
#include "CPCMAudTrack.h"
#include "CTrack.h"
#include "IAutomationLane.h"
#include "IAutomationLaneControls.h"
#include "ITrackClip.h"
#include "ITrackRegionView.h"
#include "TrackServices.h"

#include "CProject.h"
#include "UndoSets.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiButton.h"
#include "controls/GuiColorPanel.h"
#include "controls/GuiTextPanel.h"
#include "controls/KYRGuiControl.h"
#include "editorcontrols/KYRGuiImage.h"
#include "skin/CSkin.h"
#include "skin/GuiTexturePanel.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiTextHelpers.h"
#include "valuecontrols/CGuiKnob.h"
#include "valuecontrols/CPanSlider.h"
#include "valuecontrols/CSlidevil.h"

#include "fileutil/Log.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
ITrackViewHost* g_host = nullptr;
CTrackViews* g_views = nullptr;

COLORREF ToColorRef(juce::Colour c) { return RGB(c.getRed(), c.getGreen(), c.getBlue()); }

juce::Colour SkinSolid(const char* element, juce::Colour fallback)
{
    CSkin& skin = GetGlobalSkin();
    return skin.IsLoaded() ? skin.ReadColour(element, "solid color", fallback) : fallback;
}

template <typename T>
void DeleteControl(T*& control)
{
    delete control;
    control = nullptr;
}

void SetShown(KYRGuiObject* object, bool shown)
{
    if (object == nullptr)
        return;
    if (shown)
        object->Show();
    else
        object->Hide();
}
}

ITrackViewHost* TrackViewHost() { return g_host; }
void SetTrackViewHost(ITrackViewHost* host) { g_host = host; }

CTrackViews& InstallTrackViews()
{
    static CTrackViews views;
    static TrackViewAutomationControls automationControls;
    g_views = &views;
    TrackViews() = &views;
    AutomationViewControls() = &automationControls;
    return views;
}

CTrackViews* GetTrackViews() { return g_views; }

int TrackHeightPreset(int commandID, int kind)
{
    const bool clipTrack = kind == kTrackAudio || kind == kTrackMIDI || kind == kTrackVideo || kind == kTrackText;
    switch (commandID)
    {
    case 14048:
        return 30;
    case 14049:
        return clipTrack ? 50 : 100;
    case 14050:
        return clipTrack ? 135 : 185;
    case 14051:
        return 256;
    default:
        return 0;
    }
}

int NextHeightPresetCommand(int bodyFrameHeight)
{
    if (bodyFrameHeight <= 49)
        return 14049;
    if (bodyFrameHeight <= 134)
        return 14050;
    if (bodyFrameHeight <= 255)
        return 14051;
    return 14048;
}

int GroupPaletteIndex(std::uint64_t groupID, int paletteSize)
{
    if (paletteSize <= 0)
        return 0;
    return static_cast<int>((groupID * 4) % static_cast<std::uint64_t>(paletteSize));
}

CTrackViews::CTrackViews() = default;

CTrackViews::~CTrackViews()
{
    if (g_views == this)
        g_views = nullptr;
    if (TrackViews() == this)
    {
        TrackViews() = nullptr;
        AutomationViewControls() = nullptr;
    }
}

CTrackViews::State* CTrackViews::Find(const CTrack& track) const
{
    auto it = states.find(&track);
    return it != states.end() ? it->second.get() : nullptr;
}

CTrackViews::State& CTrackViews::Get(CTrack& track)
{
    std::unique_ptr<State>& slot = states[&track];
    if (slot == nullptr)
        slot = std::make_unique<State>();
    return *slot;
}

CTrackHeader* CTrackViews::GetHeader(const CTrack& track) const
{
    const State* state = Find(track);
    return state != nullptr ? state->header : nullptr;
}

CTrackBody* CTrackViews::GetBody(const CTrack& track) const
{
    const State* state = Find(track);
    return state != nullptr ? state->body : nullptr;
}

CTrackHeaderFrame* CTrackViews::GetFrame(const CTrack& track) const
{
    const State* state = Find(track);
    return state != nullptr ? state->frame : nullptr;
}

bool CTrackViews::IsMiniRowShown(const CTrack& track) const
{
    const State* state = Find(track);
    return state != nullptr && state->miniShown;
}

void CTrackViews::ObserveControl(CTrack& track, Observable* control)
{
    if (control == nullptr)
        return;
    control->RegisterObservations(&track, 1001, 1003, 1013, 1053, 1006, 1029, 1028, 1022, 1024, 1023, 1021, 1014, 1015,
                                  1019, 1056, 1057, 1020, 1184, 1185, 1137, 1138, 1018, 1017, 1139, 1010, 1011, 1038,
                                  0x60000001, 1152, 1153, 1043, 1044, -1);
}

// ---- building ----

void CTrackViews::CreateTrackGui(CTrack& track)
{
    if (Find(track) != nullptr || track.GetHeaderFrame() == nullptr || track.GetBodyFrame() == nullptr)
        return;
    State& state = Get(track);
    state.owner = std::make_unique<TrackValueOwner>(track);

    // 1. Colours of the skin.
    CSkin& skin = GetGlobalSkin();
    track.bodyColour = SkinSolid("track body", juce::Colour(0xFF3A3A3A)).getARGB();
    track.automationBodyColour = SkinSolid("track-automation-body", juce::Colour(0xFF6E6E6E)).getARGB();
    track.unselectedHeaderColour = SkinSolid("unselected track header", juce::Colour(0xFF505050)).getARGB();
    track.selectedHeaderColour = SkinSolid("selected track header", juce::Colours::white).getARGB();
    track.armedHeaderColour = SkinSolid("armed track header", juce::Colours::white).getARGB();
    state.nameColour = SkinSolid("track-name-color", juce::Colours::white);
    state.nameHoverColour = SkinSolid("track-name-hover-color", state.nameColour);
    state.nameEditColour = SkinSolid("track-name-edit-color", state.nameColour);
    state.nameHoverBackColour = SkinSolid("track-name-hover-back-color", juce::Colour(0x00000000));
    state.disabledNameColour = SkinSolid("mdgeneric-text-disabled", juce::Colour(0xFF9B9B9B));
    state.selectedArmedColour = SkinSolid("selected armed track header", juce::Colours::white);
    track.mutedDarkerAmount =
        skin.IsLoaded() ? static_cast<float>(skin.GetDouble("muted darker amount", "percent", 0.55)) : 0.55f;
    const juce::Colour laneBorder = SkinSolid("track-lane-border", juce::Colours::white);
    const juce::Colour swatchBorder = SkinSolid("track header color border", juce::Colours::black);

    juce::Component* headerFrame = track.GetHeaderFrame();
    juce::Component* bodyFrame = track.GetBodyFrame();
    // The header column's width when a track list stands.
    if (CAllTracks* list = CAllTracks::Current())
        headerFrame->setSize(list->GetHeaderColumnWidth(), headerFrame->getHeight());
    const int width = headerFrame->getWidth();

    // The frame fills the track's header frame and turns presses into clicks, resizes and moves.
    state.frame = new CTrackHeaderFrame(track, width);
    state.frame->setBounds(0, 0, width, headerFrame->getHeight());
    headerFrame->addAndMakeVisible(state.frame);
    ObserveControl(track, state.frame);
    track.headerResizer = state.frame;

    // 2. Header.
    state.header = new CTrackHeader(track, width);
    state.header->SetFlags(5);
    track.header = state.header;
    ObserveControl(track, state.header);

    // 3. Body.
    state.body = new CTrackBody(track);
    state.body->SetLaneLineColour(laneBorder);
    track.body = state.body;
    ObserveControl(track, state.body);

    CreateHeaderControls(track, state);
    state.swatchBorder = swatchBorder;

    // 15. Controls of the lanes that exist already.
    for (int i = 0; i < track.GetAutomationLaneCount(); ++i)
        if (IAutomationLaneControls* controls = LaneControls(track.GetAutomationLane(i)))
            controls->BuildHeaderControls(TrackHeaderGeometry::kLaneControlsWidth, track.CanAutomateSends(),
                                          track.CanShowAutomation());

    // 16. Kids button (hidden until the track has children).
    track.kidsButton = new GuiButton(13, "sub-track-hide", nullptr, "TBTT_Hide", 1001, 0, -1, true);
    track.kidsButton->setName("track kids button");
    track.kidsButton->SetLayer(100);
    state.header->AddChild(track.kidsButton, 0, 0);
    track.kidsButton->Hide();
    ObserveControl(track, track.kidsButton);

    // 17. Header into its frame.
    state.frame->AddChild(state.header, 0, 0);
    state.header->SetSize(width, headerFrame->getHeight());
    state.header->addMouseListener(state.frame, false);
    state.header->Show();
    track.kidsButton->SetPosition(track.GetKidsButtonX(), track.GetKidsButtonY());

    // 18. Folder and master tracks show their region view above the body.
    int bodyTop = 0;
    if ((track.GetKind() == kTrackSubmix || track.GetKind() == kTrackMaster) && regionFactory)
    {
        track.regionView = regionFactory(track);
        if (juce::Component* view = track.regionView != nullptr ? track.regionView->GetView() : nullptr)
        {
            bodyFrame->addAndMakeVisible(view);
            view->setTopLeftPosition(0, 0);
            view->setAlwaysOnTop(true);
            bodyTop = view->getBottom();
        }
    }

    // 19. Body into its frame.
    bodyFrame->addAndMakeVisible(state.body);
    state.body->SetSize(CTrackBody::kBodyWidth, std::max(1, bodyFrame->getHeight() - bodyTop));
    state.body->setTopLeftPosition(0, bodyTop);
    for (ITrackClip* clip : track.clips)
        if (juce::Component* view = clip != nullptr ? clip->GetView() : nullptr)
            if (view->getParentComponent() == nullptr)
                state.body->addAndMakeVisible(view);
    state.built = true;
    PlaceBodyLaneControls(track);
    UpdateLaneButtons(track);
}

namespace
{
// The body lane of a track whose first lane is drawn in the body, when it has a drop-down.
CAutomationLane* BodyLane(CTrack& track)
{
    if (!track.AutomationInBody() || !track.CanShowAutomation() || track.GetAutomationLaneCount() == 0)
        return nullptr;
    auto* lane = dynamic_cast<CAutomationLane*>(track.GetAutomationLane(0));
    return lane != nullptr && lane->GetDropdown() != nullptr && lane->GetHeaderView() != nullptr ? lane : nullptr;
}
} // namespace

void CTrackViews::PlaceBodyLaneControls(CTrack& track)
{
    State* state = Find(track);
    CAutomationLane* lane = BodyLane(track);
    if (state == nullptr || lane == nullptr)
        return;
    CTrackHeader& header = *state->header;
    GuiButton* dropdown = lane->GetDropdown();
    header.addAndMakeVisible(dropdown);
    dropdown->setTopLeftPosition(TrackHeaderGeometry::kButtonRowRight - dropdown->getWidth(),
                                 header.getHeight() - dropdown->getHeight() - 6);
    // The knobs come along hidden, where the lane keeps them.
    for (juce::Component* knob : {static_cast<juce::Component*>(lane->GetParamKnob()),
                                  static_cast<juce::Component*>(lane->GetSendKnob())})
        if (knob != nullptr)
        {
            const juce::Point<int> at = knob->getPosition();
            header.addChildComponent(knob);
            knob->setTopLeftPosition(at);
            knob->setVisible(false);
        }
    int left = dropdown->getX();
    if (GuiButton* lock = lane->GetLockButton())
    {
        header.addAndMakeVisible(lock);
        lock->LoadSkin(track.volumeLocked ? "auto-locked-sliders" : "auto-unlocked-sliders");
        lock->setTopLeftPosition(left - lock->getWidth(), dropdown->getY());
        left = lock->getX();
    }
    if (GuiButton* arm = lane->GetArmButtonControl())
    {
        header.addAndMakeVisible(arm);
        arm->setTopLeftPosition(left - arm->getWidth(), dropdown->getY());
    }
    UpdateLaneButtons(track);
    if (juce::Component* body = lane->GetBodyView())
    {
        body->setTopLeftPosition(0, 0);
        if (juce::Component* frame = track.GetBodyFrame())
            body->setSize(body->getWidth(), frame->getHeight());
        body->setVisible(true);
    }
}

void CTrackViews::RemoveBodyLaneControls(CTrack& track)
{
    State* state = Find(track);
    CAutomationLane* lane = BodyLane(track);
    if (state == nullptr || lane == nullptr)
        return;
    juce::Component* laneHeader = lane->GetHeaderView();
    for (juce::Component* control :
         {static_cast<juce::Component*>(lane->GetDropdown()), static_cast<juce::Component*>(lane->GetLockButton()),
          static_cast<juce::Component*>(lane->GetArmButtonControl()), static_cast<juce::Component*>(lane->GetParamKnob()),
          static_cast<juce::Component*>(lane->GetSendKnob())})
        if (control != nullptr && control->getParentComponent() == state->header)
        {
            const bool shown = control->isVisible();
            laneHeader->addChildComponent(control);
            control->setVisible(shown);
        }
}

void CTrackViews::CreateHeaderControls(CTrack& track, State& state)
{
    CTrackHeader& header = *state.header;
    const juce::Font font = GetDefaultControlFont();

    // 4. Volume fader, right edge at 296.
    track.volumeSlider = new CVolumeSlidevil("slidevil", state.owner.get(), nullptr, nullptr);
    track.volumeSlider->mappingIdentity = 28;
    header.AddChild(track.volumeSlider, TrackHeaderGeometry::kVolumeRight - track.volumeSlider->GetWidth(),
                    TrackHeaderGeometry::kVolumeTop);
    track.volumeSlider->Show();
    track.volumeSlider->addMouseListener(&header, false);
    ObserveControl(track, track.volumeSlider);

    // 5. Colour swatch.
    track.colourSwatch = new GuiColorPanel(TrackHeaderGeometry::kSwatchWidth, std::max(1, header.getHeight() - 2));
    track.colourSwatch->m_filled = true;
    track.colourSwatch->m_fillColour = track.colour;
    track.colourSwatch->m_colour = track.colour.brighter(0.4f);
    track.colourSwatch->m_clickId = 22000;
    track.colourSwatch->setHelpText(LoadLocalStringNoMnemonic("TrackMenu:Color"));
    header.AddChild(track.colourSwatch, 0, 1);
    track.colourSwatch->Show();
    ObserveControl(track, track.colourSwatch);

    // 6. Number label.
    track.numberLabel = new GuiTextPanel(20, 14, font, state.nameColour, 0);
    track.numberLabel->setName("track number");
    header.AddChild(track.numberLabel, TrackHeaderGeometry::kNumberX, TrackHeaderGeometry::kNumberY);
    track.numberLabel->Show();
    track.numberLabel->setInterceptsMouseClicks(false, false);

    // 7. The button row below the fader, right to left ending at 297.
    const int rowY = track.volumeSlider->GetBottom() + 4;
    int right = TrackHeaderGeometry::kButtonRowRight;
    const juce::Font captionFont = font.withHeight(9.0f).boldened();
    auto place = [&](GuiButton* button, const char* name) {
        button->setName(name);
        if (button->GetCaption()[0] != 0)
        {
            // Captioned buttons show their label inside the skin's frame.
            button->SetFont(captionFont);
            button->SetShowCaption(true);
        }
        header.AddChild(button, right - button->GetWidth(), rowY);
        button->Show();
        right -= button->GetWidth();
        ObserveControl(track, button);
        return button;
    };
    IValueControlOwner* owner = state.owner.get();
    track.armChooserButton =
        place(new GuiButton(15, "recac", nullptr, "T_TT_ArmChoose", 1001, 1003, -1, true), "track arm recording chooser button");
    track.armButton = place(new CTrackCMIDIMapGUIButton(14, "recarm", "arm", "T_TT_Arm", 14057, owner, 32),
                            "track arm recording button");
    track.fxButton = place(new GuiButton(12, "fxbut", "fx", "T_TT_FX", 1001, 1003, 14063, true), "track fx button");
    track.automationButton = place(new GuiButton(114, "auto", nullptr, "T_TT_Automation", 1001, 1003, 14066, true),
                                   "track show-automation button");
    track.soloButton =
        place(new CTrackCMIDIMapGUIButton(4, "solo", "solo", "T_TT_Solo", 14022, owner, 31), "track solo button");
    track.muteButton =
        place(new CTrackCMIDIMapGUIButton(5, "mute", "mute", "T_TT_Mute", 14021, owner, 30), "track mute button");

    // 8. Image view.
    const int side = std::max(1, header.getHeight() - 24);
    track.imageView = new KYRGuiImage(side, side);
    track.imageView->SetLayer(kGuiDefaultLayer - 1);
    header.AddChild(track.imageView, 9, 21);
    if (track.imageName[0] != 0 && juce::File::isAbsolutePath(juce::String::fromUTF8(track.imageName)))
        track.imageView->SetImageFile(track.imageName);
    track.imageView->Show();
    track.imageView->addMouseListener(&header, false);
    track.imageView->addMouseListener(state.frame, false);
    ObserveControl(track, track.imageView);

    // 9. MIDI tracks: the instrument button and its arrow left of the mute button.
    if (track.GetKind() == kTrackMIDI)
    {
        int x = track.muteButton->GetX() - 4;
        track.instrumentArrowButton = track.CreateInstrumentArrowButton();
        if (track.instrumentArrowButton != nullptr)
        {
            track.instrumentArrowButton->setName("track instrument dropdown");
            header.AddChild(track.instrumentArrowButton, x - track.instrumentArrowButton->GetWidth(), rowY);
            track.instrumentArrowButton->Show();
            x = track.instrumentArrowButton->GetX();
            ObserveControl(track, track.instrumentArrowButton);
        }
        track.instrumentButton = track.CreateInstrumentButton();
        if (track.instrumentButton == nullptr)
            track.instrumentButton = new GuiButton(10, "instbut", nullptr, "T_TT_Inst", 1001, 1003, 14084, true);
        track.instrumentButton->setName("track instrument button");
        header.AddChild(track.instrumentButton, x - track.instrumentButton->GetWidth(), rowY);
        track.instrumentButton->Show();
        ObserveControl(track, track.instrumentButton);
    }

    // 10. Video tracks: the video button in the mute button's place.
    if (track.GetKind() == kTrackVideo)
    {
        track.videoButton = new GuiButton(373, "video-button", nullptr, "T_TT_ShowVideo", 1001, 1003, 16002, true);
        track.videoButton->setName("track video button");
        track.videoButton->SetCaption(LoadLocalStringNoMnemonic("ShowVideoWindow").toRawUTF8());
        RECT label{0, 0, track.videoButton->GetWidth() + 35, track.videoButton->GetHeight()};
        track.videoButton->SetTextRect(label, 0);
        header.AddChild(track.videoButton, track.muteButton->GetX(), rowY);
        track.videoButton->Show();
        ObserveControl(track, track.videoButton);
    }

    // 11. Pan slider left of the fader.
    track.panSlider = new CPanSlider(3, "panslider", owner);
    track.panSlider->mappingIdentity = 29;
    track.panSlider->Values().normalDragDivisor = 3.0;
    track.panSlider->Values().fineDragDivisor = 15.0;
    header.AddChild(track.panSlider, track.volumeSlider->GetX() - 3 - track.panSlider->GetWidth(),
                    track.volumeSlider->GetY());
    track.panSlider->Show();
    ObserveControl(track, track.panSlider);

    // 12. Mini solo and mute, hidden until the row does not fit.
    track.miniSoloButton = new CTrackCMIDIMapGUIButton(6, "mini-ms-but", "track-but-small-solo", "T_TT_Solo", 14022, owner, 31);
    track.miniSoloButton->setName("track mini solo button");
    header.AddChild(track.miniSoloButton, track.panSlider->GetX() - 2 - track.miniSoloButton->GetWidth(),
                    track.volumeSlider->GetY());
    track.miniSoloButton->Hide();
    ObserveControl(track, track.miniSoloButton);
    track.miniMuteButton = new CTrackCMIDIMapGUIButton(7, "mini-ms-but", "track-but-small-mute", "T_TT_Mute", 14021, owner, 30);
    track.miniMuteButton->setName("track mini mute button");
    header.AddChild(track.miniMuteButton, track.miniSoloButton->GetX() - track.miniMuteButton->GetWidth(),
                    track.volumeSlider->GetY());
    track.miniMuteButton->Hide();
    ObserveControl(track, track.miniMuteButton);

    // 13. Link button inside the group badge.
    track.linkButton = new GuiButton(8, "tracklink-but", nullptr, "TT_Track_LinkStr", 1001, 0, -1, true);
    track.linkButton->setName("track link button");
    track.groupBadge = new GuiColorPanel(track.linkButton->GetWidth(), track.linkButton->GetHeight());
    track.groupBadge->m_filled = true;
    header.AddChild(track.groupBadge, track.panSlider->GetX() - 3 - track.linkButton->GetWidth(),
                    track.volumeSlider->GetY() + 1);
    track.groupBadge->AddChild(track.linkButton, 0, 0);
    track.linkButton->Show();
    track.groupBadge->Hide();
    ObserveControl(track, track.linkButton);

    // 14. Name box, edited in place; the header takes its clicks.
    track.nameBox = new CEditTextPanel(40, TrackHeaderGeometry::kNameHeight, font, state.nameColour, 0, &track, 0);
    track.nameBox->setName("track name");
    track.nameBox->SetText(track.name);
    track.nameBox->SetEditColor(state.nameEditColour);
    track.nameBox->SetEditable(true);
    track.nameBox->SetNotifications(1053, 0, 0, 0);
    track.nameBox->setInterceptsMouseClicks(false, true);
    header.AddChild(track.nameBox, 0, 4);
    track.nameBox->Show();
    track.nameBox->addMouseListener(state.frame, false);
    ObserveControl(track, track.nameBox);
    header.SetNamePanel(track.nameBox);
    SetTrackNumberText(track, track.GetTrackNumber(), nullptr);
    ShowName(track);
}

void CTrackViews::DestroyTrackGui(CTrack& track)
{
    State* state = Find(track);
    if (state == nullptr)
        return;
    // The body lane's controls go back to the lane that owns them.
    RemoveBodyLaneControls(track);
    // Listeners go before the components they listen to.
    for (juce::Component* source : {static_cast<juce::Component*>(state->header),
                                    static_cast<juce::Component*>(track.imageView),
                                    static_cast<juce::Component*>(track.nameBox),
                                    static_cast<juce::Component*>(track.volumeSlider)})
    {
        if (source == nullptr)
            continue;
        source->removeMouseListener(state->frame);
        source->removeMouseListener(state->header);
    }
    // The controls that ask the value owner go with it.
    DeleteControl(track.volumeSlider);
    DeleteControl(track.panSlider);
    DeleteControl(track.armButton);
    DeleteControl(track.soloButton);
    DeleteControl(track.muteButton);
    DeleteControl(track.miniSoloButton);
    DeleteControl(track.miniMuteButton);
    if (state->frame != nullptr)
    {
        if (track.headerResizer == state->frame)
            track.headerResizer = nullptr;
        delete state->frame;
        state->frame = nullptr;
    }
    states.erase(&track);
}

// ---- layout ----

void CTrackViews::SetPosition(CTrack& track, int y)
{
    if (juce::Component* frame = track.GetHeaderFrame())
        frame->setTopLeftPosition(frame->getX(), y);
    if (juce::Component* frame = track.GetBodyFrame())
        frame->setTopLeftPosition(frame->getX(), y);
}

int CTrackViews::ClampHeight(const CTrack& track, int height) const
{
    return std::clamp(height, track.GetMinHeight(false), std::max(track.GetMinHeight(false), track.GetMaxHeight()));
}

void CTrackViews::SetHeight(CTrack& track, int requested, bool force)
{
    State* state = Find(track);
    juce::Component* headerFrame = track.GetHeaderFrame();
    juce::Component* bodyFrame = track.GetBodyFrame();
    if (state == nullptr || headerFrame == nullptr || bodyFrame == nullptr)
        return;

    // 1-2. Clamp and size the frames.
    const int h = ClampHeight(track, requested);
    headerFrame->setSize(headerFrame->getWidth(), h);
    state->frame->SetSize(headerFrame->getWidth(), h);
    bodyFrame->setSize(bodyFrame->getWidth(), h);
    juce::Component* region = track.regionView != nullptr ? track.regionView->GetView() : nullptr;
    if (region != nullptr)
        region->setBounds(0, 0, bodyFrame->getWidth(), region->getHeight());

    // 3. The lanes below the body take their share.
    const int b = track.LayoutAutomationLanes(h);

    // 4. The header's controls for the height left.
    LayoutHeaderControls(track, *state, b);

    // 5. The indent strip follows the whole track.
    if (track.indentStrip != nullptr)
        track.indentStrip->SetSize(track.indentStrip->GetWidth(), h);

    // 6. Nothing more when the body has that height already.
    const int regionHeight = region != nullptr ? region->getBottom() : 0;
    if (!force && state->header->GetHeight() == b && state->body->GetHeight() == std::max(1, b - regionHeight))
        return;

    // 7. Header, swatch and image.
    state->header->SetSize(state->header->GetWidth(), b);
    if (track.colourSwatch != nullptr)
        track.colourSwatch->SetSize(track.colourSwatch->GetWidth(), std::max(1, b - 2));
    if (track.imageView != nullptr)
    {
        const int side = std::max(b - 50, 25);
        track.imageView->SetSize(side, side);
        track.imageView->SetPosition(track.imageView->GetX(), b - 4 - side);
    }

    // 8. Body and clips; tracks that draw their first lane in the body lay its controls out.
    LayoutBody(track, b, force);
    if (track.AutomationInBody() && !track.AcceptsClips())
        LayoutHeaderForHeight(track, b, true);

    // 9. Lane controls, kids button, colours.
    LayoutLaneControls(track);
    if (track.kidsButton != nullptr)
        track.kidsButton->SetPosition(track.GetKidsButtonX(), track.GetKidsButtonY());
    UpdateColors(track, false);
    headerFrame->repaint();
    bodyFrame->repaint();
}

void CTrackViews::LayoutBody(CTrack& track, int b, bool /*force*/)
{
    State* state = Find(track);
    juce::Component* region = track.regionView != nullptr ? track.regionView->GetView() : nullptr;
    const int top = region != nullptr ? region->getBottom() : 0;
    state->body->SetPosition(0, top);
    state->body->SetSize(state->body->GetWidth(), std::max(1, b - top));
    if (track.GetLaneCount() == 0)
    {
        for (ITrackClip* clip : track.clips)
            if (juce::Component* view = clip != nullptr ? clip->GetView() : nullptr)
                clip->SetClipSize(view->getWidth(), std::max(1, b - 1));
        return;
    }
    track.LayoutTakeLanes(b);
}

void CTrackViews::LayoutHeaderControls(CTrack& track, State& state, int b)
{
    // The full row does not fit when the solo button reaches the body's last line.
    const bool tooLow = track.soloButton != nullptr && track.soloButton->GetBottom() >= b - 1;
    if (tooLow != state.miniShown)
    {
        state.miniShown = tooLow;
        for (KYRGuiObject* control :
             {static_cast<KYRGuiObject*>(track.muteButton), static_cast<KYRGuiObject*>(track.soloButton),
              static_cast<KYRGuiObject*>(track.fxButton), static_cast<KYRGuiObject*>(track.armButton),
              static_cast<KYRGuiObject*>(track.armChooserButton), static_cast<KYRGuiObject*>(track.automationButton),
              static_cast<KYRGuiObject*>(track.instrumentButton), static_cast<KYRGuiObject*>(track.instrumentArrowButton),
              static_cast<KYRGuiObject*>(track.imageView)})
            SetShown(control, !tooLow);
        SetShown(track.miniSoloButton, tooLow);
        SetShown(track.miniMuteButton, tooLow);
        if (tooLow)
            SetShown(track.groupBadge, false);
        else
            ShowGroupBadge(track);
    }
    PlaceNameBox(track, state);

    // Video tracks: the video button hides itself, the automation button and
    // the image when it does not fit; text tracks do so with the mute button.
    if (track.videoButton != nullptr)
    {
        const bool fits = track.videoButton->GetBottom() <= b;
        SetShown(track.videoButton, fits);
        SetShown(track.automationButton, fits && !state.miniShown);
        SetShown(track.imageView, fits && !state.miniShown);
    }
    if (track.GetKind() == kTrackText && track.muteButton != nullptr)
    {
        const bool fits = track.muteButton->GetBottom() <= b;
        SetShown(track.muteButton, fits);
        SetShown(track.imageView, fits);
        SetShown(track.miniMuteButton, !fits);
    }
}

void CTrackViews::PlaceNameBox(CTrack& track, State& state)
{
    if (track.nameBox == nullptr || track.numberLabel == nullptr)
        return;
    const int left = track.nameBox->GetX();
    int end = 0;
    if (track.panSlider != nullptr)
    {
        end = track.panSlider->GetX() - 6;
        if (state.miniShown && track.miniMuteButton != nullptr)
            end = track.panSlider->GetX() - 2 * track.miniMuteButton->GetWidth() - 6;
    }
    else
    {
        end = left + ((track.GetKind() == kTrackVideo || track.GetKind() == kTrackText)
                          ? std::min(TrackHeaderGeometry::kVolumeRight - track.numberLabel->GetX(), 110)
                          : 10);
    }
    track.nameBox->SetSize(std::max(10, end - left), track.nameBox->GetHeight());
}

void CTrackViews::SetHeaderWidth(CTrack& track, int width)
{
    State* state = Find(track);
    juce::Component* headerFrame = track.GetHeaderFrame();
    if (state == nullptr || headerFrame == nullptr || headerFrame->getWidth() == width)
        return;
    headerFrame->setSize(width, headerFrame->getHeight());
    state->frame->SetSize(width, headerFrame->getHeight());
    const int inset = TrackHeaderGeometry::kIndentStep * track.indent;
    state->header->SetSize(std::max(1, width - inset), state->header->GetHeight());
    for (int i = 0; i < track.GetAutomationLaneCount(); ++i)
        if (juce::Component* view = track.GetAutomationLane(i)->GetHeaderView())
            view->setSize(std::max(1, width - (view->getX())), view->getHeight());
    headerFrame->repaint();
}

void CTrackViews::SetAutomationShare(CTrack& track, double share, bool withUndo)
{
    if (withUndo)
    {
        track.automationShare = track.savedAutomationShare;
        track.SnapshotState();
        NewUndoSet(TrackUndoManager(), "UNDO_ResizeTrack");
    }
    track.automationShare = std::clamp(share, 0.0, 0.999);
    if (juce::Component* frame = track.GetHeaderFrame())
        SetHeight(track, frame->getHeight(), true);
    if (withUndo)
        track.AddStateUndo(true, "UNDO_TrackAutoHeight", 0);
}

void CTrackViews::InvalidateLanes(CTrack& track, double from, double to, bool alsoParent)
{
    // Times are tempo-adjusted milliseconds; the strip is drawn at the arrangement's zoom.
    const int zoom = Tracks().project != nullptr ? Tracks().project->GetZoomLevel() : Tracks().zoomLevel;
    const auto [x, width] = CTrack::ClipPixelSpan(from, std::max(0.0, to - from), zoom);
    const int first = track.AutomationInBody() ? 1 : 0;
    if (State* state = Find(track))
        state->body->repaint(x, 0, width, state->body->getHeight());
    if (track.AutomationInBody() && track.GetAutomationLaneCount() > 0)
        if (juce::Component* view = track.GetAutomationLane(0)->GetBodyView())
            view->repaint(x, 0, width, track.GetBodyFrameHeight());
    for (int i = first; i < track.GetAutomationLaneCount(); ++i)
        if (juce::Component* view = track.GetAutomationLane(i)->GetBodyView())
            if (view->isVisible())
                view->repaint(x, 0, width, view->getHeight());
    if (alsoParent)
        if (CTrack* parent = GetParentTrack(&track); parent != nullptr && parent->GetKind() == kTrackSubmix)
            InvalidateLanes(*parent, from, to, false);
}

void CTrackViews::LayoutLaneControls(CTrack& track)
{
    const int first = track.AutomationInBody() ? 1 : 0;
    for (int i = first; i < track.GetAutomationLaneCount(); ++i)
    {
        IAutomationLane* lane = track.GetAutomationLane(i);
        IAutomationLaneControls* controls = LaneControls(lane);
        if (controls != nullptr && controls->HasTargetDropdown() && track.IsAutomationLaneVisible(i))
            controls->LayoutSlider();
    }
}

void CTrackViews::ShowRegionView(CTrack& track, bool show)
{
    State* state = Find(track);
    juce::Component* bodyFrame = track.GetBodyFrame();
    if (state == nullptr || bodyFrame == nullptr)
        return;
    if (show)
    {
        if (track.regionView != nullptr ||
            (track.GetKind() != kTrackSubmix && track.GetKind() != kTrackMaster) || !regionFactory)
            return;
        track.regionView = regionFactory(track);
        juce::Component* view = track.regionView != nullptr ? track.regionView->GetView() : nullptr;
        if (view == nullptr)
            return;
        bodyFrame->addAndMakeVisible(view);
        view->setTopLeftPosition(0, 0);
        view->setAlwaysOnTop(true);
        state->body->SetPosition(0, view->getBottom());
        state->body->SetSize(state->body->GetWidth(), std::max(1, state->body->GetHeight() - view->getHeight()));
        track.regionView->UpdateRegions(true, 0.0, 0.0);
    }
    else
    {
        delete track.regionView;
        track.regionView = nullptr;
        state->body->SetPosition(0, 0);
        state->body->SetSize(state->body->GetWidth(), state->header->GetHeight());
    }
    if (juce::Component* frame = track.GetHeaderFrame())
        SetHeight(track, frame->getHeight(), true);
}

// ---- the header of tracks whose first lane is drawn in the body ----

int CTrackViews::GetHeaderControlsBottom(CTrack& track) const
{
    for (KYRGuiObject* control : {static_cast<KYRGuiObject*>(track.fxButton), static_cast<KYRGuiObject*>(track.soloButton),
                                  static_cast<KYRGuiObject*>(track.volumeSlider)})
        if (control != nullptr && control->IsShown())
            return control->GetY() + control->GetHeight() + 3;
    return 6;
}

bool CTrackViews::HasMuteSoloButtonsShown(const CTrack& track) const
{
    return (track.miniSoloButton != nullptr && track.miniSoloButton->IsShown()) ||
           (track.miniMuteButton != nullptr && track.miniMuteButton->IsShown());
}

void CTrackViews::UpdateLaneButtons(CTrack& track)
{
    State* state = Find(track);
    if (state == nullptr || !track.AutomationInBody() || track.GetAutomationLaneCount() == 0)
        return;
    IAutomationLane* lane = track.GetAutomationLane(0);
    const std::int32_t id = lane->GetLaneID();
    if (track.CanAddLaneButtons())
    {
        if (track.addLaneButton == nullptr)
        {
            track.addLaneButton = new GuiButton(id + 200000, "auto-add-lane", nullptr, "T_TT_AddAutoLane", 1001, 1003, -1, true);
            track.addLaneButton->setName("track add-automation-lane button");
            state->header->AddChild(track.addLaneButton, 0, 0);
            ObserveControl(track, track.addLaneButton);
        }
        if (track.hideLaneButton == nullptr)
        {
            track.hideLaneButton = new GuiButton(id + 300000, "auto-hide-lane", nullptr, "Tool_Auto_HideLane", 1001, 1003, -1, true);
            track.hideLaneButton->setName("track hide-automation-lane button");
            state->header->AddChild(track.hideLaneButton, 0, 0);
            ObserveControl(track, track.hideLaneButton);
        }
    }
    if (track.hideLaneButton == nullptr || track.addLaneButton == nullptr)
        return;
    int rowY = std::max(0, state->header->GetHeight() - track.hideLaneButton->GetHeight() - 6);
    if (CAutomationLane* bodyLane = BodyLane(track); bodyLane != nullptr && bodyLane->GetDropdown()->getParentComponent() == state->header)
        rowY = std::max(0, bodyLane->GetDropdown()->getY() - track.hideLaneButton->GetHeight() - 3);
    const int hideX = track.GetHeaderFrame() != nullptr ? TrackHeaderGeometry::kButtonRowRight - track.hideLaneButton->GetWidth() : 0;
    track.hideLaneButton->SetPosition(hideX, rowY);
    track.addLaneButton->SetPosition(hideX - track.addLaneButton->GetWidth(), rowY);
    track.hideLaneButton->Show();
    track.addLaneButton->Show();
    track.UpdateLaneRemoveButton();
}

void CTrackViews::LayoutHeaderForHeight(CTrack& track, int height, bool force)
{
    State* state = Find(track);
    if (state == nullptr)
        return;
    const bool bodyLane = track.AutomationInBody() && track.GetAutomationLaneCount() > 0;
    if (state->body->GetHeight() != height || force)
    {
        state->header->SetSize(state->header->GetWidth(), height);
        state->body->SetSize(CTrackBody::kBodyWidth, std::max(1, height - state->body->GetY()));
        if (bodyLane)
        {
            IAutomationLane* lane = track.GetAutomationLane(0);
            juce::Component* region = track.regionView != nullptr ? track.regionView->GetView() : nullptr;
            int top = 0;
            if (region != nullptr)
            {
                region->setBounds(0, 0, region->getWidth(), region->getHeight());
                top = region->getBottom();
            }
            if (juce::Component* laneBody = lane->GetBodyView())
                laneBody->setBounds(0, top, laneBody->getWidth(), std::max(0, height - top));
            lane->SetHeight(std::max(0, height - top));
            // The drop-down keeps its place above the header's bottom.
            if (CAutomationLane* bodyLane = BodyLane(track);
                bodyLane != nullptr && bodyLane->GetDropdown()->getParentComponent() == state->header)
            {
                GuiButton* dropdown = bodyLane->GetDropdown();
                const int y = height - dropdown->getHeight() - 6;
                for (juce::Component* control : {static_cast<juce::Component*>(dropdown),
                                                 static_cast<juce::Component*>(bodyLane->GetLockButton()),
                                                 static_cast<juce::Component*>(bodyLane->GetArmButtonControl())})
                    if (control != nullptr)
                        control->setTopLeftPosition(control->getX(), y);
            }
            if (track.hideLaneButton != nullptr && track.addLaneButton != nullptr)
            {
                int y = std::max(0, height - track.hideLaneButton->GetHeight() - 9);
                if (CAutomationLane* bodyLane = BodyLane(track);
                    bodyLane != nullptr && bodyLane->GetDropdown()->getParentComponent() == state->header)
                    y = std::max(0, bodyLane->GetDropdown()->getY() - track.hideLaneButton->GetHeight() - 3);
                track.hideLaneButton->SetPosition(track.hideLaneButton->GetX(), y);
                track.addLaneButton->SetPosition(track.addLaneButton->GetX(), y);
            }
            if (track.kidsButton != nullptr)
                track.kidsButton->SetPosition(track.GetKidsButtonX(), track.GetKidsButtonY());
            LayoutLaneControls(track);
            if (juce::Component* frame = track.GetHeaderFrame())
                frame->repaint();
            if (juce::Component* frame = track.GetBodyFrame())
                frame->repaint();
        }
    }
    if (bodyLane && track.hideLaneButton != nullptr && track.addLaneButton != nullptr)
    {
        const bool hidden = HasMuteSoloButtonsShown(track) || track.hideLaneButton->GetY() < GetHeaderControlsBottom(track);
        SetShown(track.hideLaneButton, !hidden);
        SetShown(track.addLaneButton, !hidden);
    }
    LayoutEffectsView(track, height);
}

juce::Component* CTrackViews::GetEffectsView(CTrack& track) const
{
    auto* audio = dynamic_cast<CPCMAudTrack*>(&track);
    return audio != nullptr ? audio->effectsChainView : nullptr;
}

void CTrackViews::LayoutEffectsView(CTrack& track, int headerHeight)
{
    auto* audio = dynamic_cast<CPCMAudTrack*>(&track);
    State* state = Find(track);
    if (audio == nullptr || state == nullptr)
        return;
    if (audio->effectsChainView == nullptr && effectsFactory)
    {
        audio->effectsChainView = effectsFactory(track);
        if (audio->effectsChainView != nullptr)
            state->header->addAndMakeVisible(audio->effectsChainView);
    }
    juce::Component* view = audio->effectsChainView;
    if (view == nullptr)
        return;
    int depth = 0;
    if (ITrackList* list = Tracks().trackList)
        depth = list->GetDeepestNestingLevel();
    const ITrackViewHost* host = TrackViewHost();
    const int x = (host != nullptr && host->IsWideHeader() ? 308 : 300) + TrackHeaderGeometry::kIndentStep * (depth - track.indent);
    const int y = track.volumeSlider != nullptr ? track.volumeSlider->GetY() : 4;
    if (state->effectsPreferredHeight == 0)
        state->effectsPreferredHeight = view->getHeight();
    const int preferred = state->effectsPreferredHeight;
    view->setBounds(x, y, view->getWidth(), std::max(0, std::min(preferred, headerHeight - y - 3)));
}

int CTrackViews::RefreshEffectsView(CTrack& track)
{
    auto* audio = dynamic_cast<CPCMAudTrack*>(&track);
    State* state = Find(track);
    if (audio == nullptr || state == nullptr)
        return 0;
    juce::Component* frame = track.GetHeaderFrame();
    const int headerHeight = frame != nullptr ? frame->getHeight() : state->header->getHeight();
    // Makes the strip when it is missing.
    LayoutEffectsView(track, headerHeight);
    juce::Component* view = audio->effectsChainView;
    if (view == nullptr)
        return 0;
    const int before = state->effectsPreferredHeight;
    if (effectsRefresher)
    {
        effectsRefresher(*view);
        // The rebuilt strip asks for the height of its buttons; the header may cut it.
        state->effectsPreferredHeight = view->getHeight();
    }
    LayoutEffectsView(track, headerHeight);
    const int wanted = view->getY() + state->effectsPreferredHeight;
    return state->effectsPreferredHeight > before && state->header->getHeight() < wanted
               ? wanted - state->header->getHeight()
               : 0;
}
