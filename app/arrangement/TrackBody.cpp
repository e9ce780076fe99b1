#include "TrackBody.h"

#include "ResizeMoveHelper.h"
#include "TrackViewServices.h"

#include "CLane.h"
#include "CTrack.h"

#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr std::intptr_t kBandBegins = 0x10001;
}

CTrackBody::CTrackBody(CTrack& owner)
    : GuiTexturePanel(gGuiToolkit.imageManager, &GetGlobalSkin(), kBodyWidth, 50),
      CBorderDrawer(CBorderDrawer::kTrackBody),
      track(owner)
{
    setName("Track Body");
    SetName("Track Body");
    CSkin& skin = GetGlobalSkin();
    if (skin.IsLoaded())
        laneLineColour = skin.ReadColour("track-lane-border", "solid color", laneLineColour);
}

CTrackBody::~CTrackBody() { overlay.reset(); }

juce::String CTrackBody::ChannelLabel(int channel)
{
    if (channel < 0)
        return {};
    char abbreviation[64] = {};
    MyLoadString("ChannelAbrev", abbreviation, sizeof abbreviation);
    char text[96] = {};
    std::snprintf(text, sizeof text, "%s %02d", abbreviation, channel + 1);
    return juce::String::fromUTF8(text);
}

void CTrackBody::paint(juce::Graphics& g)
{
    GuiTexturePanel::paint(g);
    const juce::Rectangle<int> clip = g.getClipBounds();
    const juce::Rectangle<int> local = getLocalBounds();
    if (ITrackViewHost* host = TrackViewHost())
        host->DrawGrid(g, juce::Rectangle<int>(clip.getX(), local.getY(), clip.getWidth(), local.getHeight()));
    Draw(*this, g);

    const int lanes = track.GetLaneCount();
    for (int i = 0; i < lanes; ++i)
    {
        const CLane* lane = track.GetLane(i);
        if (lane == nullptr)
            continue;
        if (i < lanes - 1)
        {
            g.setColour(laneLineColour);
            g.drawHorizontalLine(lane->bottom, static_cast<float>(clip.getX()), static_cast<float>(clip.getRight()));
        }
        if (lane->midiChannel == -1)
            continue;
        const juce::Rectangle<int> labelArea =
            juce::Rectangle<int>(5, lane->top, 75, lane->Height()).getIntersection(local);
        if (labelArea.getWidth() <= 0 || labelArea.getHeight() <= 0)
            continue;
        g.setColour(labelColour);
        g.setFont(labelFont);
        const int baseline =
            lane->top + lane->Height() / 2 + static_cast<int>(std::lround(labelFont.getHeight() / 2.0f));
        g.drawSingleLineText(ChannelLabel(lane->midiChannel), 5, baseline);
    }
}

void CTrackBody::SetSize(int width, int height)
{
    GuiTexturePanel::SetSize(width, height);
    if (overlay != nullptr)
        overlay->SetSize(width, height);
}

void CTrackBody::ShowOverlay(const char* skinElement)
{
    // A skin without the texture shows the body as it is.
    if (skinElement == nullptr || !GetGlobalSkin().ElementNamesFile(skinElement))
    {
        RemoveOverlay();
        return;
    }
    if (overlay == nullptr)
    {
        overlay = std::make_unique<GuiTexturePanel>(gGuiToolkit.imageManager, &GetGlobalSkin(), getWidth(), getHeight());
        overlay->SetTransparent(true);
        overlay->setInterceptsMouseClicks(false, false);
        AddFloatingChild(overlay.get(), 0, 0);
    }
    overlay->SetSkinElement(skinElement);
    overlay->Show();
}

void CTrackBody::RemoveOverlay()
{
    if (overlay != nullptr)
        RemoveChild(overlay.get(), false);
    overlay.reset();
}

POINT CTrackBody::ContentPoint(POINT point) const
{
    if (const ITrackViewHost* host = TrackViewHost())
    {
        point.x += host->GetHorizontalScroll();
        point.y += host->GetHeaderColumnScroll();
    }
    return point;
}

bool CTrackBody::Captured() const { return pressed; }

bool CTrackBody::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& /*event*/)
{
    ITrackViewHost* host = TrackViewHost();
    if (host != nullptr)
        host->SuspendSnapForModifiers(keyFlags);

    auto sendClick = [this, keyFlags]() {
        TrackClickNotice notice;
        notice.keyFlags = keyFlags;
        SendNotification(1013, &notice);
    };
    auto sendCaret = [this, point](int flags) {
        TrackCaretNotice caret;
        caret.x = std::max(static_cast<int>(point.x), 0);
        caret.lane = track.LaneIndexAtY(point.y + getY());
        caret.flags = flags;
        SendNotification(1029, &caret);
    };

    switch (code)
    {
    case kGuiMouseLeftDown:
        pressPoint = ContentPoint(point);
        SetCapture();
        pressed = true;
        moveAnnounced = false;
        rubberBand = false;
        return true;
    case kGuiMouseMove:
    {
        if (!Captured())
        {
            ApplyCursor(LoadCursorA(nullptr, IDC_ARROW));
            return false;
        }
        const POINT now = ContentPoint(point);
        if (!rubberBand && std::abs(now.x - pressPoint.x) < kBandThreshold &&
            std::abs(now.y - pressPoint.y) < kBandThreshold)
            return true;
        bool first = false;
        if (!rubberBand)
        {
            first = true;
            if (host != nullptr)
                host->SelectInRect(1, pressPoint.x, pressPoint.y, 0, 0, keyFlags, false);
        }
        if (host != nullptr)
        {
            const int left = std::min(pressPoint.x, now.x);
            const int top = std::min(pressPoint.y, now.y);
            host->SelectInRect(2, left, top, std::abs(now.x - pressPoint.x), std::abs(now.y - pressPoint.y), keyFlags,
                               first);
        }
        rubberBand = true;
        if (!moveAnnounced)
        {
            moveAnnounced = true;
            SendNotification(1023, reinterpret_cast<void*>(kBandBegins));
        }
        return true;
    }
    case kGuiMouseLeftUp:
    {
        if (!pressed)
            return true;
        ReleaseCapture();
        pressed = false;
        const bool selectedSomething = rubberBand && host != nullptr && host->SelectInRect(3, 0, 0, 0, 0, keyFlags, false);
        if (!selectedSomething)
        {
            sendClick();
            sendCaret(0);
            const bool keepsSelection = (keyFlags & (kGuiKeyShift | kGuiKeyCtrl)) != 0;
            if (!keepsSelection && host != nullptr && !host->IsSelectionRectShown() && host->HasSelectedClipsOrRange())
                SendNotification(1024, nullptr);
        }
        SendNotification(1023, nullptr);
        if (host != nullptr)
            host->ClearExtraSnapPoint();
        rubberBand = false;
        return true;
    }
    case kGuiMouseLeftDoubleClick:
        SendNotification(1028, nullptr);
        return true;
    case kGuiMouseRightUp:
    {
        sendClick();
        sendCaret(1);
        const juce::Point<int> screen = localPointToGlobal(juce::Point<int>(point.x, point.y));
        POINT at{screen.x, screen.y};
        SendNotification(1044, &at);
        return true;
    }
    case kGuiMouseEnter:
    case kGuiMouseExit:
        return true;
    default:
        return false;
    }
}
