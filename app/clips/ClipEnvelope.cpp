// The clip's envelope editor: which envelope it shows, keeping it aligned
// with the clip, and the shaping commands (boost or reduce, fades, reset,
// invert) over the project's time selection or the whole clip.
#include "CClip.h"
#include "ClipViewServices.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/CEnvelope.h"
#include "tonehub/tempo/TempoMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int kEnvelopeTypes = 7;

CEnvelopePoint MakePoint(double time, double value, int curve, double a, double b)
{
    CEnvelopePoint p;
    p.Time = time;
    p.Value = value;
    p.PointID = -1;
    p.LineType = curve != 0 ? EnvLineCurve : EnvLineLinear;
    p.PivotY = a;
    p.PivotX = b;
    return p;
}

// The curve of a fade point: amount 0 straight, 1 and 2 curved.
CEnvelopePoint FadePoint(double time, double value, double amount, bool fadeIn)
{
    if (amount == 1.0)
        return fadeIn ? MakePoint(time, value, 1, 0.0, 1.0) : MakePoint(time, value, 1, 1.0, 1.0);
    if (amount == 2.0)
        return fadeIn ? MakePoint(time, value, 1, 1.0, 0.0) : MakePoint(time, value, 1, 0.0, 0.0);
    return MakePoint(time, value, 0, 0.5, 0.5);
}

int IndexAtTime(CEnvelope& envelope, double time)
{
    for (int i = 0; i < envelope.GetNumPoints(); ++i)
        if (envelope.GetPointAtIndex(i)->Time == time)
            return i;
    return -1;
}

TempoMap* EnvelopeTempoMap()
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->GetTempoMap() : nullptr;
}
}

IClipEnvelopeEditor* CClip::GetEnvelopeEditor() const
{
    return const_cast<CClip*>(this)->UsesEnvelopeEditor() ? envelopeEditor.get() : nullptr;
}

void CClip::ShowEnvelope(std::int32_t type)
{
    if (!HasEnvelopes() || !HasSound())
        return;
    shownEnvelopeType = type;
    IClipEnvelopeEditor* editor = GetEnvelopeEditor();
    if (editor == nullptr)
        return;
    editor->SetEnvelope(GetEnvelope(type), type, GetAbsoluteOffset(false), GetTempoAdjustedStart(), GetEndTime(false),
                        GetTempoAdjustedEnd(), GetVirtualTimeStart(), GetNumLoops(), 0.0);
    editor->UpdateVisibility();
}

void CClip::RealignEnvelope()
{
    IClipEnvelopeEditor* editor = GetEnvelopeEditor();
    if (HasEnvelopes() && editor != nullptr && editor->GetShownEnvelope() != nullptr)
        editor->Realign();
}

void CClip::LayoutEnvelopeEditor(double length, int height, bool newTimeBase)
{
    IClipEnvelopeEditor* editor = GetEnvelopeEditor();
    if (editor == nullptr)
        return;
    editor->ClearSelectedPoint();
    const double perPixel = GetTimePerPixel();
    const int width = perPixel > 0.0 ? static_cast<int>(std::trunc(length / perPixel)) : GetWidth();
    editor->SetBounds(0, kClipTitleHeight, width, std::max(height - kClipTitleHeight, 1));
    if (resizing && (gestureBegin.mode == kEditTrimStart || gestureBegin.mode == kEditTrimEnd))
    {
        if (newTimeBase)
            editor->SwitchTimeBase(3);
        else
            editor->Realign();
        return;
    }
    if (editor->GetShownEnvelope() == nullptr)
        return;
    const double crop = GetVirtualTimeStart();
    const double end = crop + GetLength();
    for (int type = 0; type < kEnvelopeTypes; ++type)
        if (CEnvelope* envelope = GetEnvelope(type))
        {
            envelope->SetEnvelopeStartMs(crop, 0, 0);
            envelope->SetEnvelopeEndMs(end, 0, 0);
        }
}

void CClip::ApplyEnvelopeShape(int shape, double amount)
{
    IClipEnvelopeEditor* editor = GetEnvelopeEditor();
    if (editor == nullptr || !HasEnvelopes())
        return;
    CEnvelope* envelope = editor->GetShownEnvelope();
    if (envelope == nullptr)
        return;
    const int type = editor->GetShownType();
    const double envStart = envelope->GetEnvelopeStartMs();
    const int count = envelope->GetNumPoints();
    const double first = count > 0 ? envelope->GetPointAtIndex(0)->Time : envStart;
    const double last = count > 0 ? envelope->GetPointAtIndex(count - 1)->Time : envelope->GetEnvelopeEndMs();
    const double minimum = envelope->GetMinValue();
    const double maximum = envelope->GetMaxValue();
    const double length = GetLength();

    double rangeStart = 0.0;
    double rangeEnd = length;
    bool beforeInside = false;
    bool afterInside = false;
    bool whole = false;
    double selStart = 0.0;
    double selEnd = 0.0;
    IClipEditProject* project = ClipViews().project;
    if (project != nullptr && project->GetTimeSelection(selStart, selEnd))
    {
        double clipStart = GetAbsoluteOffset(false);
        if (!GetObeyTempoMap())
        {
            TempoMap* map = EnvelopeTempoMap();
            if (map != nullptr)
            {
                selStart = map->GetTempoAdjustedTime(selStart);
                selEnd = map->GetTempoAdjustedTime(selEnd);
            }
            clipStart = GetTempoAdjustedStart();
        }
        rangeStart = std::max(selStart - clipStart, 0.0);
        rangeEnd = selEnd > clipStart + length ? length : selEnd - clipStart;
        if (selStart <= clipStart)
        {
            rangeStart = first - envStart;
            beforeInside = true;
        }
        if (selEnd >= clipStart + length)
        {
            rangeEnd = last - envStart;
            afterInside = true;
        }
    }
    else if (shape == 1)
    {
        rangeEnd = std::min(length * 0.25, 1000.0);
        beforeInside = true;
    }
    else if (shape == 2)
    {
        rangeStart = std::max(length * 0.75, length - 1000.0);
        afterInside = true;
    }
    else
        whole = true;

    const double l = envStart + rangeStart;
    const double r = envStart + rangeEnd;
    const double vl = envelope->GetValueAtTimeOffset(l);
    const double vlBefore = envelope->GetValueAtTimeOffset(l - 1.0);
    const double vr = envelope->GetValueAtTimeOffset(r);
    const double vrAfter = envelope->GetValueAtTimeOffset(r + 1.0);
    auto clampValue = [minimum, maximum](double v) { return std::clamp(v, minimum, maximum); };
    auto inside = [&](double t) {
        if (whole)
            return true;
        return (t >= l || beforeInside) && (t <= r || afterInside);
    };
    auto insert = [&](const CEnvelopePoint& point) {
        editor->AddPoint(point);
        OnEnvelopeChanged(type);
    };

    // Shapes 1, 2, 3 and a ranged boost take the points of the range out first.
    std::vector<CEnvelopePoint> removed;
    if (shape == 1 || shape == 2 || shape == 3 || (shape == 0 && !whole))
    {
        for (int i = envelope->GetNumPoints() - 1; i >= 0; --i)
        {
            const CEnvelopePoint point = *envelope->GetPointAtIndex(i);
            if (!inside(point.Time))
                continue;
            removed.push_back(point);
            editor->RemovePoint(i);
        }
    }

    switch (shape)
    {
    case 0:
    {
        double u = amount * 0.01;
        if (maximum > 2.0)
            u *= maximum;
        if (whole)
        {
            for (int i = 0; i < envelope->GetNumPoints(); ++i)
            {
                CEnvelopePoint point = *envelope->GetPointAtIndex(i);
                point.Value = clampValue(point.Value + u);
                editor->SetPoint(i, point);
            }
            break;
        }
        insert(MakePoint(l, clampValue(vl + u), 0, 0.5, 0.5));
        insert(MakePoint(r, clampValue(vr + u), 0, 0.5, 0.5));
        auto keepOutside = [&](double t, double v) {
            if (t < envelope->GetEnvelopeStartMs() || t > envelope->GetEnvelopeEndMs())
                return;
            const int at = IndexAtTime(*envelope, t);
            if (at < 0)
                insert(MakePoint(t, v, 0, 0.5, 0.5));
            else
            {
                CEnvelopePoint point = *envelope->GetPointAtIndex(at);
                point.Value = v;
                editor->SetPoint(at, point);
            }
        };
        if (!beforeInside)
            keepOutside(l - 1.0, vlBefore);
        if (!afterInside)
            keepOutside(r + 1.0, vrAfter);
        for (const CEnvelopePoint& point : removed)
            if (point.Time > l && point.Time < r)
            {
                CEnvelopePoint back = point;
                back.PointID = -1;
                back.Value = clampValue(point.Value + u);
                insert(back);
            }
        break;
    }
    case 1:
    {
        double minTime = l;
        if (!beforeInside && !whole && l >= 1.0)
        {
            insert(MakePoint(l, vl, 0, 0.5, 0.5));
            minTime = l + 1.0;
        }
        insert(FadePoint(minTime, minimum, amount, true));
        insert(MakePoint(r, vr, 0, 0.5, 0.5));
        break;
    }
    case 2:
    {
        insert(FadePoint(l, vl, amount, false));
        if (afterInside)
            insert(MakePoint(r, minimum, 0, 0.5, 0.5));
        else if (std::abs(rangeEnd - length) >= 0.2)
        {
            insert(MakePoint(r, vr, 0, 0.5, 0.5));
            insert(MakePoint(r - 1.0, minimum, 0, 0.5, 0.5));
        }
        else
            insert(MakePoint(r, minimum, 0, 0.5, 0.5));
        break;
    }
    case 3:
        insert(MakePoint(l, envelope->GetStartValue(), 0, 0.5, 0.5));
        insert(MakePoint(r, envelope->GetStartValue(), 0, 0.5, 0.5));
        break;
    case 4:
        for (int i = 0; i < envelope->GetNumPoints(); ++i)
        {
            CEnvelopePoint point = *envelope->GetPointAtIndex(i);
            point.Value = maximum - point.Value + minimum;
            point.PivotY = 1.0 - point.PivotY;
            editor->SetPoint(i, point);
        }
        OnEnvelopeChanged(type);
        break;
    default:
        break;
    }
    editor->UpdateVisibility();
    Invalidate();
}
