#include "valuecontrols/CGuiKnob.h"

#include "skin/CSkin.h"
#include "skin/DataPaths.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int kAbsentAngle = 9999999;
constexpr double kTwoPi = 6.283185307179586;

bool IsSvgFile(const char* path)
{
    return path[0] && juce::File(path).existsAsFile() && juce::File(path).getFileExtension().equalsIgnoreCase(".svg");
}

// Degrees reduced to (-180, 180] in radians.
float ReducedRadians(int degrees)
{
    int d = degrees % 360;
    if (d < 0)
        d += 360;
    if (d > 180)
        d -= 360;
    return static_cast<float>(d * juce::MathConstants<double>::pi / 180.0);
}

juce::Image LoadRaster(const char* elementName)
{
    TSkinElement element;
    if (!GetGlobalSkin().GetElement(elementName, element) || element.kind != TSkinElement::kImageFile)
        return {};
    const juce::File file(ResolveDataPath(element.path));
    if (file.getFileExtension().equalsIgnoreCase(".svg"))
        return {};
    return juce::ImageFileFormat::loadFrom(file);
}
} // namespace

CGuiKnob::CGuiKnob(int controlId, const char* skinName, IValueControlOwner* owner)
    : KYRGuiControl(controlId, 1, 1), MidiLearnControl(owner)
{
    setName("CGuiKnob");
    setBufferedToImage(true);
    LoadImages(skinName ? skinName : "");
    SetTransparent(true);
    mouseInput = true;
}

CGuiKnob::~CGuiKnob() = default;

void CGuiKnob::LoadImages(const char* skinName)
{
    const CSkin& skin = GetGlobalSkin();
    const char* keys[2][2] = {{"base", "top"}, {"disabled base", "disabled top"}};
    for (int s = 0; s < 2; ++s)
    {
        if (s == 1 && !m_body[0])
            break;
        char base[260] = {}, top[260] = {};
        skin.GetFilePath(skinName, keys[s][0], base, sizeof base);
        skin.GetFilePath(skinName, keys[s][1], top, sizeof top);
        if (IsSvgFile(base) && IsSvgFile(top) && m_body[s].LoadFile(base))
            m_pointer[s].LoadFile(top);
    }
    int width = 0, height = 0;
    if (m_body[0])
    {
        width = skin.GetInt(skinName, "width", m_body[0].Width());
        height = skin.GetInt(skinName, "height", m_body[0].Height());
        const int start = skin.GetInt(skinName, "start angle", kAbsentAngle);
        const int end = skin.GetInt(skinName, "end angle", kAbsentAngle);
        panLikeRing = skin.GetInt(skinName, "panlike ring", 0) == 1;
        if (start != kAbsentAngle && end != kAbsentAngle)
        {
            m_pointerStart = ReducedRadians(start);
            m_pointerEnd = ReducedRadians(end);
            m_ringStart = start * juce::MathConstants<double>::pi / 180.0;
            m_ringEnd = end * juce::MathConstants<double>::pi / 180.0;
        }
        char ring[260] = {};
        if (width > 0 && height > 0 && skin.GetString(skinName, "dial ring", "", ring, sizeof ring) && ring[0])
            LoadRing(ring);
    }
    if (width > 0 && height > 0)
    {
        m_margin = (HasCompleteRing() && m_ringSize >= 1)
                       ? static_cast<int>(static_cast<double>(width) / m_ringWidth * m_ringSize) + 1
                       : 0;
        SetSize(width, height);
        return;
    }
    if (m_body[0])
        return;
    // Raster fallback: a strip of 55 frames.
    for (int s = 0; s < 2; ++s)
    {
        m_body[s].Release();
        m_pointer[s].Release();
        m_ringOn[s].Release();
        m_ringOff[s].Release();
    }
    m_raster[0] = LoadRaster(skinName);
    if (m_raster[0].isValid())
    {
        char disabled[300];
        std::snprintf(disabled, sizeof disabled, "%s-disable", skinName);
        m_raster[1] = LoadRaster(disabled);
        SetSize(std::max(1, m_raster[0].getWidth() / KnobValueModel::kSteps), m_raster[0].getHeight());
    }
}

void CGuiKnob::LoadRing(const char* ringSection)
{
    const CSkin& skin = GetGlobalSkin();
    const char* keys[2][2] = {{"dial on", "dial off"}, {"disabled dial on", "disabled dial off"}};
    for (int s = 0; s < 2; ++s)
    {
        if (s == 1 && !HasCompleteRing())
            break;
        char on[260] = {}, off[260] = {};
        if (skin.GetFilePath(ringSection, keys[s][0], on, sizeof on) && juce::File(on).existsAsFile())
            m_ringOn[s].LoadFile(on);
        if (skin.GetFilePath(ringSection, keys[s][1], off, sizeof off) && juce::File(off).existsAsFile())
            m_ringOff[s].LoadFile(off);
        if (!m_ringOff[s])
            m_ringOn[s].Release();
        if (s == 0)
        {
            m_ringWidth = skin.GetInt(ringSection, "width", m_ringOn[0].Width());
            m_ringHeight = skin.GetInt(ringSection, "height", m_ringOn[0].Height());
            m_ringSize = skin.GetInt(ringSection, "size", 0);
        }
    }
}

void CGuiKnob::SetSize(int width, int height)
{
    KYRGuiObject::SetSize(width, height);
    if (m_body[0] && m_pointer[0])
    {
        m_margin = (HasCompleteRing() && m_ringSize >= 1)
                       ? static_cast<int>(static_cast<double>(width) / m_ringWidth * m_ringSize) + 1
                       : 0;
        m_bodyWidth = width - 2 * m_margin;
        m_bodyHeight = height - 2 * m_margin;
    }
}

void CGuiKnob::SetNormalizedValue(double position)
{
    if (m_model.SetNormalizedValue(position))
        Invalidate();
}

void CGuiKnob::Enable()
{
    SetEnabled(true);
    Invalidate();
}

void CGuiKnob::Disable()
{
    SetEnabled(false);
    Invalidate();
}

float CGuiKnob::PointerAngle() const
{
    return (m_pointerEnd - m_pointerStart) * static_cast<float>(m_model.ShownPosition()) + m_pointerStart;
}

bool CGuiKnob::GetTooltipText(POINT point, char* text)
{
    const RECT local = GetLocalRect();
    if (!HasCapture() && !PtInRect(&local, point))
        return false;
    CopyTextCut(text, 256, m_model.GetTooltipText().c_str());
    return true;
}

void CGuiKnob::Send(int phase)
{
    TSliderNotification n{m_controlId, m_model.GetPosition(), m_model.GetValue(), phase};
    SendNotification(kKnobValueChanged, &n);
}

bool CGuiKnob::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    if (HandleLearnMouse(*this, code))
        return true;
    KYRGuiObject::OnMouse(code, point, keyFlags, event);
    if (!mouseInput || !IsEnabled())
        return true;
    switch (code)
    {
    case kGuiMouseLeftDown:
        SetCapture();
        m_pressPoint = point;
        m_model.BeginDrag(IsFineDragKeyDown(keyFlags));
        Send(1);
        ShowPressTooltip(*this);
        ApplyCursor(ValueControlCursor(kCursorResizeVertical));
        return true;
    case kGuiMouseMove:
        ApplyCursor(ValueControlCursor(kCursorResizeVertical));
        if (!HasCapture())
            return true;
        if (m_model.DragTo(m_pressPoint.y - point.y))
            Invalidate();
        Send(2);
        return true;
    case kGuiMouseLeftUp:
        if (HasCapture())
            ReleaseCapture();
        Send(3);
        EndPressTooltip(*this);
        ApplyCursor(ValueControlCursor(kCursorResizeVertical));
        return true;
    case kGuiMouseLeftDoubleClick:
        m_model.DoubleClick();
        Send(3);
        Invalidate();
        return true;
    case kGuiMouseRightUp:
    {
        POINT abs = point;
        LocalToAbsPoint(abs);
        TKnobRightClick click{m_controlId, point.x, point.y, abs.x, abs.y};
        SendNotification(kKnobRightClick, &click);
        return true;
    }
    default:
        return false;
    }
}

void CGuiKnob::PaintRing(juce::Graphics& g, int s)
{
    const SkinDrawable& on = m_ringOn[s] ? m_ringOn[s] : m_ringOn[0];
    const SkinDrawable& off = m_ringOff[s] ? m_ringOff[s] : m_ringOff[0];
    const auto bounds = juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
    auto drawSegment = [&](const SkinDrawable& image, double from, double to) {
        juce::Path pie;
        pie.addPieSegment(bounds, static_cast<float>(from), static_cast<float>(to), 0.0f);
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(pie);
        DrawSkinImageStretched(g, image.get(), bounds);
    };
    const double sweep = kTwoPi - m_ringStart + m_ringEnd;
    const double angle = static_cast<float>(m_ringStart + sweep * m_model.GetPosition());
    if (panLikeRing)
    {
        DrawSkinImageStretched(g, off.get(), bounds);
        if (angle > kTwoPi)
            drawSegment(on, 0.0, angle - kTwoPi);
        else if (angle < kTwoPi)
            drawSegment(on, angle, kTwoPi);
        return;
    }
    const double onEnd = m_ringStart >= angle ? angle + kTwoPi : angle;
    if (std::fabs(onEnd - m_ringStart) > 0.01)
        drawSegment(on, m_ringStart, onEnd);
    const double offEnd = m_ringEnd < angle ? m_ringEnd + kTwoPi : m_ringEnd;
    if (std::fabs(offEnd - angle) > 0.01)
        drawSegment(off, angle, offEnd);
}

void CGuiKnob::paint(juce::Graphics& g)
{
    const int state = showDisabled ? 3 : GetDrawState();
    const int s = state == 3 ? 1 : 0;
    if (IsRaster())
    {
        // The strip's frame of the step index.
        const juce::Image& strip = m_raster[s].isValid() ? m_raster[s] : m_raster[0];
        const int frameWidth = strip.getWidth() / KnobValueModel::kSteps;
        const int x = KnobValueModel::RasterFrameX(strip.getWidth(), m_model.GetStepIndex());
        g.drawImage(strip, 0, 0, GetWidth(), GetHeight(), x, 0, frameWidth, strip.getHeight());
    }
    else
    {
        const SkinDrawable& body = m_body[s] ? m_body[s] : m_body[0];
        const SkinDrawable& pointer = m_pointer[s] ? m_pointer[s] : m_pointer[0];
        if (body && pointer)
        {
            if (HasCompleteRing() && m_ringStart != m_ringEnd)
            {
                juce::Graphics::ScopedSaveState state(g);
                g.reduceClipRegion(0, 0, GetWidth(), GetHeight());
                PaintRing(g, s);
            }
            const float bx = m_margin + (m_bodyWidth - body.Width()) * 0.5f;
            const float by = m_margin + (m_bodyHeight - body.Height()) * 0.5f;
            DrawSkinImage(g, body.get(), std::round(bx), std::round(by));
            if (pointer.Width() > 0 && pointer.Height() > 0)
            {
                auto t = juce::AffineTransform::scale(static_cast<float>(m_bodyWidth) / pointer.Width(),
                                                      static_cast<float>(m_bodyHeight) / pointer.Height());
                const float angle = PointerAngle();
                if (angle != 0.0f)
                    t = t.rotated(angle, m_bodyWidth * 0.5f, m_bodyHeight * 0.5f);
                pointer.get()->draw(g, 1.0f, t.translated(static_cast<float>(m_margin), static_cast<float>(m_margin)));
            }
        }
    }
    PaintLearnOverlay(g, GetLocalRectAlt());
}
