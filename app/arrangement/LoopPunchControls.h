// The loop and punch-in range controls of the ruler: a start and an end
// handle with lines down over the tracks, a named bar between them, shading
// over the tracks, drags with snapping, and undo of every change and of every
// show or hide. The range itself is the transport's SectionRange (atomic, so
// that any thread may set it); what touches windows runs on the message thread.
#pragma once

#include "object/KYRGuiObject.h"
#include "utilities/CUndoAtom.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class CTimeGrid;
class CUndoMgr;
class CSectionControl;

namespace transport
{
class SectionRange;
}

enum SectionNotification : int
{
    kNotifyHandleDropped = 1092,
    kNotifyRangeChanged = 1093,
    kNotifyRangeShown = 1094,
};

constexpr int kLoopSectionID = 1000;
constexpr int kPunchSectionID = 1001;
constexpr int kSectionTallest = 67108864; // 2^26: taller and wider than any arrangement

// Payload of 1092 and 1093.
struct TSectionChange
{
    void* object;
    double time; // real time
    int identifier;
};

// What the range controls ask of the arrangement.
class ISectionHost
{
public:
    virtual ~ISectionHost() = default;
    virtual CTimeGrid& GetRuler() = 0;
    // Holds the handles' lines and the shades; null while there is none.
    virtual KYRGuiObject* GetTrackBodyContainer() = 0;
    virtual int GetBodyScrollX() = 0;
    virtual int GetTrackPanelScrollY() = 0;
    virtual CUndoMgr& GetUndoManager() = 0;
    // Selects a time span on all tracks.
    virtual void SelectTimeSpan(double startReal, double endReal) = 0;
};

// The 2-pixel line a handle draws over the tracks.
class CSectionHandleBody : public KYRGuiObject
{
public:
    explicit CSectionHandleBody(juce::Colour colour);
    void paint(juce::Graphics& g) override;

private:
    juce::Colour m_colour;
};

class CSectionHandle : public KYRGuiObject, public Observable
{
public:
    enum Side
    {
        kStart = 0,
        kEnd = 1,
    };
    static constexpr int kHandleLayer = 2147483646;
    static constexpr int kBodyLayer = 360;

    CSectionHandle(int side, const char* keyPrefix, ISectionHost* host, CSectionControl* owner);
    ~CSectionHandle() override;

    virtual void ShowHandle();
    virtual void HideHandle();
    virtual double GetUnitsPerPixel();
    virtual double PixelToRealTime(int pixel, bool snap);
    virtual double PixelToTime(int pixel, bool snap);
    virtual int TimeToPixel(double time);
    virtual int GetScrollX();
    virtual int GetScrollY();

    // Takes the grip position: the handle goes to x minus the grip offset, its line to x.
    void SetPosition(int x, int y) override;
    int GetGrip() const { return m_grip; }
    int GetGripOffset() const;
    void SetLimits(int minX, int maxX)
    {
        m_minX = minX;
        m_maxX = maxX;
    }
    int GetMinX() const { return m_minX; }
    int GetMaxX() const { return m_maxX; }
    void SetLocked(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }
    bool IsDragging() const { return m_dragging; }
    bool IsHovering() const { return m_hovering; }
    int GetSide() const { return m_side; }
    const std::string& GetLabel() const { return m_label; }
    CSectionHandleBody* GetBody() { return m_body.get(); }

    void paint(juce::Graphics& g) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool GetTooltipText(POINT point, char* buffer) override;

private:
    int CandidateGrip(POINT point, bool& kept);

    int m_side;
    ISectionHost* m_host;
    CSectionControl* m_owner;
    std::string m_label;
    std::unique_ptr<CSectionHandleBody> m_body;
    juce::Colour m_colour;
    int m_grip = 0;
    int m_minX = 0;
    int m_maxX = kSectionTallest;
    bool m_dragging = false;
    bool m_hovering = false;
    bool m_locked = false;
    bool m_snap = true;
    int m_gripAtPress = 0;
    POINT m_pressPoint{0, 0};
};

class CSectionMiddle : public KYRGuiObject, public Observable
{
public:
    static constexpr int kBarHeight = 14;
    static constexpr int kBarLayer = 2147483645;

    CSectionMiddle(const std::string& name, ISectionHost* host, CSectionControl* owner);

    bool IsDragging() const { return m_dragging; }
    int GetWidthAtPress() const { return m_widthAtPress; }

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    // The drag as a movement of the pointer on the screen (for the mouse callbacks and tests).
    void BeginBarDrag();
    void DragBarBy(int screenDeltaX);
    void EndBarDrag(int screenDeltaX);

private:
    double BarTime(int x);

    std::string m_name;
    ISectionHost* m_host;
    CSectionControl* m_owner;
    juce::Colour m_fill, m_hoverText, m_outline;
    int m_xAtPress = 0, m_widthAtPress = 0, m_scrollAtPress = 0;
    bool m_pressed = false, m_dragging = false, m_hover = false;
};

class CSectionControl : public Observable, public Observer
{
public:
    // identifier 1000 loop ("SectionControlLoop"), 1001 punch ("PunchInControl").
    CSectionControl(int identifier, const char* keyPrefix, transport::SectionRange& range, ISectionHost& host);
    ~CSectionControl() override;

    bool SetRange(double start, double end, bool keepMinimumLength, bool recordUndo);
    void SetShown(bool show, bool recordUndo, bool newUndoSet);
    void Relayout();
    void FollowDrag(bool barDragged);

    double GetStart() const;
    double GetEnd() const;
    bool IsShown() const;
    int GetIdentifier() const { return m_identifier; }
    const std::string& GetName() const { return m_name; }
    double GetMinimumLength() const { return m_minimumLength; }
    bool IsActivated() const { return m_activated; }
    void ClearActivated() { m_activated = false; }
    void SetLocked(bool locked);
    bool IsLocked() const { return m_locked; }
    void SetRow(int row);
    void SetShading(bool outside, juce::Colour colour, int opacity);
    int GetShadeCount() const;
    KYRGuiObject* GetShade(int index) const;

    CSectionHandle& GetStartHandle() { return *m_startHandle; }
    CSectionHandle& GetEndHandle() { return *m_endHandle; }
    CSectionMiddle& GetMiddle() { return *m_middle; }
    ISectionHost& GetHost() { return m_host; }

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    // The living control of an identifier (undo records find theirs by it).
    static CSectionControl* FindControl(int identifier);

private:
    void RunOnMessageThread(std::function<void()> work);
    void ApplyShownOnMessageThread(bool show);
    void MakeShades();
    void DeleteShades();
    void LayoutShades(int startPixel, int endPixel);
    void SendRangeChanged();

    int m_identifier;
    std::string m_prefix;
    transport::SectionRange& m_range;
    ISectionHost& m_host;
    std::unique_ptr<KYRGuiObject> m_shades[2];
    int m_row = 0;
    std::unique_ptr<CSectionHandle> m_startHandle, m_endHandle;
    std::unique_ptr<CSectionMiddle> m_middle;
    double m_minimumLength = 20.0;
    bool m_locked = false;
    bool m_shadeOutside = true;
    juce::Colour m_shadeColour;
    int m_shadeOpacity = 150;
    std::atomic<bool> m_activated{false};
    std::string m_name;
    // Work posted to the message thread checks this before touching the control.
    std::shared_ptr<std::atomic<bool>> m_alive;
};

class CSectionUndo : public CUndoAtom
{
public:
    enum Kind
    {
        kRangeChange = 0,
        kShowHide = 1,
    };
    CSectionUndo(int kind, bool shown, double startBefore, double startAfter, double endBefore, double endAfter,
                 int identifier);
    CUndoAtom* Clone() override;
    void Apply(bool redo) override;

    int kind;
    bool shown;
    double startBefore, startAfter, endBefore, endAfter;
    // The control by its identifier: a record that outlives its control does nothing.
    int identifier;
};
