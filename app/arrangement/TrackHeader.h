// The left column of the arrangement: the column container that holds every
// shown track's header frame, the corner piece above it, a track's header
// frame (presses become clicks, resizes and moves through its
// ResizeMoveHelper) and the header panel the track places its controls on.
#pragma once

#include "ResizeMoveHelper.h"

#include "skin/GuiTexturePanel.h"
#include "utilities/Observable.h"
#include "valuecontrols/SimplePanels.h"

class CTrack;
class GuiTextPanel;

// The header column container ("track headers").
class TrackHeaderHeader : public GuiTexturePanel
{
public:
    TrackHeaderHeader(int width, int height);
    ~TrackHeaderHeader() override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
};

// The corner piece above the header column, beside the ruler.
class CTrackHeaderHeader : public CResizableGuiTexture
{
public:
    CTrackHeaderHeader();
    ~CTrackHeaderHeader() override;
    void paint(juce::Graphics& g) override;
};

// Which of the toolkit object's own mouse handlers an event goes to.
enum class ObjectMouseHandler
{
    move,
    drag,
    enter,
    exit,
    down,
    up,
    doubleClick
};

// Sends a juce mouse event to a toolkit object's own handler (KYRGuiObject's,
// never an override) as if it had happened on the object (the way frames take
// their children's presses).
void RelayMouseEvent(KYRGuiObject& target, const juce::MouseEvent& e, ObjectMouseHandler handler);
// The same for the target's own events as they are, with a flag set while a relayed one runs.
void RelayMouseEventFlagged(KYRGuiObject& target, bool& forwarding, const juce::MouseEvent& e,
                            ObjectMouseHandler handler);

class CTrackHeaderFrame : public KYRGuiObject, public ResizeMoveHelper
{
public:
    CTrackHeaderFrame(CTrack& track, int width);
    ~CTrackHeaderFrame() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;

    bool IsForwarding() const { return forwarding; }

private:
    void Relay(const juce::MouseEvent& e, ObjectMouseHandler handler, bool pressOrRelease);

    bool forwarding = false;
};

class CTrackHeader : public GuiTexturePanel, public Observable, public CBorderDrawer
{
public:
    CTrackHeader(CTrack& track, int width);
    ~CTrackHeader() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    juce::String getTooltip() override;

    // The header's name panel (its tooltip shows a truncated name in full).
    void SetNamePanel(GuiTextPanel* panel) { namePanel = panel; }
    void SetMeshShown(bool shown);
    bool IsMeshShown() const { return meshShown; }
    // The nesting the track colours its header by.
    void SetNested(bool nested) { isNested = nested; }
    bool IsNested() const { return isNested; }
    CTrack& GetTrack() const { return track; }
    static const juce::Drawable* SharedMesh();

private:
    bool IgnoresPressFrom(const juce::MouseEvent& e) const;
    void Relay(const juce::MouseEvent& e, ObjectMouseHandler handler);

    bool meshShown = true;
    bool forwarding = false;
    bool isNested = false;
    CTrack& track;
    GuiTextPanel* namePanel = nullptr;
};
