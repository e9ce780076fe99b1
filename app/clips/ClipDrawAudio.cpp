// How an audio clip shows itself: its caption words, tooltips while resizing,
// its envelope editor's size, clicks, and the drawing of its waveform,
// fades, quick-fade marks, snap point and play cursor.
#include "AudioClipServices.h"
#include "CAudioClip.h"
#include "ClipServices.h"
#include "ClipViewServices.h"

#include "text/GuiUtilities.h"
#include "imagetools/CImageManager.h"
#include "skin/ToolkitSettings.h"
#include "fileutil/CFileObj.h"
#include "fileutil/Log.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/NewPeaks.h"
#include "tonehub/tempo/CEnvelope.h"
#include "tonehub/tempo/TempoMap.h"
#include "windows/KYRGuiWindowBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kMaxWordChars = 128;
constexpr juce::uint32 kExistsCacheMs = 1000;

TempoMap* DrawTempoMap()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->GetTempoMap() : nullptr;
}

juce::String Word(const char* key)
{
    return GetLocalString(key).substring(0, kMaxWordChars);
}

CClipAudioBuffer* BufferOf(CPCMSound* sound)
{
    return sound != nullptr ? dynamic_cast<CClipAudioBuffer*>(sound->GetClipBuffer()) : nullptr;
}

int SoundChannels(CPCMSound* sound)
{
    tWAVEFORMATEX format{};
    if (sound == nullptr || sound->GetFormat(&format) == 0)
        return 0;
    return format.nChannels;
}
}

// ---- caption and tooltip ----

void CAudioClip::UpdateTextDisplay()
{
    juce::String text = juce::String::fromUTF8(GetClipName());
    if (sound == nullptr)
    {
        Log("ERROR: UpdateTextDisplay called on CAudioClip with no snd object.");
        return;
    }
    ShowUnlinkButton(GetGroup() != 0);
    CClipAudioBuffer* buffer = BufferOf(sound);
    if (SoundChannels(sound) == 2 && !IsRecording() && buffer != nullptr)
    {
        const LONG channels = buffer->GetChannelFlags();
        if (channels == 1)
            text << " " << Word("Clip_TT_LeftChannel");
        else if (channels == 2)
            text << " " << Word("Clip_TT_RightChannel");
        switch (buffer->GetInvertPhase())
        {
        case 1: text << " " << Word("Clip_TT_LeftPhaseInvert"); break;
        case 2: text << " " << Word("Clip_TT_RightPhaseInvert"); break;
        case 3: text << " " << Word("Clip_TT_BothPhaseInvert"); break;
        default: break;
        }
        if (buffer->IsVocalReducerOn())
            text << " " << Word("Clip_TT_VocalReducer");
    }
    if (IsLocked() && !IsRecording())
        text << " " << Word("Clip_TT_Locked");
    if (IsMuted())
        text << " " << Word("Clip_TT_Muted");
    if (normalized)
        text << " " << Word("Clip_TT_Normalized");
    if (GetGroup() != 0)
        text << " " << Word("Clip_TT_Grouped");
    SetCaptionText(text);
    LayoutTitleBar(GetWidth());
}

bool CAudioClip::GetTooltipText(POINT point, char* buffer)
{
    if (CClip::GetTooltipText(point, buffer))
        return true;
    if (buffer == nullptr)
        return false;
    if (IsMediaMissing())
    {
        const juce::String text = (GetLocalString("Clip_TT_MissingMedia") + " " +
                                   juce::String::fromUTF8(missing->path.c_str())).substring(0, 1023);
        std::strncpy(buffer, text.toRawUTF8(), 1023);
        buffer[1023] = '\0';
        return true;
    }
    const char* key = nullptr;
    if (editMode == kEditTrimStart || editMode == kEditTrimEnd)
        key = "Clip_TT_Resize";
    else if (editMode == kEditStretchStart || editMode == kEditStretchEnd)
        key = "Clip_TT_Stretch";
    if (key == nullptr)
        return false;
    const juce::String text = GetLocalString(key).substring(0, 1023);
    std::strncpy(buffer, text.toRawUTF8(), 1023);
    buffer[1023] = '\0';
    return true;
}

// ---- size ----

void CAudioClip::SetClipSize(int width, int height, bool flag)
{
    if (GetSlot() != nullptr)
        width = GetSlot()->GetWidth() - 4;
    CClip::SetClipSize(width, height, flag);
    IClipEnvelopeEditor* editor = GetEnvelopeEditor();
    if (editor == nullptr || IsRecording())
        return;
    if (GetWidth() < kEnvelopeMinWidth || GetHeight() - kClipTitleHeight < kEnvelopeMinBodyHeight)
        editor->SetVisible(false);
    else
    {
        CEnvelope* shown = GetEnvelope(shownEnvelopeType);
        if (shown == nullptr || !shown->IsDefault())
            editor->SetVisible(true);
    }
    LayoutEnvelopeEditor(GetWidth() * GetTimePerPixel(), GetHeight(), false);
}

// ---- clicks ----

bool CAudioClip::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    if (GetWindow() == nullptr && !pressed && code != kGuiMouseLeftDown && code != kGuiMouseLeftDoubleClick
        && code != kGuiMouseRightUp)
        return false;
    if (CClip::OnMouse(code, point, keyFlags, event))
        return true;
    IClipEditProject* project = ClipViews().project;
    if (code == kGuiMouseLeftDoubleClick)
    {
        // A placeholder asks where its file went and takes it when found.
        if (IsMediaMissing() && AudioClips().missingSounds != nullptr)
        {
            char found[1024] = {};
            const std::string path = missing->path;
            if (AudioClips().missingSounds->FindSound(path.c_str(), found, sizeof found) && found[0] != '\0')
                RelocateMissingMedia(found);
            return true;
        }
        if (project != nullptr)
        {
            if (!IsSelected())
                project->SelectClip(*this, false);
            project->ShowSoundTab(*this);
        }
        return true;
    }
    if (code == kGuiMouseRightUp)
    {
        if (IsRecording())
            return true;
        if (project != nullptr && !IsSelected())
            project->SelectClipAlone(*this, true);
        ShowContextMenu();
        return true;
    }
    return false;
}

// ---- drawing ----

bool CAudioClip::SoundFileExists()
{
    const char* path = GetFilePath();
    if (path == nullptr || *path == '\0')
        return false;
    const juce::String current = juce::String::fromUTF8(path);
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    if (current != existsPath || now - existsAskedAt > kExistsCacheMs)
    {
        existsPath = current;
        existsAnswer = DoesFileExist(path) != 0;
        existsAskedAt = now;
    }
    return existsAnswer;
}

bool CAudioClip::ShowsStereo()
{
    if (sound == nullptr)
        return false;
    NewPeaks* peaks = sound->GetNewPeaks();
    if (peaks == nullptr)
        return false;
    CClipAudioBuffer* buffer = BufferOf(sound);
    if (buffer != nullptr && (buffer->GetChannelFlags() == 1 || buffer->GetChannelFlags() == 2))
        return false;
    return peaks->IsStereo();
}

void CAudioClip::PaintQuickFadeMarkers(juce::Graphics& g, const juce::Rectangle<int>& rect)
{
    if (sound == nullptr || rect.getWidth() < 14)
        return;
    const juce::Colour fill = GetColours().body.contrasting(0.7f);
    const juce::Colour outline = GetColours().body.brighter(0.4f);
    const float left = static_cast<float>(rect.getX());
    const float right = static_cast<float>(rect.getRight());
    const float top = static_cast<float>(rect.getY());
    auto draw = [&](juce::Point<float> a, juce::Point<float> b, juce::Point<float> c) {
        juce::Path path;
        path.addTriangle(a, b, c);
        g.setColour(fill);
        g.fillPath(path);
        g.setColour(outline);
        g.strokePath(path, juce::PathStrokeType(1.0f));
    };
    if (sound->UsingQuickFadeIn())
        draw({left, top}, {left + 7.0f, top}, {left, top + 7.0f});
    if (sound->UsingQuickFadeOut())
        draw({right, top}, {right - 7.0f, top}, {right, top + 7.0f});
}

void CAudioClip::PaintMissingMedia(juce::Graphics& g, const juce::Rectangle<int>& data)
{
    // Diagonal hatching over the body and the missing file's name.
    const juce::Colour colour = IsSelected() ? GetColours().selectedData : GetColours().data;
    juce::Graphics::ScopedSaveState saved(g);
    g.reduceClipRegion(data);
    g.setColour(colour.withMultipliedAlpha(0.35f));
    constexpr int kStripe = 8;
    for (int x = data.getX() - data.getHeight(); x < data.getRight(); x += kStripe)
        g.drawLine(static_cast<float>(x), static_cast<float>(data.getBottom()),
                   static_cast<float>(x + data.getHeight()), static_cast<float>(data.getY()), 1.0f);
    g.setColour(colour);
    g.setFont(juce::Font(11.0f));
    const juce::String text = GetLocalString("Clip_MissingMedia") + " " + NameFromPath(missing->path.c_str());
    g.drawText(text, data.reduced(4, 2), juce::Justification::centredLeft, true);
}

void CAudioClip::PaintData(const juce::Rectangle<int>& visibleRect, juce::Graphics& g)
{
    const juce::Rectangle<int> data(1, kClipTitleHeight, std::max(GetWidth() - 2, 0),
                                    std::max(GetHeight() - kClipTitleHeight - 1, 0));
    const juce::Rectangle<int> visible = data.getIntersection(visibleRect);
    if (visible.isEmpty())
        return;
    if (IsMediaMissing())
    {
        PaintMissingMedia(g, data);
        return;
    }
    const bool waveforms = ClipViews().preferences == nullptr || ClipViews().preferences->ShowWaveforms();
    if (waveforms)
    {
        const juce::Colour colour = IsSelected() ? GetColours().selectedData : GetColours().data;
        PaintWaveform(g, visible, data, GetTimePerPixel(), GetPlacement() == kClipOnTrack, true, true, 1.0f, &colour,
                      nullptr);
    }
    if (fadeInMs > 0 || fadeOutMs > 0)
        PaintFades(g, 0, data);
    const double perPixel = GetTimePerPixel();
    if (GetSnapOffset() > 0.0 && GetPlacement() == kClipOnTrack && perPixel > 0.0)
    {
        const double inClip = GetSnapOffsetInClip(0.0);
        double x = inClip / perPixel;
        if (GetObeyTempoMap())
            if (TempoMap* map = DrawTempoMap())
                x = (map->GetTempoAdjustedTime(GetAbsoluteOffset(false) + inClip) - GetTempoAdjustedStart()) / perPixel;
        const int px = static_cast<int>(x);
        if (px >= 0 && px >= visible.getX() && px < visible.getRight())
        {
            g.setColour(GetColours().body);
            g.fillRect(px, data.getY(), 1, data.getHeight());
        }
        if (gGuiToolkit.imageManager != nullptr)
            if (juce::Drawable* top = gGuiToolkit.imageManager->FindJuceImage("snap-top"))
                top->drawAt(g, static_cast<float>(px) - top->getWidth() / 2.0f, static_cast<float>(data.getY()), 1.0f);
    }
    if (sound != nullptr && (sound->UsingQuickFadeIn() || sound->UsingQuickFadeOut()))
        PaintQuickFadeMarkers(g, data);
    if (playCursorX >= 1)
    {
        const juce::Rectangle<int> line(playCursorX, 1, 1, std::max(GetHeight() - 2, 0));
        const juce::Rectangle<int> shown = line.getIntersection(visibleRect);
        if (!shown.isEmpty())
        {
            g.setColour(GetSkinColours().playCursor);
            g.fillRect(shown);
        }
    }
}

void CAudioClip::PaintWaveform(juce::Graphics& g, const juce::Rectangle<int>& visibleRect,
                               const juce::Rectangle<int>& bodyRect, double T, bool onTrack, bool withLoops,
                               bool fromCrop, float scale, const juce::Colour* colour, const POINT* origin)
{
    if (reparsing || sound == nullptr || !(T > 0.0) || !SoundFileExists())
        return;
    NewPeaks* peaks = sound->GetNewPeaks();
    if (peaks == nullptr || peaks->NumPeaks() == 0)
        return;

    // The span drawn, aligned to device pixels at fractional scales.
    const float s = juce::Desktop::getInstance().getGlobalScaleFactor();
    juce::Rectangle<int> span = visibleRect.getIntersection(bodyRect);
    juce::Graphics::ScopedSaveState state(g);
    if (s != 1.0f && s != 2.0f)
    {
        span = span.withLeft(std::max(span.getX() - 2, bodyRect.getX())).withRight(span.getRight() + 2);
        double x = span.getX() + (origin != nullptr ? origin->x : GetAbsX());
        if (origin == nullptr && x < 1.0)
            x = 0.0;
        const double fraction = x * s - std::floor(x * s);
        g.addTransform(juce::AffineTransform::translation(static_cast<float>(-fraction / s), 0.0f));
    }
    else if (IsSelected())
        span = span.withLeft(std::max(span.getX() - 1, bodyRect.getX()))
                   .withRight(std::min(span.getRight() + 1, bodyRect.getRight()));
    if (span.isEmpty())
        return;

    if (sound->GetUseWarpMarkers() && sound->NumWarpMarkers() > 1 && span.getX() != bodyRect.getX())
    {
        WarpMarker marker{};
        const DWORD id = sound->GetWarpMarkerAtWarpTime((span.getX() - bodyRect.getX()) * T, true);
        if (sound->GetWarpMarkerInfoByID(static_cast<int>(id), &marker))
            span = span.withLeft(std::max(bodyRect.getX(),
                                          bodyRect.getX() + static_cast<int>(marker.warpedTime / T) - 1));
    }

    const juce::Colour waveColour = colour != nullptr ? *colour : GetColours().data;
    const int bodyHeight = bodyRect.getHeight() + (GetSlot() != nullptr ? 3 : 0);
    const bool stereo = ShowsStereo() && bodyHeight > 29;
    const int channels = stereo ? 2 : 1;
    const int channelHeight = bodyRect.getHeight() / channels;
    PEAK_CHANNELS chosen = PEAK_CHANNELS_MAX;
    if (CClipAudioBuffer* buffer = BufferOf(sound))
    {
        if (buffer->GetChannelFlags() == 1)
            chosen = PEAK_CHANNELS_LEFT;
        else if (buffer->GetChannelFlags() == 2)
            chosen = PEAK_CHANNELS_RIGHT;
    }
    g.setColour(waveColour);
    for (int c = 0; c < channels; ++c)
        g.fillRect(span.getX(), bodyRect.getY() + c * channelHeight + channelHeight / 2, span.getWidth(), 1);

    const bool loops = withLoops && !IsRecording();
    const double loopStart = sound->GetLoopStart();
    const double loopEnd = sound->GetLoopEnd();
    if (loops)
    {
        if (loopEnd - loopStart < 1.0)
            return;
        peaks->SetLoopStart(loopStart);
        peaks->SetLoopEnd(loopEnd);
    }
    double gain = sound->GetNormalizeVolume();
    if (gain == 0.0)
        gain = 1.0;
    const double crop = fromCrop ? sound->RealTimeToSoundTime(GetVirtualTimeStart()) : 0.0;

    struct Section
    {
        int left;
        int right;
        double rate;
        double start;
    };
    std::vector<Section> sections;
    const double offsetMs = (span.getX() - bodyRect.getX()) * T;
    if (onTrack)
    {
        CMyArrayList* changes = sound->GetRateChanges();
        const int count = changes != nullptr ? changes->NumNodes() : 0;
        if (count < 2)
        {
            double rate = 1.0;
            if (count == 1)
                rate = static_cast<RateChangeEntry*>(changes->Index(0))->rate;
            double real = offsetMs;
            if (GetObeyTempoMap())
                if (TempoMap* map = DrawTempoMap())
                    real = map->GetRealTime(GetTempoAdjustedStart() + offsetMs) - GetAbsoluteOffset(false);
            sections.push_back({span.getX(), span.getRight(), rate, sound->RealTimeToSoundTime(real) + crop});
        }
        else
        {
            for (int i = 0; i < count; ++i)
            {
                const auto* entry = static_cast<RateChangeEntry*>(changes->Index(i));
                const auto* next = i + 1 < count ? static_cast<RateChangeEntry*>(changes->Index(i + 1)) : nullptr;
                auto pixelOf = [&](const RateChangeEntry* e) {
                    const double px = e->offset / T;
                    return bodyRect.getX() + (s == 1.0f ? static_cast<int>(std::lround(px))
                                                        : static_cast<int>(px) / 4 * 4);
                };
                const int left = std::max(pixelOf(entry), span.getX());
                const int right = std::min(next != nullptr ? pixelOf(next) : span.getRight(), span.getRight());
                if (right <= left)
                    continue;
                const double startMs = sound->RealTimeToSoundTime(entry->offset) + crop
                                       + (left - pixelOf(entry)) * T / (entry->rate > 0.0 ? entry->rate : 1.0);
                sections.push_back({left, right, entry->rate > 0.0 ? entry->rate : 1.0, startMs});
            }
        }
    }
    else
        sections.push_back({span.getX(), span.getRight(), 1.0, span.getX() * T + crop});

    const int extentHeight = static_cast<int>(channelHeight * scale);
    for (const Section& section : sections)
    {
        peaks->SetScale((T / section.rate) / s);
        const int columns = static_cast<int>((section.right - section.left) * s + 0.5);
        if (columns <= 0)
            continue;
        double start = section.start;
        if (loops && start >= loopEnd)
            start = loopStart + std::fmod(start - loopStart, loopEnd - loopStart);
        peaks->Seek(start);
        const BYTE* values = channels == 2 ? peaks->ReadStereoPeaks(columns, loops)
                                           : peaks->ReadPeaks(columns, loops, chosen);
        if (values == nullptr)
            continue;
        for (int i = 0; i < columns; ++i)
        {
            const float x = section.left + i / s;
            for (int c = 0; c < channels; ++c)
            {
                const int p = values[channels == 2 ? 2 * i + c : i];
                const float extent = static_cast<float>(p * gain * extentHeight / 510.0);
                const float centre = bodyRect.getY() + c * channelHeight + channelHeight / 2.0f;
                const float top = std::max(centre - extent, static_cast<float>(visibleRect.getY()));
                const float bottom = std::min(centre + extent, static_cast<float>(visibleRect.getBottom()));
                if (bottom <= top)
                    continue;
                if (s == 1.0f || s == 2.0f)
                    g.fillRect(std::floor(x), top, 1.0f, bottom - top);
                else
                    g.fillRect(x, top, 1.0f / s, bottom - top);
            }
        }
    }
}
