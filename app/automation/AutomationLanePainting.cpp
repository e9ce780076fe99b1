// Painting of the lane body: background, ghost clips and grid, the envelope
// line with its blend fill (staircases on stepped envelopes, quadratic
// curves), handles, tail, guides, point markers and the selected ranges.
#include "AutomationLaneBody.h"

#include "CAutomationLane.h"
#include "TAutomationSelection.h"

#include "CTrack.h"
#include "ITrackClip.h"
#include "display/DisplayHelpers.h"
#include "skin/CSkin.h"

#include "fileutil/Log.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
struct TLaneColours
{
    juce::Colour line, inactiveLine, normalPt, hoverPt, hoverBorder, selectedPt, selectedBorder, curvePt,
        boostOutline, blend;
};

// Read once for every body.
const TLaneColours& SharedColours()
{
    static const TLaneColours colours{SkinColour("track-automation-line-color"),
                                      SkinColour("track-automation-inactive-line-color"),
                                      SkinColour("track-automation-normal-pt"),
                                      SkinColour("track-automation-hover-pt"),
                                      SkinColour("track-automation-hover-pt-border"),
                                      SkinColour("track-automation-selected-pt"),
                                      SkinColour("track-automation-selected-pt-border"),
                                      SkinColour("track-automation-curve-pt"),
                                      SkinColour("track-automation-horiz-boost-outline-color"),
                                      SkinColour("track-automation-envelope-blend-color")};
    return colours;
}

struct TMarker
{
    juce::Rectangle<float> r;
    juce::Colour fill;
    juce::Colour border;
    bool hasBorder = false;
};
} // namespace

juce::Colour SkinColour(const char* name)
{
    constexpr COLORREF kMissing = 0xFFFFFFFFu;
    const COLORREF c = GetSkinElementColour(name, kMissing);
    return c == kMissing ? juce::Colour(0xffffffff) : ColourFromCOLORREF(c);
}

IGhostClipPainter*& GhostClipPainter()
{
    static IGhostClipPainter* painter = nullptr;
    return painter;
}

void CAutomationBody::paint(juce::Graphics& g)
{
    if (!isShowing() && !paintOffscreen)
        return;
    PaintLane(g, g.getClipBounds());
}

bool CAutomationBody::IsActiveLane() const
{
    return activeOverride || isMouseOverOrDragging(true);
}

void CAutomationBody::PaintLane(juce::Graphics& g, juce::Rectangle<int> clipBounds)
{
    const juce::Rectangle<int> clip(clipBounds.getX(), 0, clipBounds.getWidth(), getHeight());
    if (!capturingSnapshot)
    {
        g.fillAll(juce::Colour(0xff1e1e1e));
        if (showGhostClips && track != nullptr)
            DrawGhostClips(g, clip);
        if (IAutomationTimeGrid* grid = AutomationTimeGrid())
            grid->DrawGridLines(g, clip, getHeight());
    }
    if (envelope == nullptr)
        return;
    const bool cutOut = hasSnapshots && !hideSnapshots;
    if (cutOut)
    {
        g.saveState();
        for (const TRangeSnapshot& s : snapshots)
            g.excludeClipRegion({s.left + snapshotOffsetX, 0, s.right - s.left, getHeight()});
    }
    PaintEnvelope(g, clip);
    if (cutOut)
    {
        g.restoreState();
        const juce::Colour guide = SkinColour("track-automation-guideline");
        for (const TRangeSnapshot& s : snapshots)
        {
            const int x = std::max(0, s.left + snapshotOffsetX);
            const int w = s.right - s.left;
            g.drawImageAt(s.image, x, 0);
            g.setColour(guide);
            for (int column : {x, x + 1, x + w - 1, x + w - 2})
                g.drawVerticalLine(column, 0.0f, static_cast<float>(getHeight()));
        }
    }
}

void CAutomationBody::TakeRangeSnapshot(double start, double end)
{
    if (snapshots.empty())
    {
        snapshotMinX = INT_MAX;
        snapshotMinTime = 2147483647.0;
    }
    for (const TRangeSnapshot& s : snapshots)
        if (s.start == start && s.end == end)
            return;
    TRangeSnapshot shot;
    shot.start = start;
    shot.end = end;
    shot.left = TimeToX(start);
    shot.right = std::max(shot.left + 1, TimeToX(end));
    snapshotMinX = std::min(snapshotMinX, shot.left);
    snapshotMinTime = std::min(snapshotMinTime, start);
    capturingSnapshot = true;
    hideSnapshots = false;
    snapshotOffsetX = 0;
    shot.image = juce::Image(juce::Image::ARGB, shot.right - shot.left, std::max(1, getHeight()), true);
    {
        juce::Graphics g(shot.image);
        g.setOrigin(-shot.left, 0);
        const bool had = hasSnapshots;
        hasSnapshots = false;
        PaintLane(g, {shot.left, 0, shot.right - shot.left, getHeight()});
        hasSnapshots = had;
    }
    capturingSnapshot = false;
    hasSnapshots = true;
    snapshots.push_back(std::move(shot));
}

void CAutomationBody::ClearRangeSnapshots()
{
    snapshots.clear();
    hasSnapshots = false;
    snapshotOffsetX = 0;
    repaint();
}

void CAutomationBody::DrawGhostClips(juce::Graphics& g, juce::Rectangle<int> clip)
{
    const juce::Colour ghost = SkinColour("track-automation-ghost-clip-color");
    const double from = std::max(0.0, XToTime(clip.getX()));
    const double to = XToTime(clip.getRight());
    for (ITrackClip* c : track->GetClipsInRange(from, to))
    {
        if (c == nullptr)
            continue;
        const int u = ZoomUnit();
        const int x = static_cast<int>(c->GetAdjustedStart() / u);
        const int w = std::max(1, static_cast<int>(c->GetAdjustedLength() / u));
        const juce::Rectangle<int> r(x, 0, w, getHeight() - 1);
        if (!r.intersects(clip))
            continue;
        if (IGhostClipPainter* painter = GhostClipPainter())
            painter->DrawGhostClip(g, *c, r, ghost);
        else
        {
            g.setColour(ghost.withMultipliedAlpha(0.25f));
            g.fillRect(r);
        }
    }
}

void CAutomationBody::PaintEnvelope(juce::Graphics& g, juce::Rectangle<int> clip)
{
    const TLaneColours& colours = SharedColours();
    const bool active = IsActiveLane();
    const juce::Colour lineColour = active ? colours.line : colours.inactiveLine;
    std::vector<std::int32_t> selectedIDs;
    if (track != nullptr && lane != nullptr)
        selectedIDs = AutomationSelection().GetSelectedPointIDs(*track, *lane);
    auto isSelected = [&](int i) {
        const CTrackEnvelopePoint* p = envelope->GetPointAtIndex(i);
        return p != nullptr && std::find(selectedIDs.begin(), selectedIDs.end(), p->UniqueID) != selectedIDs.end();
    };
    const int selectionSegment = GetSegmentHoldingSelection();
    const bool showMarkers = envelope->HasBeenEdited();
    const int n = envelope->GetNumPoints();
    const int h = getHeight();
    const double minV = envelope->GetMinValue(), maxV = envelope->GetMaxValue();
    const bool many = selectedIDs.size() > 1;
    auto covered = [&](int i) { return coveredFirst >= 0 && i >= coveredFirst && i <= coveredLast; };

    int first = FindPointIndexBeforeX(std::max(clip.getX() - 3, 0));
    int last = FindPointIndexBeforeX(std::max(clip.getRight() + 3, 0)) + 1;
    if (dragging)
    {
        if (first > activePoint)
            first = activePoint - 1;
        if (last < activePoint)
            last = activePoint + 1;
        if (coveredFirst >= 0)
        {
            first = std::min(first, coveredFirst - 1);
            last = std::max(last, coveredLast + 1);
        }
    }
    last = std::min(last, n - 1);
    first = std::max(first, 0);

    std::vector<TMarker> markers;
    auto recordMarker = [&](int i, juce::Rectangle<int> r) {
        const bool selected = isSelected(i) || (hitKind == kHitPoint && i == activePoint);
        TMarker m;
        m.r = r.translated(1, 0).toFloat();
        if (active && dimmed)
            m.fill = juce::Colour(0xff555555);
        else if (selected)
        {
            m.fill = colours.selectedPt;
            m.border = colours.selectedBorder;
            m.hasBorder = true;
        }
        else if (active && hitKind == kHitPoint && i == hoverPoint)
        {
            m.fill = colours.hoverPt;
            m.border = colours.hoverBorder;
            m.hasBorder = true;
        }
        else
            m.fill = colours.normalPt;
        if (!active)
            m.r = m.r.reduced(2.0f);
        markers.push_back(m);
    };

    // Drag flags of a point.
    auto rectOf = [&](int i) {
        const CTrackEnvelopePoint* p = envelope->GetPointAtIndex(i);
        const bool segmentDrag = hitKind == kHitLine || hitKind == kHitSectionHandle;
        const bool segmentPoint = isSelected(i) || i == activePoint || i == activePoint + 1;
        const bool apply = dragging && ((segmentDrag && segmentPoint) || (hitKind == kHitPoint && (isSelected(i) || i == activePoint)));
        const bool keepTime = (segmentDrag && segmentPoint) || (hitKind == kHitPoint && many) || p->Time == 0.0;
        const bool useDragValue = dragging && hitKind == kHitPoint && !many && i == activePoint && dragValue >= minV &&
                                  dragValue <= maxV;
        return GetPointRect(p->Time, useDragValue ? dragValue : p->Value, apply, keepTime, useDragValue);
    };

    juce::Rectangle<int> prev;
    int prevIndex = -1;
    if (UsesInitialValue())
    {
        prev = GetPointRect(0.0, initialValue, dragging && (hitKind == kHitLine || hitKind == kHitSectionHandle), true);
        prevIndex = n > 0 ? 0 : -1;
    }
    else if (n > 0)
    {
        const CTrackEnvelopePoint* p = envelope->GetPointAtIndex(first);
        if (p == nullptr)
        {
            LogFmtA("CAutomationBody::paint() - env has no 1st point - returning!\n");
            return;
        }
        const bool startsAtZero = first == 0 || (coveredFirst == 0 && first == coveredLast + 1);
        double value = p->Value;
        if (initialValueFirstPoint && !envelope->HasBeenEdited() && first == 0 && initialValue != kNoInitialValue)
            value = initialValue;
        const bool segmentDrag = hitKind == kHitLine || hitKind == kHitSectionHandle;
        const bool apply = dragging && ((segmentDrag && first == activePoint) ||
                                        (hitKind == kHitPoint && (isSelected(first) || first == activePoint)));
        const bool keepTime = dragging && ((segmentDrag && first == activePoint) || many) ;
        prev = GetPointRect(startsAtZero ? 0.0 : p->Time, value, apply, keepTime || startsAtZero);
        prevIndex = first;
    }
    else
        prev = GetPointRect(0.0, envelope->GetStartValue(), dragging && hitKind != kHitNothing, true);

    const bool stepped = envelope->IsDiscreteEnvelope();
    for (int i = first + 1; n > 0 && i <= last; ++i)
    {
        if (dragging && covered(i) && i != activePoint)
            continue;
        const juce::Rectangle<int> r = rectOf(i);
        const float x0 = prev.getX() + 4.0f, y0 = prev.getY() + 3.0f;
        const float x1 = r.getX() + 4.0f, y1 = r.getY() + 3.0f;
        juce::Path line;
        float startX = x0, startY = y0;
        if (stepped)
        {
            // A step at the top of the lane is a filled block.
            if (prev.getY() < 3)
            {
                g.setColour(colours.blend);
                g.fillRect(juce::Rectangle<float>::leftTopRightBottom(x0 - 1.0f, static_cast<float>(prev.getY()),
                                                                      static_cast<float>(r.getX()), static_cast<float>(h)));
            }
            if (y1 != y0)
            {
                g.setColour(lineColour);
                g.drawHorizontalLine(static_cast<int>(y0), x0, x1);
                startX = x1;
            }
        }
        line.startNewSubPath(startX, startY);
        const CTrackEnvelopePoint* p = prevIndex >= 0 ? envelope->GetPointAtIndex(prevIndex) : nullptr;
        double pivotTime = 0.0, fraction = 0.5;
        const bool curved = p != nullptr && p->LineType == TrackEnvLineCurve && x1 - x0 >= 3.0f &&
                            envelope->GetPivotPoint(prevIndex, pivotTime, fraction);
        juce::Point<float> control;
        if (curved)
        {
            if (dragging && hitKind == kHitCurveHandle && activePoint == prevIndex)
                control = {static_cast<float>(pivotDragX), static_cast<float>(pivotDragY)};
            else
            {
                const float cx = static_cast<float>(static_cast<int>(x0 + (x1 - x0) * p->PivotX));
                const float cy = static_cast<float>(
                    static_cast<int>(std::min(y0, y1) + std::fabs(y1 - y0) * (1.0 - p->PivotY)));
                control = {cx, cy};
            }
            line.quadraticTo(control, {x1, y1});
        }
        else
            line.lineTo(startX == x1 ? x1 : x1, stepped ? y0 : y1);
        if (stepped && y1 != y0)
            line.lineTo(x1, y1);
        juce::Path fill(line);
        fill.lineTo(x1, static_cast<float>(h));
        fill.lineTo(startX, static_cast<float>(h));
        fill.closeSubPath();
        g.setColour(colours.blend);
        g.fillPath(fill);
        g.setColour(lineColour);
        g.strokePath(line, juce::PathStrokeType(1.0f));

        const bool handleShown = active && !ctrlHeld && prevIndex == hoverSegment && hitKind != kHitPoint && x1 - x0 >= 30.0f;
        if (handleShown && curved && (!dragging || hitKind == kHitCurveHandle))
        {
            const juce::Rectangle<float> box =
                juce::Rectangle<float>::leftTopRightBottom(control.x - 4, control.y - 3, control.x + 3, control.y + 4)
                    .constrainedWithin(juce::Rectangle<float>::leftTopRightBottom(x0 - 3, std::min(y0, y1) - 3,
                                                                                  x1 + 3, std::max(y0, y1) + 3))
                    .expanded(1.0f);
            g.setColour(colours.curvePt);
            g.fillEllipse(box);
            if (hitKind == kHitCurveHandle)
            {
                g.setColour(colours.hoverBorder);
                g.drawEllipse(box, 1.0f);
            }
        }
        if (showMarkers && prevIndex >= 0 && !UsesInitialValue())
            recordMarker(prevIndex, prev);
        juce::Point<float> hxy;
        if (handleShown && !dragging && GetSectionHandlePosition(hoverSegment, hxy))
        {
            const bool selectionHandle = hoverSegment == selectionSegment;
            g.setColour(selectionHandle ? colours.curvePt : lineColour);
            const juce::Rectangle<float> e =
                juce::Rectangle<float>::leftTopRightBottom(hxy.x - 4, hxy.y - 3, hxy.x + 3, hxy.y + 4);
            g.drawEllipse(e, 2.0f);
            g.drawHorizontalLine(static_cast<int>(hxy.y), std::max(static_cast<float>(prev.getX()), e.getX() - 12), e.getX());
            g.drawHorizontalLine(static_cast<int>(hxy.y), e.getRight(), std::min(e.getRight() + 12, static_cast<float>(r.getX())));
            if (selectionHandle)
            {
                g.setColour(colours.boostOutline);
                g.drawEllipse(e.expanded(1.0f), 1.0f);
            }
        }
        prev = r;
        prevIndex = i;
        if (r.getX() > clip.getRight())
            break;
    }

    // Tail: the level after the last drawn point.
    if (track != nullptr)
    {
        const int left = n < 2 ? 0 : prev.getX() + 4;
        const juce::Rectangle<int> tail =
            juce::Rectangle<int>::leftTopRightBottom(left, prev.getY() + 5, getWidth(), h).getIntersection(clip);
        g.setColour(colours.blend);
        g.fillRect(tail);
        g.setColour(lineColour);
        const juce::Rectangle<int> span = juce::Rectangle<int>(left, 0, getWidth() - left, h).getIntersection(clip);
        g.drawHorizontalLine(prev.getY() + 3, static_cast<float>(span.getX()), static_cast<float>(span.getRight()));
    }
    if (n > 0 && showMarkers && prevIndex >= 0 && !UsesInitialValue() && prev.translated(1, 0).intersects(clip))
        recordMarker(prevIndex, prev);

    if (activePoint >= 0 && activePoint < n && hitKind == kHitPoint)
    {
        const juce::Rectangle<int> r = rectOf(activePoint);
        g.setColour(SkinColour("track-automation-guideline"));
        g.drawHorizontalLine(r.getY() + 3, static_cast<float>(clip.getX()), static_cast<float>(clip.getRight()));
        g.drawVerticalLine(r.getX() + 3, 0.0f, static_cast<float>(h));
    }

    for (auto it = markers.rbegin(); it != markers.rend(); ++it)
    {
        g.setColour(it->fill);
        g.fillEllipse(it->r);
        if (it->hasBorder)
        {
            g.setColour(it->border);
            g.drawEllipse(it->r, 1.0f);
        }
    }

    if (track != nullptr && lane != nullptr && !hasSnapshots && !capturingSnapshot)
    {
        const juce::Colour guide = SkinColour("track-automation-guideline");
        for (const auto& [start, end] : AutomationSelection().GetRangesForLane(*track, *lane))
        {
            const int x0 = TimeToX(start), x1 = TimeToX(end);
            if (x1 - x0 < 6)
                continue;
            g.setColour(guide);
            g.drawVerticalLine(x0, 0.0f, static_cast<float>(h));
            g.drawVerticalLine(x1, 0.0f, static_cast<float>(h));
            if (active)
            {
                g.drawVerticalLine(x0 + 1, 0.0f, static_cast<float>(h));
                g.drawVerticalLine(x1 - 1, 0.0f, static_cast<float>(h));
            }
            g.setColour(colours.selectedPt.withAlpha(0.4f));
            g.fillRect(x0, 0, x1 - x0 + 1, h);
        }
    }
}
