// How a clip looks: its colours, caption, title-bar buttons, size, fades and
// painting, and what the loop, unlink and mute buttons do.
#include "CClip.h"
#include "ClipDrawCaption.h"
#include "ClipServices.h"
#include "ClipViewServices.h"
#include "CTrack.h"
#include "TrackServices.h"
#include "UndoSets.h"

#include "controls/GuiButton.h"
#include "menus/CButtonRowComponent.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiUtilities.h"
#include "imagetools/CImageManager.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kCaptionFlags = 0x8820;
constexpr int kMaxWordChars = 128;
const char* const kSharedImages[] = {"snap-top", "clip-editor-icon", "clip-editor-inverted-icon"};

bool InvertColours()
{
    return ClipViews().preferences != nullptr && ClipViews().preferences->InvertClipColours();
}

bool ShowButtons()
{
    return ClipViews().preferences == nullptr || ClipViews().preferences->ShowClipButtons();
}

juce::Drawable* SharedImage(const char* name)
{
    if (gGuiToolkit.imageManager == nullptr)
        return nullptr;
    if (juce::Drawable* found = gGuiToolkit.imageManager->FindJuceImage(name))
        return found;
    TSkinElement element;
    if (!GetGlobalSkin().GetElement(name, element) || element.path[0] == '\0')
        return nullptr;
    return gGuiToolkit.imageManager->AddJuceImage(element.path);
}

GuiButton* MakeTitleButton(int id, const char* skin, const char* tooltip, const char* name)
{
    auto* button = new GuiButton(id, skin, nullptr, tooltip, kClipNotifyButton, -1, 0, true);
    button->SetTransparent(true);
    button->setName(name);
    return button;
}

juce::String LocalWord(const char* key)
{
    return GetLocalString(key).substring(0, kMaxWordChars);
}

TempoMap* MixerTempoMap()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->GetTempoMap() : nullptr;
}
}

CClipTextPanel::CClipTextPanel()
    : GuiTextPanel(32, kClipTitleHeight, gGuiToolkit.controlFont, juce::Colour(20, 20, 20), kCaptionFlags)
{
    SetCacheRendering(true);
    setInterceptsMouseClicks(false, false);
}

CClipTextPanel::~CClipTextPanel() = default;

void CClip::InitLook()
{
    skinColours = ReadClipSkinColours();
    colours.data = skinColours.baseData;
    colours.selectedData = skinColours.baseData;

    playButton = MakeTitleButton(kClipPlayButtonID, "clipPlay", "Clip_TT_Play", "clip play button");
    playButton->SetMessages(kClipNotifyButtonDown, -1, -1);
    playButton->AddObserver(this);
    AddChild(playButton, 1, 1);

    loopButton = MakeTitleButton(kClipLoopButtonID, "cliploop", "Clip_TT_Looper", "clip looper button");
    loopButton->AddObserver(this);
    AddChild(loopButton, playButton->GetX() + playButton->GetWidth() + 1, 1);

    caption = new CClipTextPanel();
    caption->SetTextString(juce::String::fromUTF8(name));
    caption->SetTransparent(true);
    AddChild(caption, loopButton->GetX() + loopButton->GetWidth() + 3, 1);

    for (const char* image : kSharedImages)
        SharedImage(image);

    if (UsesEnvelopeEditor() && ClipViews().envelopeEditors != nullptr)
    {
        envelopeEditor.reset(ClipViews().envelopeEditors->CreateEnvelopeEditor(*this));
        if (envelopeEditor != nullptr)
        {
            if (juce::Component* editor = envelopeEditor->GetComponent())
                addChildComponent(editor);
            envelopeEditor->SetBounds(0, kClipTitleHeight, std::max(GetWidth(), 1),
                                      std::max(GetHeight() - kClipTitleHeight, 1));
        }
    }
}

void CClip::ReleaseLook()
{
    if (envelopeEditor != nullptr)
        if (juce::Component* editor = envelopeEditor->GetComponent())
            removeChildComponent(editor);
    envelopeEditor.reset();
    delete menuButtonRow;
    menuButtonRow = nullptr;
    for (KYRGuiObject* child : {static_cast<KYRGuiObject*>(playButton), static_cast<KYRGuiObject*>(loopButton),
                                static_cast<KYRGuiObject*>(unlinkButton), static_cast<KYRGuiObject*>(muteButton),
                                static_cast<KYRGuiObject*>(caption)})
    {
        if (child == nullptr)
            continue;
        if (auto* observable = dynamic_cast<Observable*>(child))
            observable->RemoveObserver(this);
        RemoveChild(child, false);
        delete child;
    }
    playButton = loopButton = unlinkButton = muteButton = nullptr;
    caption = nullptr;
}

GuiButton* CClip::GetTitleButton(int id) const
{
    switch (id)
    {
    case kClipPlayButtonID: return playButton;
    case kClipLoopButtonID: return loopButton;
    case kClipUnlinkButtonID: return unlinkButton;
    case kClipMuteButtonID: return muteButton;
    default: return nullptr;
    }
}

void CClip::UpdateColours()
{
    int index = colourIndex;
    if (useTrackColour && track != nullptr)
        index = GetPaletteIndex(track->GetColour());
    const std::vector<juce::Colour>& palette = TrackColourPalette();
    if (recording)
        index = 9;
    else if (index == -5 && !palette.empty())
        index = juce::Random::getSystemRandom().nextInt(static_cast<int>(palette.size()));

    TClipColourState state;
    state.palette = ClipPaletteColour(palette, index);
    state.recording = recording;
    state.frozen = frozen;
    state.silencedOrMuted = trackSilenced || IsMuted();
    state.slotNotPlaying = slot != nullptr && !IsPlaying();
    state.selected = selected;
    state.invert = InvertColours();
    colours = DecideClipColours(state, skinColours);

    setInterceptsMouseClicks(!frozen, !frozen);
    if (caption != nullptr)
        caption->SetTextColour(colours.text);
    if (muteButton != nullptr && muteButtonShowsMuted != IsMuted())
        UpdateMuteButton(IsMuted());
    const juce::uint32 argb = colours.body.getARGB();
    SetSolidColour(static_cast<COLORREF>(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16)));
    if (HasEnvelopes() && envelopeEditor != nullptr && envelopeEditor->GetShownEnvelope() != nullptr)
        envelopeEditor->Repaint();
    Invalidate();
}

void CClip::UpdateTextDisplay()
{
    juce::String text = juce::String::fromUTF8(name);
    ShowUnlinkButton(group != 0);
    if (locked && !recording)
        text << " " << LocalWord("Clip_TT_Locked");
    if (IsMuted())
        text << " " << LocalWord("Clip_TT_Muted");
    if (group != 0)
        text << " " << LocalWord("Clip_TT_Grouped");
    SetCaptionText(text);
    LayoutTitleBar(GetWidth());
}

void CClip::SetCaptionText(const juce::String& text)
{
    if (caption != nullptr && juce::String::fromUTF8(caption->GetText()) != text)
        caption->SetTextString(text);
    if (captionText == text)
        return;
    captionText = text;
    Invalidate();
}

void CClip::LayoutTitleBar()
{
    LayoutTitleBar(GetWidth());
}

void CClip::LayoutTitleBar(int width)
{
    GuiButton* buttons[kTitleButtonCount] = {playButton, muteButton, unlinkButton, loopButton};
    TTitleBarInput in;
    in.width = width;
    in.recording = recording;
    in.onTrack = placement == kClipOnTrack;
    in.showClipButtons = ShowButtons();
    in.frozen = frozen;
    in.wanted[kTitlePlay] = playButton != nullptr && HasPlayButton();
    in.wanted[kTitleMute] = muteButton != nullptr && muteButtonShown;
    in.wanted[kTitleUnlink] = unlinkButton != nullptr && group != 0;
    in.wanted[kTitleLoop] = loopButton != nullptr && HasLoopButton();
    for (int b = 0; b < kTitleButtonCount; ++b)
        in.buttonWidth[b] = buttons[b] != nullptr ? buttons[b]->GetWidth() : 0;
    const TTitleBarLayout layout = LayoutClipTitleBar(in);
    for (int b = 0; b < kTitleButtonCount; ++b)
    {
        if (buttons[b] == nullptr)
            continue;
        if (layout.shown[b])
        {
            buttons[b]->SetPosition(layout.x[b], 1);
            buttons[b]->Show();
        }
        else
            buttons[b]->Hide();
    }
    if (caption != nullptr)
    {
        caption->SetPosition(layout.captionX, 1);
        if (layout.captionShown)
        {
            caption->SetSize(layout.captionWidth, caption->GetHeight());
            caption->Show();
        }
        else
            caption->Hide();
    }
    Invalidate();
}

void CClip::SetClipSize(int width, int height, bool /*flag*/)
{
    if (slot != nullptr)
        width = slot->GetWidth() - 4;
    width = std::max(width, 3);
    height = std::max(height, 2);
    const int oldWidth = GetWidth();
    const int oldHeight = GetHeight();
    if (width == oldWidth && height == oldHeight)
        return;
    if (frozen)
        GuiTexturePanel::SetSize(width, height);
    else
        KYRGuiObject::SetSize(width, height);
    if (HasEnvelopes() && height > 10 && envelopeEditor != nullptr && envelopeEditor->GetShownEnvelope() != nullptr)
        envelopeEditor->SetBounds(0, kClipTitleHeight, width, height - kClipTitleHeight);
    Invalidate();
    if (frozen && height != oldHeight)
        UpdateColours();
    if (width != oldWidth)
        LayoutTitleBar(width);
}

void CClip::UpdateMuteButton(bool muted)
{
    const char* skin = muted ? "clip-unmute" : "clip-mute";
    const char* tip = muted ? "Clip_TT_Unmute" : "Clip_TT_Mute";
    if (muteButton == nullptr)
    {
        muteButton = MakeTitleButton(kClipMuteButtonID, skin, tip, "clip mute button");
        muteButton->AddObserver(this);
        AddChild(muteButton, playButton != nullptr ? playButton->GetX() + playButton->GetWidth() + 1 : 1, 1);
    }
    else
    {
        muteButton->SetSkinName(skin);
        char text[256] = {};
        muteButton->LoadTooltipByKey(tip, text, sizeof(text));
    }
    muteButtonShown = true;
    muteButtonShowsMuted = muted;
    LayoutTitleBar(GetWidth());
}

void CClip::ShowUnlinkButton(bool show)
{
    if (show && unlinkButton == nullptr)
    {
        unlinkButton = MakeTitleButton(kClipUnlinkButtonID, "clipunlink", "Clip_TT_Unlink", "clip unlink button");
        unlinkButton->AddObserver(this);
        AddChild(unlinkButton, 1, 1);
    }
    else if (!show && unlinkButton != nullptr)
        unlinkButton->Hide();
    unlinkButtonShown = show;
    LayoutTitleBar(GetWidth());
}

// ---- fades ----

namespace
{
// Real milliseconds of a fade stored in the clip's own time base.
std::int32_t RealFadeLength(const CClip& clip, std::int32_t length)
{
    if (!clip.GetObeyTempoMap())
        return length;
    TempoMap* map = MixerTempoMap();
    if (map == nullptr)
        return length;
    const double real = std::trunc(map->GetRealTime(length + clip.GetTempoAdjustedStart()))
                        - clip.GetAbsoluteOffset(false);
    return static_cast<std::int32_t>(std::max(0.0, real));
}
}

void CClip::SetFadeIn(std::int32_t length)
{
    ApplyFadeLength(true, length);
}

void CClip::SetFadeOut(std::int32_t length)
{
    ApplyFadeLength(false, length);
}

void CClip::ApplyFadeLength(bool fadeIn, std::int32_t length)
{
    length = std::max(0, length);
    std::int32_t& stored = fadeIn ? fadeInLength : fadeOutLength;
    std::int32_t& real = fadeIn ? fadeInMs : fadeOutMs;
    const std::int32_t oldMs = real;
    stored = length;
    real = RealFadeLength(*this, length);
    if (real == oldMs)
        return;
    // Repaint the part the longer of the two fades covers, from its edge.
    const double perPixel = GetTimePerPixel();
    const int pixels = perPixel > 0.0 ? static_cast<int>(std::max(oldMs, real) / perPixel) + 1 : GetWidth();
    RECT rect{0, 0, std::min(pixels, GetWidth()), GetHeight()};
    if (!fadeIn)
        rect = RECT{std::max(0, GetWidth() - pixels), 0, GetWidth(), GetHeight()};
    Invalidate(&rect);
}

void CClip::PaintFades(juce::Graphics& g, int /*flags*/, const juce::Rectangle<int>& rect)
{
    if (placement != kClipOnTrack)
        return;
    const double perPixel = GetTimePerPixel();
    if (!(perPixel > 0.0))
        return;
    const juce::Colour base = InvertColours() ? colours.data : colours.body;
    g.setColour(base.contrasting(0.55f).withAlpha(0.35f));
    auto fill = [&g](const juce::Point<float>(&p)[3]) {
        juce::Path path;
        path.addTriangle(p[0], p[1], p[2]);
        g.fillPath(path);
    };
    if (fadeInMs > 0)
    {
        const TFadeTriangles t = FadeInTriangles(rect, fadeInMs, perPixel);
        fill(t.a);
        fill(t.b);
    }
    if (fadeOutMs > 0)
    {
        const TFadeTriangles t = FadeOutTriangles(rect, fadeOutMs, perPixel);
        fill(t.a);
        fill(t.b);
    }
}

// ---- loop repetitions and painting ----

int CClip::GetLoopPointPixels(std::vector<int>& list, const juce::Rectangle<int>& visible)
{
    const int count = GetNumLoopPoints();
    list.clear();
    if (count < 1)
        return 0;
    const bool inBeats = GetObeyTempoMap();
    return ComputeLoopPointPixels(
        count, GetWidth(), GetTimePerPixel(), [this, inBeats](int m) { return GetLoopPoint(m, inBeats); },
        visible.getX(), visible.getRight(), list);
}

void CClip::paint(juce::Graphics& g)
{
    const int width = GetWidth();
    const int height = GetHeight();
    const float radius = width >= 24 ? 6.0f : 1.0f;
    const float top = 8.5f;
    const juce::Rectangle<int> visible = GetLocalRectAlt();
    std::vector<int> loops;
    GetLoopPointPixels(loops, visible);
    const auto pieces = ClipBodyPieces(loops, width);
    auto pieceRect = [&](const std::pair<int, int>& piece) {
        return juce::Rectangle<float>(static_cast<float>(piece.first), top,
                                      static_cast<float>(piece.second - piece.first), height - top);
    };

    g.setColour(colours.body);
    for (const auto& piece : pieces)
        g.fillRoundedRectangle(pieceRect(piece), radius);

    if (width >= 2)
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(2, 0, std::max(width - 4 - 2, 1), height);
        PaintData(visible, g);
    }

    if (IsShownInDetails())
    {
        const char* iconName = InvertColours() ? "clip-editor-inverted-icon" : "clip-editor-icon";
        if (juce::Drawable* icon = SharedImage(iconName))
            icon->drawAt(g, static_cast<float>(std::max(visible.getX() + 1, 2)), 18.0f, 1.0f);
    }

    if (editMode == kEditSplit && splitLineX >= 0)
    {
        g.setColour(skinColours.splitLine);
        g.fillRect(splitLineX, 0, 1, height);
    }

    g.setColour(colours.outline);
    for (const auto& piece : pieces)
        g.drawRoundedRectangle(pieceRect(piece).reduced(0.5f), radius, 1.0f);

    g.setColour(recording ? skinColours.recordingBody : colours.title);
    g.fillRect(0, 0, width, kClipTitleHeight);
    g.setColour(colours.outline.withMultipliedAlpha(0.5f));
    g.drawRect(0, 0, width, kClipTitleHeight, 1);
}

bool CClip::GetTooltipText(POINT point, char* buffer)
{
    if (buffer == nullptr)
        return false;
    buffer[0] = '\0';
    if (editMode == kEditEnvelope)
    {
        if (HasEnvelopes() && envelopeEditor != nullptr && envelopeEditor->GetShownEnvelope() != nullptr)
            return envelopeEditor->GetTooltipText(point, buffer);
        return false;
    }
    if (editMode == kEditMove && caption != nullptr)
    {
        const int textWidth = juce::roundToInt(caption->GetFont().getStringWidthFloat(captionText));
        if (textWidth > GetWidth() - caption->GetX())
        {
            const juce::String text = captionText;
            std::strncpy(buffer, text.toRawUTF8(), 1023);
            buffer[1023] = '\0';
            return true;
        }
    }
    return false;
}

// ---- colour commands ----

void CClip::UseTrackColor(bool withUndo, bool newUndoSet)
{
    if (track == nullptr || useTrackColour)
        return;
    if (withUndo)
    {
        if (newUndoSet)
            NewUndoSet(TrackUndoManager(), "UNDO_clipColor");
        SaveUndoState();
    }
    useTrackColour = true;
    if (IsShownInDetails() && ClipViews().project != nullptr)
        ClipViews().project->RefreshViews();
    if (!recording)
        UpdateColours();
    if (withUndo)
        AddUndo(false, nullptr, false);
}

void CClip::SetColorIndex(juce::Colour colour, bool withUndo, bool newUndoSet)
{
    if (withUndo)
    {
        if (newUndoSet)
            NewUndoSet(TrackUndoManager(), "UNDO_clipColor");
        SaveUndoState();
    }
    colourIndex = GetPaletteIndex(colour);
    useTrackColour = false;
    if (IsShownInDetails() && ClipViews().project != nullptr)
        ClipViews().project->RefreshViews();
    if (!recording)
        UpdateColours();
    if (withUndo)
        AddUndo(false, nullptr, false);
}

// ---- title-bar buttons ----

void CClip::UnlinkWithUndo(const char* undoKey)
{
    NewUndoSet(TrackUndoManager(), undoKey);
    SaveUndoState();
    SetGroup(0);
    AddUndo(false, nullptr, false);
    if (IClipEditProject* project = ClipViews().project)
    {
        project->SelectClipAlone(*this, true);
        project->RefreshClipGroups();
    }
}

void CClip::HandleTitleButton(int id)
{
    IClipEditProject* project = ClipViews().project;
    switch (id)
    {
    case kClipLoopButtonID:
    {
        const double loops = std::floor(GetNumLoops() + 0.0001) + 1.0;
        NewUndoSet(TrackUndoManager(), "UNDO_LoopClip");
        SetLengthInLoops(loops, true);
        if (project != nullptr)
        {
            project->UpdateAutoCrossfades(track, GetTempoAdjustedStart(), GetTempoAdjustedEnd());
            project->SelectClipAlone(*this, true);
            project->RefreshViews();
        }
        return;
    }
    case kClipUnlinkButtonID:
        UnlinkWithUndo("UNDO_UnlinkClips");
        return;
    case kClipMuteButtonID:
        if (project != nullptr)
        {
            if (!selected)
                project->SelectClipAlone(*this, true);
            project->MuteSelectedClips(!IsMuted());
        }
        return;
    default:
        return;
    }
}
