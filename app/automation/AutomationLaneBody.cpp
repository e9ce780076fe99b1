#include "AutomationLaneBody.h"

#include "CAutomationLane.h"
#include "CEditEnvPointDlg.h"
#include "TAutomationSelection.h"
#include "EnvPointValueText.h"

#include "CTrack.h"
#include "TrackServices.h"
#include "CProject.h"
#include "text/GuiUtilities.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/QuadraticBezier.h"
#include "tonehub/tempo/TempoEnvelope.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/KeyText.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int kBodyWidth = 0x4000000;

template <typename... Args>
std::string Format(const char* format, Args... args)
{
    char out[256];
    std::snprintf(out, sizeof out, format, args...);
    return out;
}

double TempoTaper(double v) { return std::clamp(std::pow(v - 1.0, 3.0) + 1.0, 0.0, 1.0); }
double InverseTempoTaper(double f) { return std::clamp(std::cbrt(f - 1.0) + 1.0, 0.0, 1.0); }
} // namespace

IAutomationTimeGrid*& AutomationTimeGrid()
{
    static IAutomationTimeGrid* grid = nullptr;
    return grid;
}

CAutomationBody::CAutomationBody(int height, CAutomationLane* owner) : lane(owner)
{
    setName("Auto Body");
    setSize(kBodyWidth, height);
    setOpaque(true);
    editPoint.Time = 0.0;
    editPoint.Value = 0.0;
    editPoint.UniqueID = -1;
}

CAutomationBody::~CAutomationBody() = default;

void CAutomationBody::SetEnvelope(CTrackEnvelope* env, int kind, CTrack* owner)
{
    envelope = env;
    laneKind = kind;
    track = owner;
    setEnabled(!(owner != nullptr && owner->IsFrozen()) || kind == kAutoSend);
    ResetDragValue();
    RebuildStepPositions();
    repaint();
}

void CAutomationBody::SetRecording(bool on)
{
    recording = on;
    repaint();
}

void CAutomationBody::SetHighlightedSpan(double start, double end, double offset)
{
    spanStart = start;
    spanEnd = end;
    spanOffset = offset;
    repaint();
}

// ---- geometry ----------------------------------------------------------------------

int CAutomationBody::ZoomUnit() const
{
    if (zoomOverride > 0)
        return zoomOverride;
    const int level = Tracks().project != nullptr ? Tracks().project->GetZoomLevel() : Tracks().zoomLevel;
    return std::max(1, ZoomMsPerPixel(level));
}

TempoMap* TempoMapOrMixers(TempoMap* map)
{
    if (map != nullptr)
        return map;
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->GetTempoMap() : nullptr;
}

TempoMap* CAutomationBody::GetTempoMap() const { return TempoMapOrMixers(tempoMapOverride); }

int CAutomationBody::TimeToX(double realTime) const
{
    double t = realTime;
    if (timesAreReal)
        if (TempoMap* map = GetTempoMap())
            t = map->GetTempoAdjustedTime(realTime);
    return static_cast<int>(t / ZoomUnit());
}

double CAutomationBody::XToTime(int x) const
{
    const double adjusted = static_cast<double>(x) * ZoomUnit();
    if (timesAreReal)
        if (TempoMap* map = GetTempoMap())
            return map->GetRealTime(adjusted);
    return adjusted;
}

int CAutomationBody::ValueToRow(double value) const
{
    if (envelope == nullptr)
        return 0;
    const double maxV = envelope->GetMaxValue();
    const double minV = envelope->GetMinValue();
    if (maxV - minV <= 0.0)
        return 0;
    const double v = laneKind == kAutoTempo ? TempoTaper(value) : value;
    return static_cast<int>((maxV - v) / (maxV - minV) * getHeight());
}

double CAutomationBody::ValueFromY(int y) const
{
    if (envelope == nullptr || getHeight() <= 0)
        return 0.0;
    const double maxV = envelope->GetMaxValue();
    const double minV = envelope->GetMinValue();
    const double h = getHeight();
    double f = minV + std::max(h - y, 0.0) / h * (maxV - minV);
    if (laneKind == kAutoTempo)
        f = InverseTempoTaper(f);
    return std::clamp(f, minV, maxV);
}

double CAutomationBody::GetValueRange() const
{
    return envelope != nullptr ? envelope->GetMaxValue() - envelope->GetMinValue() : 0.0;
}

int CAutomationBody::ValueToY(double value) const
{
    const double range = GetValueRange();
    if (range <= 0.0)
        return 0;
    return static_cast<int>(getHeight() * (envelope->GetMaxValue() - value) / range);
}

double CAutomationBody::ClampDragTime(double t) const
{
    const double lower = dragMinTime, upper = dragMaxTime, release = dragReleaseDistance;
    const bool releaseSet = release != kDragUnset;
    if (lower != kDragUnset && t < lower && (!releaseSet || t >= lower - release))
        t = lower;
    if (upper != kDragUnset && (!releaseSet || t <= upper + release))
        t = std::min(t, upper);
    return t;
}

juce::Rectangle<int> CAutomationBody::GetPointRect(double time, double value, bool applyDrag, bool keepTime,
                                                   bool keepValue) const
{
    int x = TimeToX(time);
    int y = ValueToRow(value);
    if (applyDrag)
    {
        if (!keepTime)
            x += mouseX - dragStartX;
        if (!keepValue)
            y += mouseY - dragStartY;
        if (dragging && hitKind == kHitPoint && !keepTime)
        {
            const int u = ZoomUnit();
            double adjusted = std::max(0.0, static_cast<double>(x) * u);
            TempoMap* map = timesAreReal ? GetTempoMap() : nullptr;
            double real = map != nullptr ? map->GetRealTime(adjusted) : adjusted;
            IAutomationTimeGrid* grid = AutomationTimeGrid();
            if (adjusted > 0.0 && grid != nullptr && grid->IsSnapOn())
                real = grid->SnapTime(real, 1);
            real = ClampDragTime(real);
            adjusted = map != nullptr ? map->GetTempoAdjustedTime(real) : real;
            x = static_cast<int>(adjusted) / u;
        }
    }
    juce::Rectangle<int> r(x - 4, y - 3, 7, 7);
    const int h = getHeight();
    if (r.getX() < 0)
        r.setX(0);
    if (r.getY() < 0)
        r.setY(0);
    else if (r.getBottom() > h)
        r.setY(h - 7);
    return r;
}

void CAutomationBody::FindCoveredPoints(double from, double to)
{
    coveredFirst = coveredLast = -1;
    if (!dragging || envelope == nullptr || (hitKind == kHitPoint && GetSelectedPointCount() > 1))
        return;
    for (int i = 0; i < envelope->GetNumPoints(); ++i)
    {
        if (i == activePoint)
            continue;
        const double t = envelope->GetPointAtIndex(i)->Time;
        if (t >= from && t <= to)
        {
            if (coveredFirst < 0)
                coveredFirst = i;
            coveredLast = i;
        }
        else if (coveredFirst >= 0)
            break;
    }
}

int CAutomationBody::FindPointIndexBeforeX(int x) const
{
    if (envelope == nullptr)
        return -1;
    const double t = XToTime(x);
    const int n = envelope->GetNumPoints();
    auto covered = [&](int i) { return coveredFirst >= 0 && i >= coveredFirst && i <= coveredLast; };
    for (int i = 0; i < n; ++i)
    {
        if (covered(i))
            continue;
        if (envelope->GetPointAtIndex(i)->Time > t)
        {
            int j = i - 1;
            while (j >= 0 && covered(j))
                --j;
            if (j < 0)
                return coveredLast >= 0 && coveredFirst == 0 ? std::min(coveredLast + 1, n - 1) : 0;
            return j;
        }
    }
    int j = n < 3 ? 0 : n - 2;
    while (j > 0 && covered(j))
        --j;
    return std::max(0, j);
}

int CAutomationBody::GetSelectedPointCount() const
{
    if (track == nullptr || lane == nullptr)
        return 0;
    return static_cast<int>(AutomationSelection().GetSelectedPointIDs(*track, *lane).size());
}

bool CAutomationBody::GetSectionHandlePosition(int index, juce::Point<float>& xy) const
{
    if (envelope == nullptr || index < 0 || index >= envelope->GetNumPoints())
        return false;
    const int h = getHeight();
    const CTrackEnvelopePoint* p = envelope->GetPointAtIndex(index);
    const juce::Rectangle<int> pr = GetPointRect(p->Time, p->Value);
    if (index + 1 >= envelope->GetNumPoints())
    {
        xy.y = static_cast<float>(pr.getY() >= h / 2 ? h / 4 : 3 * h / 4);
        xy.x = static_cast<float>(pr.getX() + 23);
        return true;
    }
    double pivotTime = 0.0, fraction = 0.5;
    if (!const_cast<CTrackEnvelope*>(envelope)->GetPivotPoint(index, pivotTime, fraction))
        return false;
    const CTrackEnvelopePoint* q = envelope->GetPointAtIndex(index + 1);
    const juce::Rectangle<int> qr = GetPointRect(q->Time, q->Value);
    if (qr.getX() - pr.getX() < 30)
        return false;
    const juce::Rectangle<int>& upper = pr.getY() <= qr.getY() ? pr : qr;
    const juce::Rectangle<int>& lower = pr.getY() <= qr.getY() ? qr : pr;
    const int yTop = upper.getY() + 3;
    const int yBottom = lower.getBottom() - 4;
    const double r = yTop + (yBottom - yTop + 1) * (1.0 - p->PivotY);
    xy.y = static_cast<float>(r >= h / 2.0 ? h / 4 : 3 * h / 4);
    const juce::Rectangle<int> visible = getLocalBounds().getIntersection(
        getParentComponent() != nullptr ? getParentComponent()->getLocalBounds().translated(-getX(), -getY())
                                        : getLocalBounds());
    const int left = std::max(pr.getX(), visible.getX());
    const int right = std::min(qr.getX(), visible.getRight());
    xy.x = static_cast<float>((left + right) / 2 + 3);
    return true;
}

TLaneHit CAutomationBody::HitTestEnvelope(juce::Point<int> pt) const
{
    TLaneHit hit;
    if (envelope == nullptr)
        return hit;
    const int n = envelope->GetNumPoints();
    auto covered = [&](int i) { return coveredFirst >= 0 && i >= coveredFirst && i <= coveredLast; };
    juce::Rectangle<int> q;
    bool haveQ = false;
    int qIndex = -1;
    for (int i = 0; i < n && !hit.hit; ++i)
    {
        if (covered(i))
            continue;
        const CTrackEnvelopePoint* p = envelope->GetPointAtIndex(i);
        const juce::Rectangle<int> pr = GetPointRect(p->Time, p->Value);
        juce::Point<float> handle;
        if (i + 1 < n && GetSectionHandlePosition(i, handle) &&
            juce::Rectangle<int>::leftTopRightBottom(int(handle.x - 5), int(handle.y - 5), int(handle.x + 5),
                                                     int(handle.y + 5))
                .contains(pt))
        {
            hit = {kHitSectionHandle, i, pt, false};
            return hit;
        }
        double pivotTime = 0.0, fraction = 0.5;
        if (i + 1 < n && const_cast<CTrackEnvelope*>(envelope)->GetPivotPoint(i, pivotTime, fraction))
        {
            const CTrackEnvelopePoint* next = envelope->GetPointAtIndex(i + 1);
            const juce::Rectangle<int> nr = GetPointRect(next->Time, next->Value);
            const double cv = std::fabs(next->Value - p->Value) * fraction + std::min(p->Value, next->Value);
            const juce::Rectangle<int> c = GetPointRect(pivotTime, cv);
            if (nr.getX() - pr.getX() >= 30 && (p->LineType == 1 || std::abs(c.getY() - pr.getY()) >= 1) &&
                c.expanded(2).contains(pt))
            {
                hit = {kHitCurveHandle, i, {c.getX() + 4, c.getY() + 3}, false};
                return hit;
            }
        }
        if (pr.expanded(2).contains(pt))
        {
            hit = {kHitPoint, i, {pr.getX() + 4, pr.getY() + 3}, true};
            return hit;
        }
        if (haveQ && pt.x >= q.getX() && pt.x <= pr.getRight() && pt.y >= std::min(q.getY(), pr.getY()) &&
            pt.y <= std::max(q.getY(), pr.getY()) + 7 && std::abs(pr.getX() - q.getX()) > 1)
        {
            double slope = static_cast<double>(pr.getY() - q.getY()) / (pr.getX() - q.getX());
            if (envelope->IsDiscreteEnvelope())
                slope = 0.0;
            const CTrackEnvelopePoint* prev = envelope->GetPointAtIndex(qIndex);
            int g = static_cast<int>((pt.x - q.getX() - 4) * slope + q.getY() + 3);
            double prevPivotTime = 0.0, prevFraction = 0.5;
            if (prev->LineType == 1 &&
                const_cast<CTrackEnvelope*>(envelope)->GetPivotPoint(qIndex, prevPivotTime, prevFraction))
            {
                const double span = p->Time - prev->Time;
                const double tAtX = XToTime(pt.x);
                const double nFrac = span > 0 ? std::clamp((tAtX - prev->Time) / span, 0.0, 1.0) : 0.0;
                const double oFrac = span > 0 ? std::clamp((prevPivotTime - prev->Time) / span, 0.0, 1.0) : 0.5;
                double y = slope > 0 ? 1.0 - find_y_from_x_on_quadratic_bezier(nFrac, oFrac, 1.0 - prevFraction)
                                     : find_y_from_x_on_quadratic_bezier(nFrac, oFrac, prevFraction);
                g = static_cast<int>((1.0 - y) * std::abs(pr.getY() - q.getY()) + std::min(q.getY(), pr.getY())) + 3;
            }
            const int tolerance = static_cast<int>(std::fabs(3.0 * slope));
            if (pt.y >= g - tolerance - 3 && pt.y <= g + tolerance + 3)
            {
                hit = {kHitLine, qIndex, {pt.x, g}, true};
                return hit;
            }
        }
        q = pr;
        haveQ = true;
        qIndex = i;
    }
    if (n == 0)
    {
        const juce::Rectangle<int> s = GetPointRect(0.0, envelope->GetStartValue());
        if (s.expanded(2).contains(pt))
            return {kHitPoint, -1, {s.getX() + 4, s.getY() + 3}, true};
    }
    if (UsesInitialValue())
    {
        const juce::Rectangle<int> r = GetPointRect(0.0, initialValue);
        if (pt.x >= r.getX() - 2 && pt.y >= r.getY() && pt.y <= r.getBottom())
            return {kHitLine, 0, {pt.x, r.getY() + 3}, true};
    }
    else
    {
        juce::Rectangle<int> r;
        if (n > 0)
            r = GetPointRect(envelope->GetPointAtIndex(n - 1)->Time, envelope->GetPointAtIndex(n - 1)->Value);
        else
            r = GetPointRect(0.0, envelope->GetStartValue());
        if (pt.x > r.getRight() && pt.y >= r.getY() && pt.y <= r.getBottom())
            return {kHitLine, n - 1, {pt.x, r.getY() + 3}, true};
    }
    if (track != nullptr && lane != nullptr)
    {
        const double t = XToTime(pt.x);
        for (const auto& [start, end] : AutomationSelection().GetRangesForLane(*track, *lane))
            if (start <= t && t <= end)
                return {kHitSelectedRange, -1, pt, false};
    }
    return hit;
}

bool CAutomationBody::CopyPointAtIndex(int index, CTrackEnvelopePoint& out) const
{
    if (envelope == nullptr || index < 0 || index >= envelope->GetNumPoints())
        return false;
    out = *envelope->GetPointAtIndex(index);
    return true;
}

bool CAutomationBody::UsesInitialValue() const
{
    if (initialValue == kNoInitialValue || !useInitialValue || initialValueBlocked)
        return false;
    if (envelope == nullptr)
        return true;
    return !envelope->HasBeenEdited() && (!initialValueFirstPoint || envelope->GetNumPoints() == 0);
}

double CAutomationBody::ResetDragValue()
{
    dragValue = envelope != nullptr ? envelope->GetMinValue() - 1.0 : -1.0;
    return dragValue;
}

void CAutomationBody::RebuildStepPositions()
{
    stepPositions.clear();
    if (envelope == nullptr || !envelope->IsDiscreteEnvelope())
        return;
    const int n = envelope->NumDiscreteValues();
    const double minV = envelope->GetMinValue(), maxV = envelope->GetMaxValue();
    for (int i = 0; i <= n; ++i)
        stepPositions.push_back(ValueToRow(minV + (maxV - minV) * i / n));
}

// ---- text --------------------------------------------------------------------------

std::string CAutomationBody::FormatValue(double v) const
{
    switch (laneKind)
    {
    case kAutoVolume:
        if (EnvPointDecibelDisplay())
        {
            char out[128] = {};
            FormatDecibels(v, out, sizeof out, true, false);
            return out;
        }
        return Format("%d%%", static_cast<int>(v * 100.0));
    case kAutoTempo:
        return Format("%g %s", TempoEnvelope::TempoFromValue(v), LoadKeyText("BPM").c_str());
    case kAutoPan:
    {
        if (v == 0.0)
            return LoadKeyText("Center");
        const std::string p = Format("%d%%", std::abs(static_cast<int>(v * 100.0)));
        return Format("%s %s", p.c_str(), LoadKeyText(v > 0.0 ? "Right" : "Left").c_str());
    }
    default:
        return Format("%f", v);
    }
}

std::string CAutomationBody::FormatRelativeChange(double f) const
{
    switch (laneKind)
    {
    case kAutoVolume: return ::FormatRelativeChange(kRelativeVolume, f, GetValueRange());
    case kAutoTempo: return ::FormatRelativeChange(kRelativeTempo, f, GetValueRange());
    case kAutoPan: return ::FormatRelativeChange(kRelativePan, f, GetValueRange());
    default: return ::FormatRelativeChange(kRelativeDecimal, f, GetValueRange());
    }
}

bool CAutomationBody::GetTooltipText(juce::Point<int> pt, std::string& out) const
{
    int kind = hitKind, index = activePoint;
    if (!dragging)
    {
        const TLaneHit hit = HitTestEnvelope(pt);
        kind = hit.kind;
        index = hit.index;
    }
    if (envelope == nullptr && !dragging)
        return false;
    const int dy = dragging ? pt.y - dragStartY : 0;
    const int h = getHeight();
    const bool onePointSelected = GetSelectedPointCount() == 1;
    const int last = envelope != nullptr ? envelope->GetNumPoints() - 1 : -1;
    auto pointLabel = [&]() -> bool {
        if (dragging && envelope != nullptr && dragValue >= envelope->GetMinValue())
        {
            out = FormatValue(dragValue);
            return true;
        }
        CTrackEnvelopePoint p;
        if (!CopyPointAtIndex(index, p))
            return false;
        double v = p.Value;
        if (dragging && GetValueRange() > 0.0)
        {
            double m = (v - envelope->GetMinValue()) / GetValueRange();
            if (laneKind == kAutoTempo)
                m = TempoTaper(v);
            const int y = std::clamp(h - static_cast<int>(h * m), 0, h);
            v = ValueFromY(y + dy);
        }
        out = FormatValue(v);
        return true;
    };
    if (kind == kHitPoint)
        return pointLabel();
    if ((kind == kHitLine || kind == kHitSectionHandle) && index == last && onePointSelected)
        return pointLabel();
    if (kind == kHitLine || (kind == kHitSectionHandle && dragging))
    {
        if (dragging)
        {
            double d = dy;
            const_cast<CAutomationBody*>(this)->ClampVerticalDrag(d);
            out = FormatRelativeChange(h > 0 ? -d / h : 0.0);
            return true;
        }
        if (envelope == nullptr)
            return false;
        const double v = UsesInitialValue() ? initialValue : envelope->GetValueAtRealTimeOffset(XToTime(pt.x));
        out = FormatValue(v);
        return true;
    }
    if (kind == kHitSectionHandle)
    {
        double s = 0, e = 0;
        IAutomationTimeGrid* grid = AutomationTimeGrid();
        const bool shown = grid != nullptr && grid->GetTimeSelection(s, e);
        const char* key = "GuiEnv_RaiseLowerSection";
        if (shown && GetSegmentHoldingSelection() >= 0)
            key = "GuiEnv_BoostOrReduce";
        else if (shown && envelope != nullptr)
            for (int i = 0; i < envelope->GetNumPoints(); ++i)
            {
                const double t = envelope->GetPointAtIndex(i)->Time;
                if (t >= s && t <= e)
                {
                    key = "GuiEnv_RaiseLower";
                    break;
                }
            }
        char text[129] = {};
        MyLoadString(key, text, sizeof text);
        out = text;
        return true;
    }
    return false;
}

int CAutomationBody::GetSegmentHoldingSelection() const
{
    double s = 0, e = 0;
    IAutomationTimeGrid* grid = AutomationTimeGrid();
    if (envelope == nullptr || grid == nullptr || !grid->GetTimeSelection(s, e))
        return -1;
    const int i = envelope->GetPointIndexBeforeTime(s);
    if (i < 0 || !(envelope->GetPointAtIndex(i)->Time < s))
        return -1;
    int j = envelope->GetPointIndexBeforeTime(e);
    if (j == i)
        ++j;
    if (j < 0)
        return -1;
    if (j >= envelope->GetNumPoints())
        return i;
    const double tj = envelope->GetPointAtIndex(j)->Time;
    if (s > tj || e < tj)
        return i;
    return -1;
}

void CAutomationBody::ClampVerticalDrag(double& dy)
{
    if ((hitKind != kHitLine && hitKind != kHitSectionHandle) || envelope == nullptr)
        return;
    std::vector<int> moved;
    double s = 0, e = 0;
    IAutomationTimeGrid* grid = AutomationTimeGrid();
    if (grid != nullptr && grid->GetTimeSelection(s, e))
        for (int i = envelope->GetPointIndexBeforeTime(s) + 1; i >= 0 && i <= envelope->GetPointIndexBeforeTime(e);
             ++i)
            moved.push_back(i);
    for (int i : {activePoint, activePoint + 1})
        if (activePoint >= 0 && i < envelope->GetNumPoints() &&
            std::find(moved.begin(), moved.end(), i) == moved.end())
            moved.push_back(i);
    const double h = getHeight();
    double limit = 0.0;
    for (int i : moved)
    {
        const double y = ValueToY(envelope->GetPointAtIndex(i)->Value);
        const double y2 = y + dy;
        if (y2 >= h)
            limit = std::max(limit, h - y);
        else if (y2 <= 0)
            limit = std::min(limit, -y);
        else
            return;
    }
    if (!moved.empty())
        dy = limit;
}

int CAutomationBody::CursorFor(int kind, int modifiers, bool leftAltDown) const
{
    const bool ctrlAlone = (modifiers & (kLaneShift | kLaneCtrl | kLaneAlt)) == kLaneCtrl;
    const bool shiftAlone = (modifiers & (kLaneShift | kLaneCtrl | kLaneAlt)) == kLaneShift;
    if (kind == kHitPoint && leftAltDown)
        return 24;
    if (kind == kHitSelectedRange)
        return 31;
    if (dragging && hitKind != kHitNothing)
        return -1;
    if (kind == kHitSectionHandle || (kind == kHitLine && shiftAlone))
        return 21;
    if (kind == kHitLine)
        return 19;
    if (kind == kHitPoint)
        return GetSelectedPointCount() <= 1 ? 17 : 32;
    if (ctrlAlone)
        return 19;
    if (kind == kHitCurveHandle)
        return 20;
    return 0;
}
