// The header strip of an automation lane in the track-header column: the
// splitter image, a triangle in the track's colour, the lane resize from the
// top six rows (notification 1015) and the lane's selection and context menu
// (1013). Other presses and drags go to the header mouse handler of the
// arrangement (track resize and move), reached through IHeaderMouseHandler.
#pragma once

#include "utilities/Observable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class CAutomationLane;
class CTrack;

// Data of notification 1013 from a lane header or body.
struct TLaneSelectRecord
{
    std::int32_t trackID = 0;
    std::int32_t modifiers = 0;
    std::uint8_t flagA = 0;
    std::uint8_t gesture = 0;
    std::uint8_t released = 0;
    std::uint8_t pad = 0;
    std::int32_t laneIndex = -1;
};

// Data of notification 1015.
struct TLaneResizeRecord
{
    juce::Component* header = nullptr;
    std::int32_t dy = 0;
    std::int32_t startHeight = 0;
    std::int32_t reserved = 0;
    std::uint8_t finished = 0;
};

// The arrangement's handling of presses and drags on track and lane headers
// (bottom-edge resize, moving tracks). None: the header ignores them.
class IHeaderMouseHandler
{
public:
    virtual bool HandleHeaderMouse(juce::Component& header, CTrack& track, int kind, juce::Point<int> pt,
                                   int modifiers, bool laneHeader) = 0;
    // The track's lane context menu at a screen position.
    virtual void ShowAutomationLaneMenu(CTrack& track, int laneIndex, juce::Point<int> screen) = 0;

protected:
    ~IHeaderMouseHandler() = default;
};
IHeaderMouseHandler*& HeaderMouseHandler();

class CAutomationHeader : public juce::Component, public Observable
{
public:
    explicit CAutomationHeader(CAutomationLane* lane);
    ~CAutomationHeader() override;

    void paint(juce::Graphics& g) override;
    // Toolkit event kinds (0 move, 2 exit, 3 press, 4 release, 7 right release); true when consumed.
    bool OnMouse(int kind, juce::Point<int> pt, int modifiers, juce::Point<int> absolute);
    void Show(bool withChildren);
    void SetBorderFlags(int flags);

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    bool IsInResizeZone() const { return inResizeZone; }
    // Vertical scroll of the track list added to absolute positions.
    int verticalScroll = 0;

private:
    int LaneIndex() const;
    void RepaintSplitter(bool changed);

    CAutomationLane* lane;
    juce::Point<int> dragStart;
    bool inResizeZone = false;
    bool capturing = false;
    int startHeight = 0;
    int borderFlags = 0;
    std::unique_ptr<juce::Drawable> splitter;
};
