// One end of a clip's loop region in a clip editor: a small arrow at the top
// of the ruler with a line hanging down the editor. Dragged sideways it
// reports the new time with 1078 (phase 1 the first move, 2 later moves, 3
// the drop); an end flag keeps 100 after the loop start, a start flag 100
// before the loop end and never below 0. Editors with their own time axis
// derive and replace the time conversion.
#pragma once

#include "controls/KYRGuiControl.h"
#include "utilities/Observer.h"
#include "valuecontrols/ValueControlSupport.h"

#include <functional>

class IEditorClip;

constexpr int kNotifyLoopFlagMoved = 1078;

struct TLoopFlagNotification
{
    int phase;
    int controlId;
    double time;
};

class CLoopFlag : public KYRGuiControl, public Observer
{
public:
    static constexpr int kEditorZoomChanged = 1113;
    static constexpr double kMinimumLoopLength = 100.0;

    // kind 0: the loop start flag; any other: the loop end flag.
    CLoopFlag(int controlId, int height, int kind, const char* tooltipKey);
    ~CLoopFlag() override;

    virtual void SetTime(double time);
    virtual double GetLoopStart();
    virtual double GetLoopEnd();
    virtual int TimeToX(double time);
    virtual double XToTime(int x);
    void SetPixelsPerUnit(double pixelsPerUnit);

    double GetTime() const { return m_time; }
    void SetClip(IEditorClip* clip) { m_clip = clip; }
    IEditorClip* GetClip() const { return m_clip; }
    void SetScrollReference(KYRGuiObject* reference) { m_scrollReference = reference; }
    int GetKind() const { return m_kind; }
    int GetArrowWidth() const;
    int GetArrowHeight() const;

    bool hitTest(int x, int y) override;
    void paint(juce::Graphics& g) override;
    BYTE GetStyle() const override { return 0; }
    void Invalidate(const RECT* rect = nullptr) override;
    void InvalidateInParent() override;
    bool IsRectVisible(const RECT* rect) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool GetTooltipText(POINT point, char* buffer) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

protected:
    double m_time = 0.0;
    IEditorClip* m_clip = nullptr;
    double m_pixelsPerUnit = 1.0;

private:
    void MoveToTime(double time);
    int ScrollOffset() const;
    void Send(int phase, double time);
    // The arrow and the line strip, cut to the rectangle asked for.
    void ForEachStrip(const RECT* rect, const std::function<void(const RECT&)>& action) const;

    SkinDrawable m_arrow;
    int m_kind;
    KYRGuiObject* m_scrollReference = nullptr;
    bool m_moved = false;
    int m_pressX = 0;
    double m_draggedTime = 0.0;
    int m_dragPhase = 0;
    juce::Colour m_lineColour{0xFFFFFFFF};
    char m_tooltip[256] = {};
};
