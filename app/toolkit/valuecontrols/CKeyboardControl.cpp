#include "valuecontrols/CKeyboardControl.h"

#include "skin/CSkin.h"
#include "skin/GuiFonts.h"
#include "text/GuiUtilities.h"
#include "fileutil/Log.h"

#include <algorithm>
#include <cstring>

namespace
{
juce::Colour KeyColour(const char* element)
{
    return GetGlobalSkin().GetColour(element, "solid color", juce::Colour(0xFFFFFFFFu));
}
} // namespace

CKeyboardControl::CKeyboardControl(int controlId, int orientation, int keyWidth, int lowNote, int highNote, void*,
                                   const char* skinPrefix, bool labelsOn)
    : KYRGuiControl(controlId, 1, 1), m_labelsOn(labelsOn)
{
    if (skinPrefix && *skinPrefix)
        CopyTextCut(m_prefix, sizeof m_prefix, skinPrefix);
    m_dataColour = KeyColour("key-with-data-color").withAlpha(0.5f);
    m_drumTextColour = KeyColour("drum-voice-text-color");
    m_blackTextColour = KeyColour("black-key-text-color");
    m_whiteTextColour = KeyColour("white-key-text-color");
    m_borderColour = KeyColour("keyboard-border-color");
    SetLayout(orientation, keyWidth, lowNote, highNote, -1, true);
}

CKeyboardControl::~CKeyboardControl() = default;

void CKeyboardControl::SetLayout(int orientation, int keyWidth, int lowNote, int highNote, int keyLength, bool force)
{
    if (!force && orientation == m_orientation && keyWidth == m_keyWidth && lowNote == m_layout.LowNote()
        && highNote == m_layout.HighNote() && keyLength == m_keyLength)
        return;
    const bool drum = drumMapId > 0;
    m_orientation = orientation;
    m_keyWidth = keyWidth;
    m_keyLength = keyLength;
    std::memset(m_state, 0, sizeof m_state);
    std::memset(m_hasData, 0, sizeof m_hasData);
    std::memset(m_labels, 0, sizeof m_labels);
    m_hoverKey = m_pressedKey = -1;
    hoverTracking = true;

    SkinDrawable reference;
    char name[300];
    std::snprintf(name, sizeof name, "%s%d-%d", m_prefix, 0, drum ? 4 : 1);
    reference.LoadElement("%s", name);
    const int W = reference.Width() > 0 ? reference.Width() : KeyboardLayout::kDefaultReferenceWidth;
    m_computedFont = MakeGuiFont("DejaVu Sans", static_cast<float>((drum ? 0.8 : 1.4) * keyWidth / W * 30.0));
    m_scaleX = static_cast<double>(keyWidth) / W;
    m_scaleY = keyLength == -1 ? m_scaleX : static_cast<double>(keyLength) / W;

    // C labels are built outside drum-map mode, where they are drawn.
    if (m_labelsOn && !drum)
        for (int n = 0; n <= 127; ++n)
            CopyTextCut(m_labels[n], sizeof m_labels[n], KeyboardLayout::CLabel(n).c_str());

    std::array<KeyboardLayout::ImageSize, KeyboardLayout::kKeyTypes> sizes{};
    for (int s = 0; s < 5; ++s)
        for (int t = 0; t < KeyboardLayout::kKeyTypes; ++t)
        {
            std::snprintf(name, sizeof name, "%s%d-%d", m_prefix, t, s);
            TSkinElement element;
            m_images[s][t].Release();
            if (GetGlobalSkin().ElementNamesFile(name) && !m_images[s][t].LoadElement("%s", name))
                LogFmtA("ERROR: Unable to load image for skinID: %s drawableOrig was null", name);
            if (s == 0)
                sizes[static_cast<size_t>(t)] = {m_images[s][t].Width(), m_images[s][t].Height()};
        }
    m_layout.Layout(orientation == kHorizontal, keyWidth, lowNote, highNote, keyLength, drum, sizes, W);
    SetSize(std::max(1, m_layout.Width()), std::max(1, m_layout.Height()));
    Invalidate();
}

void CKeyboardControl::SetKeyState(int note, int state)
{
    if (note < m_layout.LowNote() || note > m_layout.HighNote() || m_state[note] == state)
        return;
    m_state[note] = state;
    RepaintKey(note);
}

int CKeyboardControl::GetKeyState(int note) const { return note >= 0 && note <= 127 ? m_state[note] : 0; }

void CKeyboardControl::SetKeyHasData(int note, int mark)
{
    if (note < 0 || note > 127)
        return;
    m_hasData[note] = mark;
    RepaintKey(note);
}

void CKeyboardControl::SetHoverKey(int note)
{
    const int old = m_hoverKey;
    m_hoverKey = note >= 128 ? -1 : note;
    RepaintKey(old);
    RepaintKey(m_hoverKey);
}

RECT CKeyboardControl::GetKeyRect(int note) const
{
    const KeyRect r = m_layout.GetKeyRect(note);
    if (r.left == 0 && r.top == 0 && r.right == m_layout.Width() && r.bottom == m_layout.Height())
        if (!m_images[0][m_layout.KeyType(std::clamp(note, m_layout.LowNote(), m_layout.HighNote()))])
            LogFmtA("ERROR!!! KeyboardControl::GetKeyRect() unable to find an image for key = %d", note);
    return RECT{r.left, r.top, r.right, r.bottom};
}

int CKeyboardControl::GetKeyAtPoint(POINT point) const { return m_layout.GetKeyAtPoint(point.x, point.y); }

const char* CKeyboardControl::GetLabel(int note) const { return note >= 0 && note <= 127 ? m_labels[note] : ""; }

void CKeyboardControl::RepaintKey(int note)
{
    if (note < m_layout.LowNote() || note > m_layout.HighNote())
        return;
    RECT r = GetKeyRect(note);
    Invalidate(&r);
}

void CKeyboardControl::NoteName(int note, char* out, int size) const
{
    out[0] = '\0';
    if (drumMapId > 0)
    {
        if (drumVoiceName)
            drumVoiceName(drumMapId, note, out, size);
        return;
    }
    char name[32] = {};
    GetNoteName(note, name);
    CopyTextCut(out, size, name);
}

void CKeyboardControl::SendNote(int message, int note, bool pressed, bool released)
{
    TKeyboardNoteEvent e{};
    e.controlId = m_controlId;
    e.note = note;
    e.velocity = velocity;
    e.pressed = pressed ? 1 : 0;
    e.released = released ? 1 : 0;
    e.leftButton = m_leftButton ? 1 : 0;
    if (message == kKeyboardHover)
        NoteName(note, e.name, sizeof e.name);
    SendNotification(message, &e);
}

bool CKeyboardControl::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    KYRGuiObject::OnMouse(code, point, keyFlags, event);
    switch (code)
    {
    case kGuiMouseMove:
    {
        m_lastPoint = POINT{point.x, std::clamp(point.y, 0, std::max(0, GetHeight() - 1))};
        const int k = GetKeyAtPoint(point);
        if (k >= 0 && hoverTracking && k != m_hoverKey)
        {
            RepaintKey(m_hoverKey);
            m_hoverKey = k;
            RepaintKey(k);
            SendNote(kKeyboardHover, k, false, false);
        }
        if (HasCapture() && k != m_pressedKey)
        {
            if (m_pressedKey >= 0)
            {
                RepaintKey(m_pressedKey);
                SendNote(kKeyboardNoteOff, m_pressedKey, false, false);
            }
            m_pressedKey = k;
            if (k >= 0)
            {
                RepaintKey(k);
                SendNote(kKeyboardNoteOn, k, false, false);
            }
        }
        return true;
    }
    case kGuiMouseExit:
        RepaintKey(m_hoverKey);
        m_hoverKey = -1;
        return true;
    case kGuiMouseLeftDown:
    case kGuiMouseRightDown:
    {
        m_lastPoint = point;
        m_pressedFlag = true;
        m_leftButton = code == kGuiMouseLeftDown;
        const int k = GetKeyAtPoint(point);
        RepaintKey(m_pressedKey);
        m_pressedKey = k;
        SetCapture();
        if (k >= 0)
        {
            RepaintKey(k);
            SendNote(kKeyboardNoteOn, k, true, false);
        }
        ShowPressTooltip(*this);
        return true;
    }
    case kGuiMouseLeftUp:
    case kGuiMouseRightUp:
    {
        m_pressedFlag = false;
        const int was = m_pressedKey;
        RepaintKey(was);
        m_pressedKey = -1;
        ReleaseCapture();
        EndPressTooltip(*this);
        if (was >= 0)
            SendNote(kKeyboardNoteOff, was, false, true);
        if (GetKeyAtPoint(point) < 0)
            SetHoverKey(128);
        return true;
    }
    case kGuiMouseLeftDoubleClick:
    {
        TKeyboardNoteEvent e{};
        e.controlId = m_controlId;
        e.note = GetKeyAtPoint(point);
        e.leftButton = 1;
        SendNotification((keyFlags & kGuiKeyShift) ? kKeyboardShiftDoubleClick : kKeyboardDoubleClick, &e);
        return false;
    }
    default:
        return false;
    }
}

bool CKeyboardControl::GetTooltipText(POINT, char* text)
{
    const int note = GetKeyAtPoint(m_lastPoint);
    if (note < 0)
        return false;
    NoteName(note, text, 256);
    return text[0] != '\0';
}

juce::AffineTransform CKeyboardControl::KeyTransform(int note, const RECT& rect) const
{
    auto t = juce::AffineTransform::scale(static_cast<float>(m_scaleX), static_cast<float>(m_scaleY));
    if (m_orientation != kHorizontal)
    {
        const auto& image = m_images[0][m_layout.KeyType(note)];
        t = t.rotated(-juce::MathConstants<float>::halfPi)
                .translated(0.0f, static_cast<float>(image.Width() * m_scaleX));
    }
    return t.translated(static_cast<float>(rect.left), static_cast<float>(rect.top));
}

void CKeyboardControl::paint(juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    const bool drum = drumMapId > 0;
    const bool horizontal = m_orientation == kHorizontal;
    g.setFont(useComputedFont ? m_computedFont : juce::Font());
    for (int n = m_layout.LowNote(); n <= m_layout.HighNote(); ++n)
    {
        const RECT r = GetKeyRect(n);
        const juce::Rectangle<int> area(r.left, r.top, r.right - r.left, r.bottom - r.top);
        if (!area.intersects(clip))
            continue;
        int state = std::clamp(m_state[n], 0, 4);
        if (state != 4)
        {
            if (n == m_pressedKey)
                state = 1;
            else if (n == m_hoverKey && state != 1)
                state = 2;
        }
        const int type = m_layout.KeyType(n);
        if (const juce::Drawable* image = m_images[state][type].get())
            image->draw(g, 1.0f, KeyTransform(n, r));
        if (m_hasData[n])
        {
            g.setColour(m_dataColour);
            g.fillRect(area);
        }
        if (drum)
        {
            char name[128];
            NoteName(n, name, sizeof name);
            if (m_labelsOn && name[0])
            {
                g.setColour(m_drumTextColour);
                g.drawText(juce::String::fromUTF8(name), area.translated(-3, 0), juce::Justification(34), true);
            }
        }
        else if (m_labels[n][0])
        {
            const bool black = KeyboardLayout::IsBlackKey(n);
            g.setColour(black ? m_blackTextColour : m_whiteTextColour);
            if (!horizontal)
                g.drawText(m_labels[n], area.withTrimmedRight(1), juce::Justification(34), true);
            else
            {
                auto text = area;
                if (black)
                    text = text.translated(-2, 0).withHeight(static_cast<int>(text.getHeight() * 0.7));
                g.drawText(m_labels[n], text, juce::Justification(20), true);
            }
        }
    }
    g.setColour(m_borderColour);
    if (horizontal)
        g.drawHorizontalLine(0, 0.0f, static_cast<float>(GetWidth()));
    else
        g.drawVerticalLine(0, 0.0f, static_cast<float>(GetHeight()));
}
