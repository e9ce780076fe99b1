#include "ClipEnvelopeEditor.h"

#include "AutomationLaneBody.h"

#include "CEnvPoint2Undo.h"
#include "CurveSplit.h"
#include "EnvPointValueText.h"

#include "UndoSets.h"
#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/QuadraticBezier.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kMarkerHalf = 3;

void OpenUndoSet(const char* key)
{
    char text[256] = {};
    MyLoadString(key, text, sizeof text);
    GetGlobalUndoManager().NextUndoSet(text);
}

} // namespace

CGuiEnvelope::CGuiEnvelope()
{
    setName("Gui Envelope");
    setOpaque(false);
    setInterceptsMouseClicks(true, false);
}

CGuiEnvelope::~CGuiEnvelope() = default;

void CGuiEnvelope::SetEnvelope(IClipEnvelopeHost* owner, CEnvelope* env, int type, const TClipEnvelopeGeometry& g)
{
    clip = owner;
    envelope = env;
    envelopeType = type;
    geometry = g;
    hitKind = kClipHitNothing;
    pointIndex = hoverSegment = -1;
    repaint();
}

// ---- times and heights ---------------------------------------------------------------

double CGuiEnvelope::DisplayToEnvelopeTime(double d) const
{
    TempoMap* map = TempoMapOrMixers(tempoMapOverride);
    if (geometry.audio)
    {
        if (geometry.followsTempo && map != nullptr)
            return map->GetRealTime(std::max(geometry.adjustedStart + d, 0.0)) - geometry.realStart;
        return d;
    }
    if (geometry.followsTempo)
        return d * geometry.midiTempo / 120.0;
    return d * geometry.timeScale;
}

double CGuiEnvelope::EnvelopeToDisplayTime(double t) const
{
    TempoMap* map = TempoMapOrMixers(tempoMapOverride);
    if (geometry.audio)
    {
        if (geometry.followsTempo && map != nullptr)
            return map->GetTempoAdjustedTime(geometry.realStart + t) - geometry.adjustedStart;
        return t;
    }
    if (geometry.followsTempo)
        return geometry.midiTempo > 0.0 ? t * 120.0 / geometry.midiTempo : t;
    return geometry.timeScale != 0.0 ? t / geometry.timeScale : t;
}

double CGuiEnvelope::EnvelopeTimeAtX(int x) const
{
    return geometry.referenceStart + DisplayToEnvelopeTime(x * geometry.msPerPixel);
}

int CGuiEnvelope::XOfEnvelopeTime(double time) const
{
    const double u = geometry.msPerPixel > 0.0 ? geometry.msPerPixel : 1.0;
    return static_cast<int>(EnvelopeToDisplayTime(time - geometry.referenceStart) / u);
}

int CGuiEnvelope::ValueToY(double v) const
{
    const int h = getHeight();
    if (envelope == nullptr || envelope->Range() <= 0.0)
        return h;
    return std::clamp(h - static_cast<int>(h * (v - envelope->GetMinValue()) / envelope->Range()), 0, h);
}

double CGuiEnvelope::YToValue(int y) const
{
    if (envelope == nullptr || getHeight() <= 0)
        return 0.0;
    const double h = getHeight();
    const double v = envelope->GetMinValue() + std::max(h - y, 0.0) / h * envelope->Range();
    return std::clamp(v, envelope->GetMinValue(), envelope->GetMaxValue());
}

int CGuiEnvelope::MarkerRow(double v) const
{
    if (envelope == nullptr || envelope->Range() <= 0.0)
        return 0;
    return static_cast<int>((envelope->GetMaxValue() - v) / envelope->Range() * getHeight());
}

juce::Rectangle<int> CGuiEnvelope::GetPointRect(int index) const
{
    const CEnvelopePoint* p = envelope != nullptr ? envelope->GetPointAtIndex(index) : nullptr;
    if (p == nullptr)
        return {};
    int x = XOfEnvelopeTime(p->Time);
    int y = MarkerRow(p->Value);
    if (buttonDown && index == pointIndex && hitKind == kClipHitPoint)
    {
        const bool edge = index == 0 || index == envelope->GetNumPoints() - 1;
        x += edge ? 0 : dx;
        double snapped = 0.0;
        y += dy;
        if (SnapValue(y, hitKind, index, snapped))
            y = MarkerRow(snapped);
    }
    // Centre and square stay inside: 3 px from the left and top, 6 from the right, 2 above the bottom.
    x = std::clamp(x, 3, std::max(3, getWidth() - 6));
    y = std::clamp(y, 3, std::max(3, getHeight() - 2 - kMarkerHalf - 1));
    return juce::Rectangle<int>::leftTopRightBottom(x - kMarkerHalf - 1, y - kMarkerHalf, x + kMarkerHalf,
                                                    y + kMarkerHalf + 1);
}

bool CGuiEnvelope::SnapValue(int y, int kind, int index, double& value) const
{
    if (envelope == nullptr)
        return false;
    const int h = getHeight();
    if (y <= 0)
    {
        value = envelope->GetMaxValue();
        return true;
    }
    if (h - y < 1)
    {
        value = envelope->GetMinValue();
        return true;
    }
    const int reach = h < 120 ? 1 : h / 60;
    std::vector<double> candidates{envelope->GetStartValue()};
    if ((kind == kClipHitAdd || kind == kClipHitPoint) && index >= 0)
    {
        if (const CEnvelopePoint* before = envelope->GetPointAtIndex(index - 1))
            candidates.push_back(before->Value);
        if (const CEnvelopePoint* after = envelope->GetPointAtIndex(kind == kClipHitAdd ? index : index + 1))
            candidates.push_back(after->Value);
    }
    for (double c : candidates)
        if (std::abs(ValueToY(c) - y) <= reach)
        {
            value = c;
            return true;
        }
    if (envelopeType == kClipEnvPitch)
    {
        value = std::clamp(std::round(YToValue(y)), envelope->GetMinValue(), envelope->GetMaxValue());
        return true;
    }
    return false;
}

// ---- point operations ------------------------------------------------------------------

void CGuiEnvelope::Record(int action, const CEnvelopePoint& before, const CEnvelopePoint& after)
{
    RecordFor(envelopeType, action, before, after);
}

void CGuiEnvelope::RecordFor(int number, int action, const CEnvelopePoint& before, const CEnvelopePoint& after)
{
    if (clip == nullptr)
        return;
    if (action == CEnvPoint2Undo::kPointChanged)
    {
        CEnvPoint2Undo record(*clip, number, before, after, true);
        GetGlobalUndoManager().AddUndoNode(record);
    }
    else
    {
        CEnvPoint2Undo record(action, *clip, number, before, true);
        GetGlobalUndoManager().AddUndoNode(record);
    }
}

void CGuiEnvelope::Changed()
{
    if (clip != nullptr)
        clip->OnClipEnvelopeChanged(envelopeType);
    repaint();
}

int CGuiEnvelope::InsertPoint(const CEnvelopePoint& point, bool notifyClip)
{
    if (envelope == nullptr)
        return -1;
    CEnvelopePoint copy = point;
    copy.PointID = 0;
    const int index = envelope->Insert(copy, true);
    if (index < 0)
        return -1;
    Record(CEnvPoint2Undo::kPointAdded, *envelope->GetPointAtIndex(index), *envelope->GetPointAtIndex(index));
    if (notifyClip)
        Changed();
    else
        repaint();
    return index;
}

bool CGuiEnvelope::RemovePointByIndex(int index)
{
    const CEnvelopePoint* p = envelope != nullptr ? envelope->GetPointAtIndex(index) : nullptr;
    if (p == nullptr)
    {
        LogFmtA("CGuiEnvelope::RemovePointByIndex *** ERROR! *** tried to get envelope pt %d out of %d gui objects!\n",
                index, envelope != nullptr ? envelope->GetNumPoints() : 0);
        return false;
    }
    const CEnvelopePoint removed = *p;
    Record(CEnvPoint2Undo::kPointRemoved, removed, removed);
    envelope->RemoveByIndex(index, true);
    if (pointIndex == index)
        pointIndex = -1;
    Changed();
    return true;
}

bool CGuiEnvelope::EditPointByIndex(int index, const CEnvelopePoint& point)
{
    const CEnvelopePoint* p = envelope != nullptr ? envelope->GetPointAtIndex(index) : nullptr;
    if (p == nullptr)
    {
        LogFmtA("CGuiEnvelope::EditPointByIndex *** ERROR! *** tried to get envelope pt %d out of %d gui objects!\n",
                index, envelope != nullptr ? envelope->GetNumPoints() : 0);
        return false;
    }
    const CEnvelopePoint old = *p;
    CEnvelopePoint wanted = point;
    wanted.PointID = old.PointID;
    wanted.Value = std::clamp(wanted.Value, envelope->GetMinValue(), envelope->GetMaxValue());
    const int last = envelope->GetNumPoints() - 1;
    if (index == last)
        wanted.Time = GetReferenceStart() + envelope->GetEnvelopeLengthMs();
    if (index == 0)
        wanted.Time = GetReferenceStart();
    envelope->RemoveByIndex(index, false);
    if (envelope->Insert(wanted, true) < 0)
    {
        // The time is taken by another point: the point goes back where it was
        // rather than being lost.
        envelope->Insert(const_cast<CEnvelopePoint&>(old), true);
        repaint();
        return false;
    }
    Record(CEnvPoint2Undo::kPointChanged, old, wanted);
    Changed();
    return true;
}

bool CGuiEnvelope::EditPointByIndex(int index, double time, double value)
{
    const CEnvelopePoint* p = envelope != nullptr ? envelope->GetPointAtIndex(index) : nullptr;
    if (p == nullptr)
        return EditPointByIndex(index, CEnvelopePoint{});
    if (p->Time == time && p->Value == value)
        return true;
    CEnvelopePoint wanted = *p;
    wanted.Time = time;
    wanted.Value = value;
    return EditPointByIndex(index, wanted);
}

// ---- hit test ----------------------------------------------------------------------------

int CGuiEnvelope::NextVisibleIndex(int index) const
{
    return envelope != nullptr ? std::min(index + 1, envelope->GetNumPoints() - 1) : -1;
}

TClipEnvHit CGuiEnvelope::HitTestAt(juce::Point<int> p, int modifiers) const
{
    TClipEnvHit hit;
    if (envelope == nullptr)
        return hit;
    const bool ctrlAlone = (modifiers & (4 | 8)) == 8;
    const int n = envelope->GetNumPoints();
    for (int i = 0; i < n; ++i)
        if (GetPointRect(i).expanded(2).contains(p))
            return {kClipHitPoint, i, GetPointRect(i).getCentre()};
    for (int d = 0; d + 1 < n; ++d)
    {
        const int m = NextVisibleIndex(d);
        const juce::Rectangle<int> rd = GetPointRect(d), rm = GetPointRect(m);
        const CEnvelopePoint* pd = envelope->GetPointAtIndex(d);
        double pivotTime = 0.0, fraction = 0.5;
        const bool pivot = envelope->GetPivotPoint(d, pivotTime, fraction);
        if (!ctrlAlone && pivot && rm.getX() - rd.getX() >= 30 &&
            (pd->LineType == EnvLineCurve || rd.getY() != rm.getY()))
        {
            const int top = std::min(rd.getY(), rm.getY()) + 3;
            const int bottom = std::max(rd.getBottom(), rm.getBottom()) - 3;
            const int x = std::clamp(XOfEnvelopeTime(pivotTime), rd.getX() + 7, rm.getRight() - 7);
            const int y = static_cast<int>(top + (bottom - top) * (1.0 - pd->PivotY));
            if (juce::Rectangle<int>::leftTopRightBottom(x - 5, y - 4, x + 4, y + 5).contains(p))
                return {kClipHitCurve, d, {x, y}};
        }
        if (p.x >= rd.getX() && p.x <= rm.getRight() && rm.getX() - rd.getX() > 1 &&
            p.y >= std::min(rd.getY(), rm.getY()) - 8 && p.y <= std::max(rd.getY(), rm.getY()) + 8)
        {
            const double s = static_cast<double>(rm.getY() - rd.getY()) / (rm.getX() - rd.getX());
            double line = rd.getCentreY() + (p.x - rd.getCentreX()) * s;
            if (pd->LineType == EnvLineCurve && pivot)
            {
                const double span = pivotTime >= 0 ? (rm.getCentreX() - rd.getCentreX()) : 1.0;
                const double nFrac = span > 0 ? std::clamp((p.x - rd.getCentreX()) / span, 0.0, 1.0) : 0.0;
                const double oFrac = pd->PivotX;
                const double b = s > 0 ? 1.0 - find_y_from_x_on_quadratic_bezier(nFrac, oFrac, 1.0 - pd->PivotY)
                                       : find_y_from_x_on_quadratic_bezier(nFrac, oFrac, pd->PivotY);
                line = static_cast<int>((1.0 - b) * std::abs(rm.getY() - rd.getY())) + std::min(rd.getY(), rm.getY()) + 3;
            }
            const int reach = 4 + static_cast<int>(std::fabs(4.0 * s));
            if (p.y >= line - reach && p.y < line + reach)
                return {(modifiers & (4 | 8 | 16)) == 4 ? kClipHitRaise : kClipHitAdd, d,
                        {p.x + 1, static_cast<int>(line)}};
        }
    }
    if (ctrlAlone)
        return {kClipHitAdd, std::max(0, envelope->GetPointIndexBeforeTime(EnvelopeTimeAtX(p.x))), p};
    return hit;
}

int CGuiEnvelope::CursorFor(int kind, bool leftAlt) const
{
    if (kind == kClipHitPoint && leftAlt)
        return 24;
    if (buttonDown)
        return -1;
    switch (kind)
    {
    case kClipHitPoint: return 17;
    case kClipHitRaise:
    case kClipHitSection: return 21;
    case kClipHitCurve: return 20;
    case kClipHitAdd: return 19;
    default: return 0;
    }
}

std::string CGuiEnvelope::FormatValue(double value) const
{
    TEnvPointValueFormat format;
    format.kind = envelopeType == kClipEnvVolume ? 0 : 1;
    if (envelope != nullptr)
    {
        format.minValue = envelope->GetMinValue();
        format.maxValue = envelope->GetMaxValue();
    }
    format.decibels = envelopeType == kClipEnvVolume;
    format.raw = true;
    return FormatEnvPointValue(format, value);
}

// ---- mouse -------------------------------------------------------------------------------

bool CGuiEnvelope::hitTest(int x, int y)
{
    if (buttonDown)
        return true;
    if (envelope == nullptr || inhibited || clip == nullptr || !clip->ShowsEnvelopes())
        return false;
    const int mods = LaneModifierFlags(juce::ModifierKeys::getCurrentModifiers());
    if ((mods & (8 | 16)) == (8 | 16))
        return false;
    const TClipEnvHit hit = HitTestAt({x, y}, mods);
    if ((mods & (4 | 8)) == 8 && (x < 8 || x > getWidth() - 7))
        return hit.kind == kClipHitPoint;
    return hit.kind != kClipHitNothing;
}

bool CGuiEnvelope::Press(juce::Point<int> p, int modifiers)
{
    TClipEnvHit hit = HitTestAt(p, modifiers);
    if (hit.kind == kClipHitNothing || envelope == nullptr)
        return false;
    OpenUndoSet("UNDO_EditClipEnv");
    pressAt = p;
    dx = dy = 0;
    hitKind = hit.kind;
    pointIndex = hit.index;
    grabAt = hit.grab;
    buttonDown = true;
    if (hitKind == kClipHitAdd)
    {
        int y = grabAt.y;
        if (y <= 4)
            y = 0;
        else if (y >= getHeight() - 3)
            y = getHeight();
        double value = YToValue(y);
        double snapped = 0.0;
        if (SnapValue(y, hitKind, pointIndex + 1, snapped))
            value = snapped;
        const double time = EnvelopeTimeAtX(grabAt.x);
        CEnvelopePoint added{time, value, 0, EnvLineLinear, 0.5, 0.5};
        const int before = envelope->GetPointIndexBeforeTime(time);
        if (const CEnvelopePoint* left = envelope->GetPointAtIndex(before);
            left != nullptr && left->LineType == EnvLineCurve && envelope->GetPointAtIndex(before + 1) != nullptr)
        {
            const CEnvelopePoint* right = envelope->GetPointAtIndex(before + 1);
            TCurveHalves halves{};
            if (SplitCurveAt(left->Time, left->Value, right->Time, right->Value, left->PivotY, left->PivotX, time,
                             halves))
            {
                CEnvelopePoint changed = *left;
                changed.PivotY = halves.leftPivotValue;
                changed.PivotX = halves.leftPivotOffset;
                EditPointByIndex(before, changed);
                added.LineType = EnvLineCurve;
                added.PivotY = halves.rightPivotValue;
                added.PivotX = halves.rightPivotOffset;
            }
        }
        pointIndex = InsertPoint(added, false);
        hitKind = kClipHitPoint;
    }
    if (pointIndex >= 0 && envelope->GetPointAtIndex(pointIndex) != nullptr)
        grabbed = *envelope->GetPointAtIndex(pointIndex);
    if (hitKind == kClipHitCurve && pointIndex >= 0)
    {
        const juce::Rectangle<int> a = GetPointRect(pointIndex), b = GetPointRect(NextVisibleIndex(pointIndex));
        curveBounds = juce::Rectangle<float>::leftTopRightBottom(
            static_cast<float>(a.getX() + 7), static_cast<float>(std::min(a.getY(), b.getY()) + 3),
            static_cast<float>(b.getRight() - 7), static_cast<float>(std::max(a.getBottom(), b.getBottom()) - 3));
        curveAt = grabAt;
    }
    repaint();
    return true;
}

void CGuiEnvelope::Drag(juce::Point<int> p)
{
    if (!buttonDown)
        return;
    dx = p.x - pressAt.x;
    dy = p.y - pressAt.y;
    if (hitKind == kClipHitRaise || hitKind == kClipHitSection)
        dx = 0;
    repaint();
}

void CGuiEnvelope::Release(juce::Point<int> p, int modifiers)
{
    if (!buttonDown || envelope == nullptr)
        return;
    Drag(p);
    const int last = envelope->GetNumPoints() - 1;
    if (hitKind == kClipHitRaise && pointIndex >= 0)
    {
        for (int i = pointIndex; i <= std::min(pointIndex + 1, last); ++i)
        {
            const CEnvelopePoint* q = envelope->GetPointAtIndex(i);
            if (q == nullptr)
            {
                LogFmtA("ERROR: CGuiEnvelope::HandleMouseEvent was going through env on MOUSE_UP and i=%d, "
                        "startIndex=%d, endIndex=%d, pt was nullptr!\n",
                        i, pointIndex, pointIndex + 1);
                break;
            }
            const int y = MarkerRow(q->Value) + dy;
            double value = YToValue(y);
            double snapped = 0.0;
            if (SnapValue(y, hitKind, i, snapped))
                value = snapped;
            EditPointByIndex(i, q->Time, value);
        }
    }
    else if (hitKind == kClipHitCurve && pointIndex >= 0)
    {
        const float x = std::clamp(static_cast<float>(curveAt.x + dx), curveBounds.getX(), curveBounds.getRight());
        const float y = std::clamp(static_cast<float>(curveAt.y + dy), curveBounds.getY(), curveBounds.getBottom());
        double offset = curveBounds.getWidth() > 0 ? (x - curveBounds.getX()) / curveBounds.getWidth() : 0.5;
        double value = 1.0 - std::clamp(curveBounds.getHeight() > 0 ? (y - curveBounds.getY()) / curveBounds.getHeight()
                                                                    : 0.5,
                                        0.0, 1.0);
        CEnvelopePoint changed = grabbed;
        const CEnvelopePoint* next = envelope->GetPointAtIndex(pointIndex + 1);
        const bool rising = next != nullptr && grabbed.Value < next->Value;
        const double distance = rising ? std::fabs(offset - value) : std::fabs(offset - (1.0 - value));
        if (distance <= 0.07)
        {
            changed.LineType = EnvLineLinear;
            offset = value = 0.5;
        }
        else
            changed.LineType = EnvLineCurve;
        changed.PivotX = offset;
        changed.PivotY = value;
        EditPointByIndex(pointIndex, changed);
    }
    else if (hitKind == kClipHitPoint && pointIndex >= 0 && (modifiers & 16) != 0)
    {
        if (pointIndex != 0 && pointIndex != last)
        {
            OpenUndoSet("UNDO_DeleteEnvPt");
            RemovePointByIndex(pointIndex);
        }
    }
    else if (hitKind == kClipHitPoint && pointIndex >= 0 && (dx != 0 || dy != 0))
    {
        const CEnvelopePoint now = *envelope->GetPointAtIndex(pointIndex);
        const juce::Rectangle<int> r = GetPointRect(pointIndex);
        double value = YToValue(r.getCentreY());
        double snapped = 0.0;
        if (SnapValue(MarkerRow(now.Value) + dy, hitKind, pointIndex, snapped))
            value = snapped;
        double time = pointIndex == 0 ? GetReferenceStart()
                      : pointIndex == last ? now.Time
                                           : EnvelopeTimeAtX(r.getX() + 4);
        if (time != now.Time || value != now.Value)
        {
            // Stay clear of the neighbours.
            if (time < now.Time)
                for (int i = pointIndex - 1; i >= 0 && envelope->GetPointAtIndex(i)->Time >= time; --i)
                    time = envelope->GetPointAtIndex(i)->Time + 1.0;
            else if (time > now.Time)
                for (int i = pointIndex + 1; i <= last && envelope->GetPointAtIndex(i)->Time <= time; ++i)
                    time = envelope->GetPointAtIndex(i)->Time - 1.0;
            CEnvelopePoint changed = now;
            changed.Time = time;
            changed.Value = value;
            if (const CEnvelopePoint* next = envelope->GetPointAtIndex(pointIndex + 1);
                next != nullptr && std::fabs(next->Value - value) <= 0.02 * envelope->Range())
            {
                changed.LineType = EnvLineLinear;
                changed.PivotX = changed.PivotY = 0.5;
            }
            EditPointByIndex(pointIndex, changed);
        }
    }
    buttonDown = false;
    hitKind = kClipHitNothing;
    pointIndex = -1;
    dx = dy = 0;
    repaint();
}

void CGuiEnvelope::Hover(juce::Point<int> p, int modifiers)
{
    lastPointer = p;
    const TClipEnvHit hit = HitTestAt(p, modifiers);
    if (hit.kind != hitKind || hit.index != hoverSegment)
    {
        hitKind = hit.kind == kClipHitAdd && (p.x < 5 || p.x > getWidth() - 5) ? kClipHitNothing : hit.kind;
        hoverSegment = hit.index;
        repaint();
    }
}

void CGuiEnvelope::mouseMove(const juce::MouseEvent& e) { Hover(e.getPosition(), LaneModifierFlags(e.mods)); }

void CGuiEnvelope::ClearSelectedPoint()
{
    if (buttonDown)
        return;
    pointIndex = -1;
    hitKind = kClipHitNothing;
    repaint();
}

bool CGuiEnvelope::HandleKey(int modifiers)
{
    if (!buttonDown && envelope != nullptr)
        Hover(lastPointer, modifiers);
    return false;
}

bool CGuiEnvelope::GetTooltipText(juce::Point<int> p, std::string& text) const
{
    if (envelope == nullptr)
        return false;
    int kind = hitKind;
    int index = pointIndex;
    juce::Point<int> grab = grabAt;
    if (!buttonDown)
    {
        const TClipEnvHit hit = HitTestAt(p, 0);
        kind = hit.kind;
        index = hit.index;
        grab = hit.grab;
    }
    auto snappedAt = [&](int y) {
        double value = YToValue(y);
        double snapped = 0.0;
        if (SnapValue(y, kind, index, snapped))
            value = snapped;
        return value;
    };
    char key[256] = {};
    switch (kind)
    {
    case kClipHitPoint:
    case kClipHitAdd:
    {
        const CEnvelopePoint* point = envelope->GetPointAtIndex(index);
        if (buttonDown)
        {
            if (point == nullptr)
                return false;
            text = FormatValue(snappedAt(ValueToY(grabbed.Value) + dy));
        }
        else if (kind == kClipHitPoint)
        {
            if (point == nullptr)
                return false;
            text = FormatValue(point->Value);
        }
        else
            text = FormatValue(envelope->GetValueAtTimeOffset(EnvelopeTimeAtX(p.x)));
        return true;
    }
    case kClipHitRaise:
    case kClipHitSection:
        if (buttonDown)
            text = envelopeType == kClipEnvPitch
                       ? FormatValue(snappedAt(grab.y + dy))
                       : FormatRelativeChange(-static_cast<double>(dy) / std::max(getHeight(), 1));
        else if (kind == kClipHitSection)
        {
            MyLoadString("GuiEnv_RaiseLowerSection", key, sizeof key);
            text = key;
        }
        else
            text = FormatValue(YToValue(grab.y));
        return true;
    case kClipHitCurve:
        if (buttonDown)
            return false;
        MyLoadString("GuiEnv_AdjustCurve", key, sizeof key);
        text = key;
        return true;
    default:
        return false;
    }
}

std::string CGuiEnvelope::FormatRelativeChange(double r) const
{
    const double range = envelope != nullptr ? envelope->GetMaxValue() - envelope->GetMinValue() : 1.0;
    switch (envelopeType)
    {
    case kClipEnvVolume: return ::FormatRelativeChange(kRelativeVolume, r, range);
    case kClipEnvPan: return ::FormatRelativeChange(kRelativePan, r, range);
    case kClipEnvPitch: return ::FormatRelativeChange(kRelativeSemitones, r, range);
    default: return ::FormatRelativeChange(kRelativeWhole, r, range);
    }
}

void CGuiEnvelope::mouseDown(const juce::MouseEvent& e)
{
    if (!e.mods.isPopupMenu())
        Press(e.getPosition(), LaneModifierFlags(e.mods));
}
void CGuiEnvelope::mouseDrag(const juce::MouseEvent& e) { Drag(e.getPosition()); }
void CGuiEnvelope::mouseUp(const juce::MouseEvent& e) { Release(e.getPosition(), LaneModifierFlags(e.mods)); }

void CGuiEnvelope::paint(juce::Graphics& g)
{
    if (envelope == nullptr || envelope->GetNumPoints() == 0)
        return;
    const float alpha = fading ? opacity : 1.0f;
    const juce::Colour line = SkinColour("track-automation-line-color").withMultipliedAlpha(alpha);
    juce::Path path;
    for (int i = 0; i < envelope->GetNumPoints(); ++i)
    {
        const juce::Point<float> c = GetPointRect(i).getCentre().toFloat();
        if (i == 0)
            path.startNewSubPath(c);
        else
            path.lineTo(c);
    }
    g.setColour(line);
    g.strokePath(path, juce::PathStrokeType(1.0f));
    for (int i = 0; i < envelope->GetNumPoints(); ++i)
    {
        g.setColour(SkinColour(i == pointIndex ? "track-automation-selected-pt" : "track-automation-normal-pt")
                        .withMultipliedAlpha(alpha));
        g.fillEllipse(GetPointRect(i).toFloat());
    }
}

// ---- clip trims ----------------------------------------------------------------------------

bool CGuiEnvelope::MovePoint(CEnvelope& env, int number, int index, double time)
{
    CEnvelopePoint* p = env.GetPointAtIndex(index);
    if (p == nullptr || p->Time == time)
        return false;
    const CEnvelopePoint old = *p;
    CEnvelopePoint moved = old;
    moved.Time = time;
    env.RemoveByIndex(index, false);
    if (env.Insert(moved, true) < 0)
    {
        env.Insert(const_cast<CEnvelopePoint&>(old), true);
        return false;
    }
    RecordFor(number, CEnvPoint2Undo::kPointChanged, old, moved);
    return true;
}

void CGuiEnvelope::ApplyClipBoundsChange(const TClipEnvelopeGeometry& now, bool apply)
{
    if (clip == nullptr || envelope == nullptr)
        return;
    const bool real = geometry.followsTempo;
    auto below1 = [](double v) { return std::fabs(v) < 1.0 ? 0.0 : v; };
    const double b = below1(real ? now.realStart - geometry.realStart : now.adjustedStart - geometry.adjustedStart);
    const double e = below1(real ? now.realEnd - geometry.realEnd : now.adjustedEnd - geometry.adjustedEnd);
    if (b == 0.0 && e == 0.0)
        return;
    const double oldLength = real ? geometry.realEnd - geometry.realStart : geometry.adjustedEnd - geometry.adjustedStart;
    const double newLength = real ? now.realEnd - now.realStart : now.adjustedEnd - now.adjustedStart;
    // The span cut off at the moved edge, in envelope time.
    double from = 0.0, to = -1.0;
    if (b > 0.0)
    {
        from = geometry.referenceStart;
        to = geometry.referenceStart + b;
    }
    else if (b == 0.0 && e < 0.0)
    {
        from = geometry.referenceStart + oldLength + e;
        to = geometry.referenceStart + oldLength;
    }
    if (!apply)
        return;
    const double referenceChange = now.referenceStart - geometry.referenceStart;
    for (int n = 0; n < kClipEnvelopeCount; ++n)
    {
        CEnvelope* env = clip->GetClipEnvelope(n);
        if (env == nullptr)
            continue;
        if (to >= from && env->GetNumPoints() >= 3)
            for (int i = env->GetNumPoints() - 2; i >= 1; --i)
            {
                const CEnvelopePoint point = *env->GetPointAtIndex(i);
                if (point.Time < from || point.Time > to)
                    continue;
                RecordFor(n, CEnvPoint2Undo::kPointRemoved, point, point);
                env->RemoveByIndex(i, true);
            }
        const int last = env->GetNumPoints() - 1;
        if (last < 1)
            continue;
        if (b != 0.0)
        {
            // Walk with the motion so that no point passes another.
            const double shift = -(b - referenceChange);
            const bool forward = shift <= 0.0;
            for (int k = 0; k <= last; ++k)
            {
                const int i = forward ? k : last - k;
                const double t = i == 0      ? now.referenceStart
                                 : i == last ? now.referenceStart + newLength
                                             : env->GetPointAtIndex(i)->Time + shift;
                MovePoint(*env, n, i, t);
            }
        }
        else
        {
            MovePoint(*env, n, last, now.referenceStart + newLength);
            MovePoint(*env, n, 0, now.referenceStart);
        }
        env->SetEnvelopeEndMs(env->GetPointAtIndex(env->GetNumPoints() - 1)->Time, 0, 0);
        clip->OnClipEnvelopeChanged(n);
    }
    geometry.realStart = now.realStart;
    geometry.adjustedStart = now.adjustedStart;
    geometry.realEnd = now.realEnd;
    geometry.adjustedEnd = now.adjustedEnd;
    geometry.referenceStart = now.referenceStart;
    repaint();
}

void CGuiEnvelope::SetTimeBase(int mode, const TClipEnvelopeGeometry& now, bool apply)
{
    if (clip == nullptr || envelope == nullptr || mode == timeBase)
        return;
    if (mode == 1)
        timeBase = 2;
    else if (mode == 3)
    {
        ApplyClipBoundsChange(now, apply);
        timeBase = 0;
    }
    else
        timeBase = mode;
}

// ---- visibility and fading ---------------------------------------------------------------

bool CGuiEnvelope::SizeAllowsShowing() const
{
    const juce::Component* area = getParentComponent() != nullptr ? getParentComponent() : this;
    return area->getWidth() >= 32 && area->getHeight() >= 25;
}

void CGuiEnvelope::UpdateVisibility(bool clipHidesEnvelope)
{
    const bool show = !clipHidesEnvelope && envelope != nullptr && !envelope->IsDefault() && SizeAllowsShowing();
    FadeTo(show, false);
    hitKind = kClipHitNothing;
    pointIndex = -1;
    repaint();
}

void CGuiEnvelope::UpdateVisibilityOnHover(bool clipHidesEnvelope, bool hovered)
{
    const bool show = !clipHidesEnvelope && envelope != nullptr && SizeAllowsShowing() &&
                      (hovered || !envelope->IsDefault());
    FadeTo(show, false);
}

void CGuiEnvelope::FadeTo(bool show, bool loading)
{
    if (loading)
    {
        stopTimer();
        fading = false;
        opacity = targetOpacity = show ? 1.0f : 0.0f;
        setVisible(show);
        return;
    }
    if (show)
    {
        if (!fading && !isVisible())
            opacity = 0.0f;
        targetOpacity = 1.0f;
        fadeStep = 0.2f;
        setVisible(true);
    }
    else
    {
        if (!fading && isVisible())
            opacity = 1.0f;
        targetOpacity = 0.0f;
        fadeStep = -0.1f;
    }
    if (opacity == targetOpacity)
    {
        if (!show)
            setVisible(false);
        return;
    }
    if (!fading)
    {
        fading = true;
        startTimer(20);
    }
}

void CGuiEnvelope::OnTimer()
{
    opacity = fadeStep > 0.0f ? std::min(targetOpacity, opacity + fadeStep) : std::max(targetOpacity, opacity + fadeStep);
    if (opacity == targetOpacity)
    {
        stopTimer();
        fading = false;
        if (targetOpacity == 0.0f)
            setVisible(false);
    }
    repaint();
}
