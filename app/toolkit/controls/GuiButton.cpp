#include "controls/GuiButton.h"

#include "display/DisplayHelpers.h"
#include "skin/CSkin.h"
#include "skin/DataPaths.h"
#include "skin/ToolkitUtilities.h"
#include "text/GuiTextHelpers.h"
#include "utilities/LanguageStrings.h"
#include "windows/KYRGuiWindowBase.h"

#include "imagetools/CImageManager.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kFadeMs = 125;
const char* const kButtonStateNames[4] = {"normal", "hover", "pushed", "disabled"};

juce::Drawable* BorrowSkinImage(CImageManager* images, const char* path)
{
    if (!images || !path || !*path)
        return nullptr;
    return images->AddJuceImage(juce::String(ResolveDataPath(path)));
}
}

GuiButton::GuiButton(int controlId, const char* skinName, const char* captionKey, const char* tooltipKey,
                     int clickMessage, int rightClickMessage, int commandId, bool loadSkinNow)
    : KYRGuiControl(controlId, 1, 1), m_clickMessage(clickMessage), m_rightClickMessage(rightClickMessage),
      m_font(GetDefaultControlFont()), m_commandId(commandId)
{
    for (auto& c : m_captionColours)
        c = ColourFromCOLORREF(0);
    for (auto& c : m_toggledCaptionColours)
        c = ColourFromCOLORREF(0);
    setWantsKeyboardFocus(true);
    SetTransparent(true);
    CopyTextCut(m_skinName, sizeof(m_skinName), skinName);
    if (loadSkinNow)
        LoadSkin(m_skinName);
    if (captionKey && *captionKey)
    {
        m_captionLength = LoadControlString(captionKey, m_caption, sizeof(m_caption));
        m_mnemonic = FindMnemonic(m_caption);
    }
    LoadTooltipByKey(tooltipKey, m_tooltip, sizeof(m_tooltip));
    UpdateAccessibility();
}

GuiButton::GuiButton(int controlId, const char* skinName, const char* captionKey, const char* tooltipKey,
                     const char* toggledSkinName, const char* toggledCaptionKey, const char* toggledTooltipKey,
                     int clickMessage, int rightClickMessage, int commandId, bool loadSkinNow)
    : GuiButton(controlId, skinName, captionKey, tooltipKey, clickMessage, rightClickMessage, commandId, loadSkinNow)
{
    SetToggleSkin(toggledSkinName, toggledCaptionKey, toggledTooltipKey);
}

GuiButton::~GuiButton()
{
    if (m_globalListener)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    ReleaseStateDrawables();
    if (m_focusImage)
    {
        if (auto* images = GetControlImageManager())
            images->RemoveJuceImage(m_focusImage);
        m_focusImage = nullptr;
    }
}

void GuiButton::ReleaseStateDrawables()
{
    for (auto& d : m_drawables)
    {
        if (!d)
            continue;
        if (m_ownsImages)
            delete d;
        else if (auto* images = GetControlImageManager())
            images->RemoveJuceImage(d);
        d = nullptr;
    }
}

// --- Skin ---

void GuiButton::LoadSkin(const char* skinName)
{
    if (!skinName || std::strncmp(skinName, m_loadedSkin, 255) == 0)
        return;
    char name[256];
    CopyTextCut(name, sizeof(name), skinName);
    CImageManager* images = GetControlImageManager();
    const CSkin& skin = GetGlobalSkin();
    bool sized = false;
    for (int state = 0; state < 4; ++state)
    {
        juce::Drawable*& slot = m_drawables[state];
        if (slot)
        {
            if (m_ownsImages)
                delete slot;
            else if (images)
                images->RemoveJuceImage(slot);
            slot = nullptr;
        }
        char path[260] = {};
        if (skin.GetFilePath(name, kButtonStateNames[state], path, sizeof(path)) && path[0])
        {
            slot = BorrowSkinImage(images, path);
            std::strcpy(m_loadedSkin, name);
        }
        else
        {
            char elementName[300];
            std::snprintf(elementName, sizeof(elementName), "%s-%d", name, state);
            TSkinElement element;
            if (skin.GetElement(elementName, element, 1))
            {
                slot = BorrowSkinImage(images, element.path);
                std::strcpy(m_loadedSkin, name);
            }
        }
        if (slot && !sized)
        {
            const auto bounds = slot->getDrawableBounds();
            KYRGuiObject::SetSize(juce::roundToInt(bounds.getRight()), juce::roundToInt(bounds.getBottom()));
            sized = true;
        }
    }
    // Fresh images come from the image manager again.
    m_ownsImages = false;
    if (m_focusImage)
    {
        if (images)
            images->RemoveJuceImage(m_focusImage);
        m_focusImage = nullptr;
    }
    char focusName[300];
    std::snprintf(focusName, sizeof(focusName), "%s-keyboard-default", name);
    TSkinElement focus;
    if (skin.GetElement(focusName, focus, 1))
        m_focusImage = BorrowSkinImage(images, focus.path);
    m_fading = false;
    Invalidate();
}

void GuiButton::RotateImages(float degrees)
{
    if (degrees == 0.0f)
        return;
    for (auto& d : m_drawables)
    {
        if (!d)
            continue;
        std::unique_ptr<juce::Drawable> copy = d->createCopy();
        const auto centre = copy->getDrawableBounds().getCentre();
        copy->setTransform(juce::AffineTransform::rotation(juce::degreesToRadians(degrees), centre.x, centre.y));
        if (m_ownsImages)
            delete d;
        else if (auto* images = GetControlImageManager())
            images->RemoveJuceImage(d);
        d = copy.release();
    }
    m_ownsImages = true;
}

void GuiButton::SetSkinName(const char* name)
{
    if (name)
        CopyTextCut(m_skinName, sizeof(m_skinName), name);
}

void GuiButton::SetToggleSkin(const char* toggledSkinName, const char* toggledCaptionKey,
                              const char* toggledTooltipKey)
{
    m_hasToggleSkin = true;
    if (toggledSkinName)
        CopyTextCut(m_toggledSkinName, sizeof(m_toggledSkinName), toggledSkinName);
    if (toggledCaptionKey && *toggledCaptionKey)
        LoadControlString(toggledCaptionKey, m_toggledCaption, sizeof(m_toggledCaption));
    if (toggledTooltipKey && *toggledTooltipKey)
        LoadControlString(toggledTooltipKey, m_toggledTooltip, sizeof(m_toggledTooltip));
}

void GuiButton::SetToggleState(bool on)
{
    if (on == m_toggledOn)
        return;
    if (on && m_toggledSkinName[0])
        LoadSkin(m_toggledSkinName);
    else if (m_skinName[0])
        LoadSkin(m_skinName);
    m_toggledOn = on;
    Invalidate();
}

void GuiButton::SetStateImageFile(int state, const char* path)
{
    CImageManager* images = GetControlImageManager();
    if (state < 0 || state > 3 || !path || !images)
        return;
    juce::Drawable* d = images->AddJuceImage(juce::String(ResolveDataPath(path)));
    if (m_drawables[state] && !m_ownsImages)
        images->RemoveJuceImage(m_drawables[state]);
    else if (m_drawables[state])
        delete m_drawables[state];
    m_drawables[state] = d;
    if (d)
    {
        const auto bounds = d->getDrawableBounds();
        KYRGuiObject::SetSize(juce::roundToInt(bounds.getRight()), juce::roundToInt(bounds.getBottom()));
    }
}

void GuiButton::FitStateImages(int width, int height)
{
    for (auto* d : m_drawables)
        if (d)
            d->setTransformToFit(juce::Rectangle<float>(0.0f, 0.0f, float(width), float(height)),
                                 juce::RectanglePlacement(juce::RectanglePlacement::stretchToFit));
}

void GuiButton::SetIcon(const char* elementName, bool placeAtPoint, POINT point)
{
    m_icon.reset();
    if (elementName && *elementName)
    {
        TSkinElement element;
        if (GetGlobalSkin().GetElement(elementName, element, 1))
            if (auto* images = GetControlImageManager())
                if (auto* shared = images->AddJuceImage(juce::String(ResolveDataPath(element.path))))
                {
                    m_icon = shared->createCopy();
                    images->RemoveJuceImage(shared);
                }
    }
    if (placeAtPoint && m_icon)
    {
        const auto b = m_icon->getDrawableBounds();
        m_iconRect = {float(point.x), float(point.y), juce::jmin(b.getWidth(), float(GetWidth() - point.x)),
                      juce::jmin(b.getHeight(), float(GetHeight()))};
    }
}

// --- Caption and tooltip ---

char GuiButton::FindMnemonic(const char* text)
{
    if (!text)
        return 0;
    const char* amp = std::strchr(text, '&');
    if (!amp || amp[1] == 0)
        return 0;
    // "&&" is a literal ampersand, not a mnemonic.
    if (amp[1] == '&')
        return 0;
    // The drawn caption underlines the letter after "&" even when it is the last one, so it is the mnemonic too.
    return amp[1];
}

juce::Array<CaptionRun> GuiButton::SplitCaptionRuns(const juce::String& text)
{
    juce::Array<CaptionRun> runs;
    juce::String plain;
    const int n = text.length();
    for (int i = 0; i < n; ++i)
    {
        const juce::juce_wchar c = text[i];
        if (c == '&' && i + 1 < n)
        {
            const juce::juce_wchar next = text[i + 1];
            if (next == '&')
            {
                plain << "&";
                runs.add({plain, false});
                plain.clear();
            }
            else
            {
                if (plain.isNotEmpty())
                    runs.add({plain, false});
                plain.clear();
                runs.add({juce::String::charToString(next), true});
            }
            ++i;
            continue;
        }
        plain << juce::String::charToString(c);
    }
    if (plain.isNotEmpty())
        runs.add({plain, false});
    return runs;
}

void GuiButton::SetCaption(const char* text)
{
    m_captionLength = CopyTextCut(m_caption, sizeof(m_caption), text);
    m_mnemonic = FindMnemonic(m_caption);
    UpdateAccessibility();
    Invalidate();
}

void GuiButton::SetCaptionByKey(const char* key)
{
    if (!key)
        return;
    m_caption[0] = 0;
    m_captionLength = 0;
    m_mnemonic = 0;
    if (*key)
    {
        m_captionLength = LoadControlString(key, m_caption, sizeof(m_caption));
        m_mnemonic = FindMnemonic(m_caption);
    }
    Invalidate();
}

void GuiButton::SetTooltip(const char* text)
{
    CopyTextCut(m_tooltip, sizeof(m_tooltip), text);
    UpdateAccessibility();
}

void GuiButton::LoadTooltipByKey(const char* key, char* buffer, int size)
{
    if (!buffer || size < 1)
        return;
    buffer[0] = 0;
    if (key && *key)
    {
        LoadControlString(key, buffer, size);
        UpdateAccessibility();
    }
}

void GuiButton::SetTextColor(juce::Colour colour, int which, bool alsoToggled)
{
    for (int s = 0; s < 4; ++s)
        if (which == 4 || which == s)
        {
            m_captionColours[s] = colour;
            if (alsoToggled)
                m_toggledCaptionColours[s] = colour;
        }
}

void GuiButton::SetTextRect(const RECT& rect, int which)
{
    const auto r = RECTToRectangle(rect);
    for (int s = 0; s < 4; ++s)
        if (which == 4 || which == s)
            m_textRects[s] = r;
}

void GuiButton::UpdateAccessibility()
{
    if (m_caption[0])
        setTitle(StringFromMultiByte(m_caption));
    else if (m_tooltip[0])
        setTitle(StringFromMultiByte(m_tooltip));
    else
        return;
    if (m_tooltip[0])
        setDescription(StringFromMultiByte(m_tooltip));
}

bool GuiButton::GetTooltipText(POINT, char* buffer)
{
    if (!buffer)
        return false;
    const char* tip = (m_toggledOn && m_hasToggleSkin) ? m_toggledTooltip : m_tooltip;
    CopyTextCut(buffer, 256, tip);
    const juce::String keys = m_commandId > 0 ? GetCommandKeyText(m_commandId, -1) : juce::String();
    if (keys.isNotEmpty())
    {
        const juce::String full = StringFromMultiByte(tip) + " (" + keys + ")";
        StringToMultiByteBuf(full, buffer, 256);
        // A cut conversion may end inside a character: cut again on a boundary.
        CopyTextCut(buffer, 256, std::string(buffer).c_str());
    }
    return true;
}

bool GuiButton::GetMnemonic(char c)
{
    if (!m_mnemonic || !c)
        return false;
    return juce::CharacterFunctions::toLowerCase(juce::juce_wchar(static_cast<unsigned char>(c)))
        == juce::CharacterFunctions::toLowerCase(juce::juce_wchar(static_cast<unsigned char>(m_mnemonic)));
}

// --- State ---

void GuiButton::SetState(int state)
{
    if (m_mouseTransparent)
        return;
    m_overrideDrawable = nullptr;
    const int old = m_state;
    m_state = state;
    if (old != state)
    {
        if (old >= 0 && old < 4 && state >= 0 && state < 4 && m_drawables[old] && m_drawables[state])
        {
            m_fading = true;
            m_fadeStart = ControlTickMs();
            m_fadeFrom = old;
        }
        Invalidate();
    }
}

void GuiButton::SetAutoRepeat(int periodMs, int delayMs)
{
    m_autoRepeat = periodMs != 0;
    if (m_autoRepeat)
    {
        m_repeatPeriod = periodMs;
        m_repeatDelay = delayMs;
    }
}

void GuiButton::SetFlashing(bool on, int flashImageState, int periodMs, int count)
{
    if (m_mouseTransparent || m_flashing == on)
        return;
    m_flashing = on;
    m_flashPeriod = periodMs > 0 ? periodMs : 200;
    m_flashImage = flashImageState;
    m_flashCount = count;
    m_flashStart = ControlTickMs();
    Invalidate();
}

void GuiButton::SendClick()
{
    if (isEnabled() && !m_mouseTransparent)
        SendControlNotification(m_clickMessage);
}

void GuiButton::Enable()
{
    if (!isEnabled())
    {
        KYRGuiObject::SetEnabled(true);
        SetState(kButtonNormal);
    }
}

void GuiButton::Disable()
{
    if (isEnabled())
    {
        KYRGuiObject::SetEnabled(false);
        SetState(kButtonDisabled);
    }
}

void GuiButton::SetFocusMark(BYTE mark)
{
    if (m_mouseTransparent)
        return;
    KYRGuiObject::SetFocusMark(mark);
    Invalidate();
}

bool GuiButton::SetTabFocus(bool focus)
{
    if (m_mouseTransparent)
        return false;
    SetFocusMark(focus ? 1 : 0);
    return true;
}

bool GuiButton::IsRectVisible(const RECT* rect)
{
    if (m_repaintWhenProbed)
        RepaintRect(rect);
    return KYRGuiObject::IsRectVisible(rect);
}

void GuiButton::focusLost(FocusChangeType)
{
    if (m_state == kButtonHover)
    {
        m_state = kButtonNormal;
        Invalidate();
    }
}

// --- Mouse ---

bool GuiButton::HoldsCapture() const
{
    KYRGuiWindowBase* window = GetWindow();
    return window && window->GetCapture() == this;
}

void GuiButton::TakeCapture(bool keep)
{
    if (KYRGuiWindowBase* window = GetWindow())
        window->SetCapture(this, keep);
}

void GuiButton::ReleaseCaptureIfHeld()
{
    if (KYRGuiWindowBase* window = GetWindow())
        if (window->GetCapture() == this)
            window->ReleaseCapture();
}

void GuiButton::BeginPress(bool right)
{
    m_rightPress = right;
    SetState(kButtonPushed);
    TakeCapture(false);
    if (m_autoRepeat)
    {
        m_pressTick = ControlTickMs();
        StartTimerSafe(m_controlId, m_repeatPeriod);
    }
}

bool GuiButton::EndPress()
{
    if (GetTabOrderOwner())
        MakeCurrentTabItem();
    const bool held = HoldsCapture();
    ReleaseCaptureIfHeld();
    if (m_autoRepeat)
        StopTimerSafe(m_controlId);
    return held;
}

bool GuiButton::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    KYRGuiObject::OnMouse(code, point, keyFlags, event);
    if (m_mouseTransparent)
        return true;
    if (m_state == kButtonDisabled)
        return false;
    if (code <= kGuiMouseLeftUp && m_ignoreLeftMouse)
        return false;
    const RECT local = GetLocalRect();
    const bool inside = PtInRect(&local, point) != 0;
    switch (code)
    {
    case kGuiMouseMove:
        if (HoldsCapture() && m_state != kButtonPushed && !inside)
        {
            GetWindow()->ReleaseCapture();
            SetState(kButtonNormal);
        }
        if (m_state == kButtonPushed && m_dragMessage > 0)
            SendControlNotification(m_dragMessage);
        return inside;
    case kGuiMouseEnter:
    {
        KYRGuiWindowBase* window = GetWindow();
        if (m_wantsExitNotices || (window && window->GetCapture() == nullptr))
        {
            SetState(kButtonHover);
            TakeCapture(true);
            if (window)
                ApplyCursor(LoadCursorA(nullptr, IDC_ARROW));
            return true;
        }
        return false;
    }
    case kGuiMouseExit:
        ReleaseCaptureIfHeld();
        if (m_state != kButtonNormal)
            SetState(kButtonNormal);
        return true;
    case kGuiMouseLeftDown:
        BeginPress(false);
        if (m_pressMessage >= 0)
            SendControlNotification(m_pressMessage);
        return true;
    case kGuiMouseLeftUp:
    {
        const bool held = EndPress();
        if (m_state == kButtonPushed)
        {
            if (inside)
            {
                SetState(kButtonHover);
                if (m_hasToggleSkin)
                    SetToggleState(!m_toggledOn);
                if (!m_globalListener)
                {
                    juce::Desktop::getInstance().addGlobalMouseListener(this);
                    m_globalListener = true;
                }
                SendControlNotification(m_clickMessage);
            }
            else
            {
                SetState(kButtonNormal);
                if (m_pressMessage >= 0)
                    SendControlNotification(m_clickMessage);
            }
        }
        if (m_releaseMessage >= 0)
            SendControlNotification(m_releaseMessage);
        return held;
    }
    case kGuiMouseRightDown:
        if (m_rightClickMessage != 0)
            BeginPress(true);
        return true;
    case kGuiMouseRightUp:
    {
        if (m_rightClickMessage == 0)
            return true;
        const bool held = EndPress();
        if (m_state == kButtonPushed)
        {
            if (inside)
            {
                SetState(kButtonHover);
                SendControlNotification(m_rightClickMessage);
            }
            else
                SetState(kButtonNormal);
        }
        return held;
    }
    default:
        return false;
    }
}

void GuiButton::OnTimer(int id)
{
    if (id != m_controlId)
        return;
    // Differences of 64-bit ticks: no wrap after 49.7 days.
    // A held right button repeats its own message, never the left click.
    if (m_autoRepeat && m_state == kButtonPushed && ControlTickMs() - m_pressTick > std::uint64_t(m_repeatDelay))
        SendControlNotification(m_rightPress ? m_rightClickMessage : m_clickMessage);
    if (m_fading)
        Invalidate();
}

bool GuiButton::ForwardedToParent(const juce::MouseEvent& e, void (juce::Component::*handler)(const juce::MouseEvent&))
{
    if (!m_mouseTransparent)
        return false;
    if (m_forwardToParent)
        if (juce::Component* parent = getParentComponent())
            (parent->*handler)(e.getEventRelativeTo(parent));
    return true;
}

void GuiButton::mouseMove(const juce::MouseEvent& e)
{
    if (ForwardedToParent(e, &juce::Component::mouseMove))
        return;
    if (m_globalListener && e.eventComponent != this)
    {
        const auto local = getLocalPoint(nullptr, e.getScreenPosition());
        if (!getLocalBounds().contains(local))
        {
            if (m_state == kButtonHover)
            {
                m_state = kButtonNormal;
                Invalidate();
            }
            juce::Desktop::getInstance().removeGlobalMouseListener(this);
            m_globalListener = false;
        }
    }
    KYRGuiObject::mouseMove(e);
}

void GuiButton::mouseDown(const juce::MouseEvent& e)
{
    if (!ForwardedToParent(e, &juce::Component::mouseDown))
        KYRGuiObject::mouseDown(e);
}

void GuiButton::mouseDrag(const juce::MouseEvent& e)
{
    if (!ForwardedToParent(e, &juce::Component::mouseDrag))
        KYRGuiObject::mouseDrag(e);
}

void GuiButton::mouseUp(const juce::MouseEvent& e)
{
    if (!ForwardedToParent(e, &juce::Component::mouseUp))
        KYRGuiObject::mouseUp(e);
}

// --- Painting ---

void GuiButton::UpdateAnimation()
{
    const std::uint64_t now = ControlTickMs();
    if (m_fading && now - m_fadeStart >= std::uint64_t(kFadeMs))
        m_fading = false;
    if (m_flashing && m_flashCount != INT_MAX)
    {
        const double halfCycles = double(now - m_flashStart) / double(m_flashPeriod) * 2.0 + 0.1;
        if (halfCycles >= double(m_flashCount))
            m_flashing = false;
    }
}

void GuiButton::paint(juce::Graphics& g)
{
    PixelSnapGraphics snap(g, this);
    if (m_clipPath)
        g.reduceClipRegion(*m_clipPath);
    juce::Drawable* image = m_overrideDrawable;
    if (!image && m_state >= 0 && m_state < 4)
        image = m_drawables[m_state];
    if (!image)
    {
        image = m_drawables[0];
        if (image)
            m_fading = false;
    }
    if (image && getWidth() > 0 && getHeight() > 0)
    {
        const std::uint64_t now = ControlTickMs();
        if (m_fading && now - m_fadeStart >= std::uint64_t(kFadeMs))
            m_fading = false;
        const bool animated = m_state == kButtonNormal && (m_fading || m_flashing);
        if (!animated)
            DrawDrawableAt(this, image, 0.0f, 0.0f, 1.0f, &g, false);
        else
        {
            juce::Drawable* other = nullptr;
            int level = 0;
            if (m_flashing)
            {
                other = (m_flashImage >= 0 && m_flashImage < 4) ? m_drawables[m_flashImage] : nullptr;
                const std::uint64_t phase = m_flashCount == INT_MAX ? now : now - m_flashStart;
                const int pct = int((phase % std::uint64_t(m_flashPeriod)) * 100 / std::uint64_t(m_flashPeriod));
                level = juce::jlimit(0, 100, 2 * (50 - std::abs(50 - pct)));
                UpdateAnimation();
            }
            else
            {
                other = (m_fadeFrom >= 0 && m_fadeFrom < 4) ? m_drawables[m_fadeFrom] : nullptr;
                level = juce::jlimit(0, 100, int((now - m_fadeStart) * 100 / kFadeMs));
            }
            if (other)
                other->draw(g, float(100 - level) / 100.0f);
            image->draw(g, float(level) / 100.0f);
            if (KYRGuiWindowBase* window = GetWindow())
                window->PaintRegion(this, nullptr);
            else
                repaint();
        }
    }
    if (m_icon)
        DrawDrawableWithin(this, g, m_icon.get(), m_useIconRect ? m_iconRect : getLocalBounds().toFloat(),
                           juce::RectanglePlacement(juce::RectanglePlacement::centred), 1.0f, false);
    if (GetFocusMark() && m_focusImage)
        DrawDrawableAt(this, m_focusImage, 0.0f, 0.0f, 1.0f, &g, false);
    if (m_showCaption)
        DrawCaption(g);
}

void GuiButton::DrawCaption(juce::Graphics& g)
{
    if (!m_caption[0])
        return;
    const bool toggled = m_hasToggleSkin && m_toggledOn;
    const int s = juce::jlimit(0, 3, m_state);
    const juce::Colour colour = toggled ? m_toggledCaptionColours[s] : m_captionColours[s];
    g.setColour(colour);
    g.setFont(m_font);
    const juce::String text = StringFromMultiByte(toggled && m_toggledCaption[0] ? m_toggledCaption : m_caption);
    juce::Rectangle<int> area = m_textRects[s];
    if (area.getWidth() < 1 || area.getHeight() < 1)
        area = {0, 0, getWidth(), getHeight()};
    if (text.containsChar('&'))
    {
        const auto runs = SplitCaptionRuns(text);
        juce::Font underlined = m_font;
        underlined.setUnderline(true);
        int total = 0;
        for (const auto& run : runs)
            total += (run.underlined ? underlined : m_font).getStringWidth(run.text);
        int x = area.getX();
        if (m_captionJustification & juce::Justification::horizontallyCentred)
            x = juce::jmax(x, x + (area.getWidth() - total) / 2);
        else if (m_captionJustification & juce::Justification::right)
            x = juce::jmax(x, x + area.getWidth() - total);
        int remaining = juce::jmax(0, area.getRight() - x);
        const int justification = (m_captionJustification & 0x38) + juce::Justification::left;
        for (const auto& run : runs)
        {
            const juce::Font& font = run.underlined ? underlined : m_font;
            juce::AttributedString as;
            as.setJustification(justification);
            as.append(run.text, font, colour);
            DrawAttributedText(as, g, font, juce::Rectangle<int>(x, area.getY(), remaining, area.getHeight()).toFloat());
            const int w = font.getStringWidth(run.text);
            x += w;
            remaining = juce::jmax(0, remaining - w);
        }
        return;
    }
    juce::AttributedString as;
    as.append(text, m_font, colour);
    if (!m_singleLine)
    {
        as.setJustification(m_captionJustification);
        as.setWordWrap(juce::AttributedString::byWord);
        DrawAttributedText(as, g, m_font, area.toFloat());
    }
    else if (m_ellipsis)
    {
        if (GetCurrentCodePage() != 0)
        {
            as.setJustification(m_captionJustification);
            as.setWordWrap(juce::AttributedString::none);
            DrawAttributedText(as, g, m_font, area.toFloat());
        }
        else
            g.drawText(text, area, juce::Justification(m_captionJustification), true);
    }
    else if (!(m_captionJustification & juce::Justification::horizontallyCentred))
    {
        juce::Graphics::ScopedSaveState save(g);
        g.reduceClipRegion(area);
        as.setJustification(33);
        as.setWordWrap(juce::AttributedString::none);
        DrawAttributedText(as, g, m_font, area.toFloat());
    }
    else
    {
        as.setJustification(36);
        as.setWordWrap(juce::AttributedString::none);
        DrawAttributedText(as, g, m_font, area.toFloat());
    }
}
