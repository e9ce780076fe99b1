// The translucent selection box of the time-based views: a selected range of
// time over a vertical span of rows. It never takes the mouse: its owner feeds
// it points and times, and it snaps them through SnapRange, lays itself out
// over the owner's content, paints itself and records its showing and hiding
// for undo.
#pragma once

#include "editorcontrols/SelectionHosts.h"
#include "object/KYRGuiObject.h"
#include "utilities/Observer.h"

class CSelRect : public KYRGuiObject, public Observer
{
public:
    static constexpr int kLayer = 10000001;
    static constexpr int kZoomChanged = 1038;        // data: time per pixel as an integer
    static constexpr int kEditorZoomChanged = 1113;  // data: pointer to a double

    CSelRect();
    ~CSelRect() override;

    virtual void SetFromPixelRect(RECT rect, bool snap);
    virtual void ExtendToPoint(POINT point, bool snap);
    virtual void SelectRange(double start, double end, int top, int bottom, bool snap);
    virtual void ExtendTo(double time, int y, bool snap);
    virtual void SetActive(bool active, bool addUndo);
    virtual double GetTimePerPixel() const { return m_timePerPixel; }
    virtual void SetAnchor(double time, int y);
    virtual void SnapRange(double* start, double* end, int* top, int* bottom) {}
    virtual bool UsesOwnSnapSetting() const { return false; }
    virtual int GetOwnSnapSetting() const { return 0; }

    void paint(juce::Graphics& g) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    bool IsActive() const { return m_active; }
    double GetStart() const { return m_start; }
    double GetEnd() const { return m_end; }
    int GetSelTop() const { return m_top; }
    int GetSelBottom() const { return m_bottom; }
    double GetAnchorTime() const { return m_anchorTime; }
    int GetAnchorY() const { return m_anchorY; }
    bool IsAnchored() const { return m_anchored; }
    void SetFocused(bool focused);
    bool IsFocused() const { return m_focused; }
    void SetAlternateLook(bool alternate);
    bool HasAlternateLook() const { return m_alternateLook; }
    // A zoom of 0 or less is ignored.
    void SetTimePerPixel(double timePerPixel);
    void SetProject(ISelRectProject* project) { m_project = project; }
    ISelRectProject* GetProject() const { return m_project; }
    // The fill and outline colours paint uses now.
    juce::Colour GetPaintFill() const;
    juce::Colour GetPaintOutline() const;

protected:
    // Lays the rectangle out at the pixels of start, end, top and bottom;
    // only the one-pixel edges of the old and new bounds are invalidated.
    void LayOutPixelRect(bool compareWithRectInParent);
    void InvalidateEdges();
    int ToPixel(double time) const;

    juce::Colour m_fill, m_outline, m_unfocusedFill, m_unfocusedOutline, m_altFill, m_altOutline;
    bool m_focused = true;
    int m_top = 0;
    int m_bottom = 0;
    double m_start = 0.0;
    double m_end = 0.0;
    double m_timePerPixel = 1.0;
    bool m_active = false;
    double m_anchorTime = 0.0;
    int m_anchorY = 0;
    bool m_anchored = false;
    bool m_alternateLook = false;
    ISelRectProject* m_project;
};

// The audio editor's selection: its zoom and its snapping; zoom notifications
// are ignored.
class CSelRectAudio : public CSelRect
{
public:
    static constexpr int kLayer = 5000;

    explicit CSelRectAudio(ISelRectAudioEditor* editor);
    ~CSelRectAudio() override;

    double GetTimePerPixel() const override;
    void SnapRange(double* start, double* end, int* top, int* bottom) override;
    void Notify(int message, void* data, Observable* from) override {}

private:
    ISelRectAudioEditor* m_editor;
};
