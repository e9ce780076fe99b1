// The envelope editor laid over a clip: shows one of the clip's envelopes
// and edits it with the mouse (add, move, delete, bend, raise or lower a
// segment). Every point change is a CEnvPoint2Undo record and the clip is
// told which envelope changed.
#pragma once

#include "IClipEnvelopeHost.h"

#include "tonehub/tempo/CEnvelope.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TempoMap;

// Where the clip lies, saved when the clip chooses the envelope to show.
struct TClipEnvelopeGeometry
{
    double realStart = 0.0;     // ms, real time
    double adjustedStart = 0.0; // ms, tempo-adjusted
    double realEnd = 0.0;
    double adjustedEnd = 0.0;
    double referenceStart = 0.0; // where envelope times begin
    double msPerPixel = 10.0;   // the clip's time per pixel (tempo-adjusted)
    bool audio = true;
    bool followsTempo = false;
    double midiTempo = 120.0;
    double timeScale = 1.0;
};

// What lies under the mouse.
enum ClipEnvHitKind : int
{
    kClipHitPoint = 0,
    kClipHitRaise = 1,
    kClipHitSection = 2,
    kClipHitCurve = 3,
    kClipHitAdd = 4,
    kClipHitNothing = 5,
};

struct TClipEnvHit
{
    int kind = kClipHitNothing;
    int index = -1;
    juce::Point<int> grab;
};

class CGuiEnvelope : public juce::Component, private juce::Timer
{
public:
    CGuiEnvelope();
    ~CGuiEnvelope() override;

    void SetEnvelope(IClipEnvelopeHost* clip, CEnvelope* envelope, int type, const TClipEnvelopeGeometry& geometry);
    CEnvelope* GetEnvelope() const { return envelope; }
    int GetEnvelopeType() const { return envelopeType; }
    // Tests map through their own tempo map.
    void SetTempoMapOverride(TempoMap* map) { tempoMapOverride = map; }

    // ---- times and heights ----
    double DisplayToEnvelopeTime(double offset) const;
    double EnvelopeToDisplayTime(double offset) const;
    double GetReferenceStart() const { return geometry.referenceStart; }
    double EnvelopeTimeAtX(int x) const;
    int XOfEnvelopeTime(double time) const;
    int ValueToY(double value) const;
    double YToValue(int y) const;
    int MarkerRow(double value) const;
    juce::Rectangle<int> GetPointRect(int index) const;
    // The snapped value for a height (default value, the neighbours of the
    // point being moved, semitones on the pitch envelope); false: none.
    bool SnapValue(int y, int kind, int index, double& value) const;

    // ---- point operations with undo ----
    int InsertPoint(const CEnvelopePoint& point, bool notifyClip);
    bool RemovePointByIndex(int index);
    bool EditPointByIndex(int index, const CEnvelopePoint& point);
    bool EditPointByIndex(int index, double time, double value);

    // ---- clip trims: the clip's geometry now against the one saved ----
    // Points cut off at the trimmed edge go (each with undo); with a moved
    // start every envelope is placed anew from the new reference start.
    void ApplyClipBoundsChange(const TClipEnvelopeGeometry& now, bool apply);
    const TClipEnvelopeGeometry& GetSavedGeometry() const { return geometry; }
    // Start trims: 1 begins one (times keep the saved reference start, mode
    // 2), 3 ends it by applying the change (mode 0); other modes are stored.
    void SetTimeBase(int mode, const TClipEnvelopeGeometry& now, bool apply);
    int GetTimeBase() const { return timeBase; }

    // ---- visibility: shown for an envelope that is not default on a clip
    // of at least 32 by 25 pixels (on hover also a default one), faded in
    // and out on a 20 ms timer ----
    void UpdateVisibility(bool clipHidesEnvelope);
    void UpdateVisibilityOnHover(bool clipHidesEnvelope, bool hovered);
    void FadeTo(bool show, bool loading);
    // One fade step (the timer's tick).
    void OnTimer();
    float GetOpacity() const { return opacity; }
    bool IsFading() const { return fading; }

    // ---- mouse (modifiers: 4 Shift, 8 Ctrl, 16 Alt) ----
    TClipEnvHit HitTestAt(juce::Point<int> p, int modifiers) const;
    bool Press(juce::Point<int> p, int modifiers);
    void Drag(juce::Point<int> p);
    void Release(juce::Point<int> p, int modifiers);
    int CursorFor(int kind, bool leftAlt) const;
    std::string FormatValue(double value) const;
    // The change of a raise or lower drag of r (a fraction of the height).
    std::string FormatRelativeChange(double r) const;

    // ---- what the clip drives ----
    // Forgets the hovered or grabbed point.
    void ClearSelectedPoint();
    // The modifier keys changed: the hover test runs again at the last
    // pointer position. The key is never consumed.
    bool HandleKey(int modifiers);
    // The tooltip at p while a point is hovered or grabbed; false: none.
    bool GetTooltipText(juce::Point<int> p, std::string& text) const;

    bool hitTest(int x, int y) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    int hitKind = kClipHitNothing;
    int pointIndex = -1;
    int hoverSegment = -1;
    bool buttonDown = false;
    bool inhibited = false;

private:
    void Record(int action, const CEnvelopePoint& before, const CEnvelopePoint& after);
    void RecordFor(int envelopeNumber, int action, const CEnvelopePoint& before, const CEnvelopePoint& after);
    // Moves a point to a new time (kept where it was when the time is taken).
    bool MovePoint(CEnvelope& env, int envelopeNumber, int index, double time);
    void Changed();
    int NextVisibleIndex(int index) const;
    void Hover(juce::Point<int> p, int modifiers);

    IClipEnvelopeHost* clip = nullptr;
    CEnvelope* envelope = nullptr;
    int envelopeType = 0;
    TClipEnvelopeGeometry geometry;
    TempoMap* tempoMapOverride = nullptr;
    CEnvelopePoint grabbed;
    juce::Point<int> pressAt;
    juce::Point<int> lastPointer;
    juce::Point<int> grabAt;
    int dx = 0, dy = 0;
    void timerCallback() override { OnTimer(); }
    bool SizeAllowsShowing() const;

    int timeBase = 0;
    float opacity = 0.0f;
    float targetOpacity = 0.0f;
    float fadeStep = 0.0f;
    bool fading = false;
    juce::Rectangle<float> curveBounds;
    juce::Point<int> curveAt;
};
