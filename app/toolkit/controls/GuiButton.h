// The skinned push button: four state images from the skin (normal, hover,
// pushed, disabled), an optional icon, focus image and caption with a
// mnemonic; clicks go out as notifications of the button's Observable with
// the control identifier as data, never as callbacks.
#pragma once

#include "controls/KYRGuiControl.h"
#include "dialogs/DialogControls.h"

#include <cstdint>

enum ButtonState : int
{
    kButtonNormal = 0,
    kButtonHover = 1,
    kButtonPushed = 2,
    kButtonDisabled = 3,
};

// One piece of a caption drawn with its mnemonic underlined.
struct CaptionRun
{
    juce::String text;
    bool underlined = false;
};

class GuiButton : public KYRGuiControl, public DialogControl
{
public:
    GuiButton(int controlId, const char* skinName, const char* captionKey, const char* tooltipKey, int clickMessage,
              int rightClickMessage, int commandId, bool loadSkinNow);
    GuiButton(int controlId, const char* skinName, const char* captionKey, const char* tooltipKey,
              const char* toggledSkinName, const char* toggledCaptionKey, const char* toggledTooltipKey,
              int clickMessage, int rightClickMessage, int commandId, bool loadSkinNow);
    ~GuiButton() override;

    // juce::Component
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void focusLost(FocusChangeType cause) override;

    // KYRGuiObject
    bool IsRectVisible(const RECT* rect) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool GetTooltipText(POINT point, char* buffer) override;
    void Activate() override { SendClick(); }
    bool GetMnemonic(char c) override;
    void SetFocusMark(BYTE mark) override;
    void OnTimer(int id) override;
    void Enable() override;
    void Disable() override;
    bool SetTabFocus(bool focus) override;
    void SetWantsMouseExit(bool wants) override
    {
        KYRGuiObject::SetWantsMouseExit(wants);
        m_wantsExitNotices = wants;
    }

    // DialogControl
    void SetControlText(const char* text) override { SetCaption(text); }
    int GetControlText(char* buffer, int length) const override { return CopyTextCut(buffer, length, m_caption); }
    bool SetTooltipText(const char* text) override
    {
        SetTooltip(text);
        return true;
    }
    bool TakesFocusMark() const override { return true; }
    bool IsPushButton() const override { return true; }

    virtual void LoadSkin(const char* skinName);
    virtual void RotateImages(float degrees);
    virtual void DrawCaption(juce::Graphics& g);

    // Skin and images.
    void SetSkinName(const char* name);
    void SetToggleSkin(const char* toggledSkinName, const char* toggledCaptionKey, const char* toggledTooltipKey);
    void SetToggleState(bool on) override;
    bool GetToggleState() const { return m_toggledOn; }
    bool HasToggleSkin() const { return m_hasToggleSkin; }
    void SetStateImageFile(int state, const char* path);
    void FitStateImages(int width, int height);
    void SetIcon(const char* elementName, bool placeAtPoint, POINT point);
    const char* GetLoadedSkinName() const { return m_loadedSkin; }
    const juce::Drawable* GetStateDrawable(int state) const
    {
        return state >= 0 && state < 4 ? m_drawables[state] : nullptr;
    }

    // Caption and tooltip.
    void SetCaption(const char* text);
    void SetCaptionByKey(const char* key);
    const char* GetCaption() const { return m_caption; }
    void SetTooltip(const char* text);
    const char* GetTooltip() const { return m_tooltip; }
    void LoadTooltipByKey(const char* key, char* buffer, int size);
    void SetTextColor(juce::Colour colour, int which, bool alsoToggled);
    void SetTextRect(const RECT& rect, int which);
    void SetFont(const juce::Font& font) { m_font = font; Invalidate(); }
    void SetShowCaption(bool show) { m_showCaption = show; Invalidate(); }
    void SetCaptionJustification(int flags) { m_captionJustification = flags; }
    void SetSingleLine(bool singleLine, bool ellipsis) { m_singleLine = singleLine; m_ellipsis = ellipsis; }
    static char FindMnemonic(const char* text);
    // The runs a caption with "&" is drawn in.
    static juce::Array<CaptionRun> SplitCaptionRuns(const juce::String& text);
    char GetMnemonicChar() const { return m_mnemonic; }
    void UpdateAccessibility();

    // State and behaviour.
    void SetState(int state);
    int GetState() const { return m_state; }
    void SetAutoRepeat(int periodMs, int delayMs);
    void SetFlashing(bool on, int flashImageState, int periodMs, int count);
    bool IsFlashing() const { return m_flashing; }
    bool IsFading() const { return m_fading; }
    void SendClick();
    void SetMessages(int pressMessage, int releaseMessage, int dragMessage)
    {
        m_pressMessage = pressMessage;
        m_releaseMessage = releaseMessage;
        m_dragMessage = dragMessage;
    }
    void SetIgnoreLeftMouse(bool ignore) { m_ignoreLeftMouse = ignore; }
    void SetMouseTransparent(bool transparent, bool forwardToParent)
    {
        m_mouseTransparent = transparent;
        m_forwardToParent = forwardToParent;
    }
    void SetRepaintWhenProbed(bool on) { m_repaintWhenProbed = on; }
    int GetClickMessage() const { return m_clickMessage; }
    // Advances the fade and flash clocks as a paint would (tests and owners that paint elsewhere).
    void UpdateAnimation();

protected:
    // Mouse-transparent buttons hand the event to their parent (when asked to); true when transparent.
    bool ForwardedToParent(const juce::MouseEvent& e, void (juce::Component::*handler)(const juce::MouseEvent&));
    void ReleaseStateDrawables();
    void ReleaseCaptureIfHeld();
    // A left or right press: pushed look, capture, repeat timer; its release: tab item, capture, timer (true when held).
    void BeginPress(bool right);
    bool EndPress();
    void TakeCapture(bool keep);
    bool HoldsCapture() const;

    int m_clickMessage;
    int m_rightClickMessage;
    int m_pressMessage = -1;
    int m_releaseMessage = -1;
    int m_dragMessage = -1;
    int m_state = kButtonNormal;
    char m_loadedSkin[256] = {};
    juce::Drawable* m_drawables[4] = {};
    char m_caption[256] = {};
    int m_captionLength = 0;
    char m_tooltip[256] = {};
    bool m_repaintWhenProbed = false;
    juce::Drawable* m_overrideDrawable = nullptr;
    bool m_showCaption = false;
    juce::Font m_font;
    juce::Rectangle<int> m_textRects[4];
    int m_captionJustification = 36;
    bool m_singleLine = true;
    bool m_ellipsis = false;
    juce::Colour m_captionColours[4];
    juce::Colour m_toggledCaptionColours[4];
    bool m_autoRepeat = false;
    int m_repeatPeriod = 0;
    int m_repeatDelay = 0;
    std::uint64_t m_pressTick = 0;
    bool m_fading = false;
    std::uint64_t m_fadeStart = 0;
    int m_fadeFrom = kButtonNormal;
    bool m_flashing = false;
    int m_flashPeriod = 200;
    int m_flashImage = kButtonNormal;
    int m_flashCount = 0;
    std::uint64_t m_flashStart = 0;
    bool m_ownsImages = false;
    juce::Drawable* m_focusImage = nullptr;
    char m_mnemonic = 0;
    std::unique_ptr<juce::Drawable> m_icon;
    bool m_useIconRect = false;
    juce::Rectangle<float> m_iconRect;
    bool m_ignoreLeftMouse = false;
    bool m_hasToggleSkin = false;
    bool m_toggledOn = false;
    char m_skinName[256] = {};
    char m_toggledSkinName[256] = {};
    char m_toggledCaption[256] = {};
    char m_toggledTooltip[256] = {};
    std::unique_ptr<juce::Path> m_clipPath;
    int m_commandId;
    bool m_globalListener = false;
    bool m_mouseTransparent = false;
    bool m_forwardToParent = false;
    bool m_wantsExitNotices = false;
    bool m_rightPress = false;
};
