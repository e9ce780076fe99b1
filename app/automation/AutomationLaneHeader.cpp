#include "AutomationLaneHeader.h"

#include "AutomationLaneBody.h"
#include "CAutomationLane.h"

#include "CTrack.h"
#include "skin/CSkin.h"

namespace
{
constexpr int kResizeRows = 5;

} // namespace

IHeaderMouseHandler*& HeaderMouseHandler()
{
    static IHeaderMouseHandler* handler = nullptr;
    return handler;
}

CAutomationHeader::CAutomationHeader(CAutomationLane* owner) : lane(owner)
{
    setName("Auto Header");
    TSkinElement element;
    if (GetGlobalSkin().GetElement("track-header-splitter", element) && element.path[0] != '\0')
    {
        const juce::File file(juce::String::fromUTF8(element.path));
        if (file.existsAsFile())
            splitter = juce::Drawable::createFromImageFile(file);
    }
}

CAutomationHeader::~CAutomationHeader() = default;

int CAutomationHeader::LaneIndex() const
{
    return lane != nullptr ? lane->GetTrack().FindAutomationLaneIndex(lane->GetLaneID()) : -1;
}

void CAutomationHeader::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff2a2a2a));
    if (splitter != nullptr && splitter->getWidth() > 0)
        splitter->drawAt(g, 0.0f, 0.0f, 1.0f);
    const float h = static_cast<float>(getHeight());
    juce::Path triangle;
    triangle.addTriangle(2.0f, h - 21.0f, 2.0f, h - 7.0f, 16.0f, h - 7.0f);
    g.setColour(lane != nullptr ? lane->GetTrack().colour : juce::Colours::grey);
    g.fillPath(triangle);
    g.setColour(juce::Colour(0xff000000));
    g.strokePath(triangle, juce::PathStrokeType(1.0f));
    if (borderFlags != 0)
    {
        g.setColour(juce::Colour(0xff000000));
        g.drawHorizontalLine(getHeight() - 1, 0.0f, static_cast<float>(getWidth()));
    }
}

void CAutomationHeader::SetBorderFlags(int flags)
{
    if (flags != borderFlags)
        repaint();
    borderFlags = flags;
}

void CAutomationHeader::Show(bool withChildren)
{
    setVisible(true);
    if (withChildren && lane != nullptr)
        lane->HideUnusedControls();
}

void CAutomationHeader::RepaintSplitter(bool changed)
{
    if (changed && splitter != nullptr)
        repaint(0, 0, getWidth(), splitter->getHeight());
}

bool CAutomationHeader::OnMouse(int kind, juce::Point<int> pt, int modifiers, juce::Point<int> absolute)
{
    const juce::Point<int> scrolled(absolute.x, absolute.y + verticalScroll);
    bool consumed = false;
    switch (kind)
    {
    case 0:
    {
        const bool before = inResizeZone;
        if (!capturing)
            inResizeZone = pt.y <= kResizeRows;
        if (inResizeZone)
        {
            setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
            if (capturing)
            {
                TLaneResizeRecord record{this, scrolled.y - dragStart.y, startHeight, 0, 0};
                SendNotification(1015, &record);
            }
            consumed = true;
        }
        else
            setMouseCursor(juce::MouseCursor::NormalCursor);
        RepaintSplitter(before != inResizeZone);
        break;
    }
    case 2:
        if (!capturing)
        {
            const bool before = inResizeZone;
            inResizeZone = false;
            RepaintSplitter(before);
        }
        break;
    case 3:
        if (inResizeZone)
        {
            startHeight = getHeight();
            TLaneSelectRecord select;
            select.modifiers = modifiers;
            select.laneIndex = LaneIndex();
            SendNotification(1013, &select);
            dragStart = scrolled;
            capturing = true;
            setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
            return true;
        }
        break;
    case 4:
        if (inResizeZone)
        {
            TLaneResizeRecord record{this, scrolled.y - dragStart.y, startHeight, 0, 1};
            SendNotification(1015, &record);
            capturing = false;
            inResizeZone = pt.y <= kResizeRows;
            setMouseCursor(inResizeZone ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
            if (inResizeZone)
                return true;
        }
        break;
    case 7:
    {
        TLaneSelectRecord select;
        select.modifiers = modifiers;
        select.laneIndex = LaneIndex();
        SendNotification(1013, &select);
        if (IHeaderMouseHandler* handler = HeaderMouseHandler(); handler != nullptr && lane != nullptr)
            handler->ShowAutomationLaneMenu(lane->GetTrack(), select.laneIndex, absolute);
        return true;
    }
    default:
        return false;
    }
    if (consumed)
        return true;
    if (IHeaderMouseHandler* handler = HeaderMouseHandler(); handler != nullptr && lane != nullptr)
        return handler->HandleHeaderMouse(*this, lane->GetTrack(), kind, pt, modifiers, true);
    return false;
}

void CAutomationHeader::mouseMove(const juce::MouseEvent& e)
{
    OnMouse(0, e.getPosition(), LaneModifierFlags(e.mods), e.getScreenPosition());
}
void CAutomationHeader::mouseDrag(const juce::MouseEvent& e)
{
    OnMouse(0, e.getPosition(), LaneModifierFlags(e.mods), e.getScreenPosition());
}
void CAutomationHeader::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        OnMouse(3, e.getPosition(), LaneModifierFlags(e.mods), e.getScreenPosition());
}
void CAutomationHeader::mouseUp(const juce::MouseEvent& e)
{
    OnMouse(e.mods.isPopupMenu() ? 7 : 4, e.getPosition(), LaneModifierFlags(e.mods), e.getScreenPosition());
}
void CAutomationHeader::mouseExit(const juce::MouseEvent& e)
{
    OnMouse(2, e.getPosition(), LaneModifierFlags(e.mods), e.getScreenPosition());
}
